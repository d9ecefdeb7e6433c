#include "check/cli/Version.h"

// The build defines it from the project's version.
const char* checkVersion() {
    return BST_CHECK_VERSION;
}
