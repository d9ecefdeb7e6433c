#pragma once

#include <iosfwd>

// The fuzzer's words for the menu: each command's letter of the programs'
// table, in either case, as libFuzzer dictionary entries, a line each.
void writeMenuDictionary(std::ostream& out);
