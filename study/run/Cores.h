#pragma once

namespace study {

// How many threads a rank of bst-heights runs by default.

// Where this process runs: the ranks of its job on this host, itself
// included, and those of them allowed the very same cores as it.
struct Host {
    int ranks = 1;
    int ranksOnSameCores = 1;
};

// The cores this process may run on (what nproc reports), which can be
// fewer than the machine has.
unsigned coresAllowed();
// Those, shared with the ranks of the host allowed the same cores: at least one.
unsigned coresAvailable(const Host& host);

}  // namespace study
