#pragma once

namespace help {

// The project's version ("1.0.0"), which is each tool's: what --version
// prints, what every CSV row of bst-heights records and the Python
// module's __version__.
const char* version();

}  // namespace help
