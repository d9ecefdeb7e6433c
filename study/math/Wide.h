#pragma once

namespace study {

// Exact unsigned sums up to 2^128 - 1: the exact law's sums of products and
// the slow height's evaluation counts, added the same in any order.
__extension__ typedef unsigned __int128 UInt128;

}  // namespace study
