#include "help/Version.h"

namespace help {

// The build defines it from the project's version.
const char* version() {
    return PROJECT_VERSION_TEXT;
}

}  // namespace help
