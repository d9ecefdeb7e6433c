#include "study/run/Version.h"

namespace study {

// The build defines it from the project's version.
const char* toolVersion() {
    return BST_HEIGHTS_VERSION;
}

}  // namespace study
