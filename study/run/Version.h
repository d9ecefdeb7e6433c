#pragma once

namespace study {

// The version of the tool, the project's own ("1.0.0"): what --version
// prints and every CSV row records.
const char* toolVersion();

}  // namespace study
