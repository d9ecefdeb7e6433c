#pragma once

namespace check {

// The tool's version, the project's own ("1.0.0"), for --version.
const char* version();

}  // namespace check
