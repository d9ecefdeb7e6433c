#include "check/cli/Version.h"

namespace check {

// The build defines it from the project's version.
const char* version() {
    return BST_CHECK_VERSION;
}

}  // namespace check
