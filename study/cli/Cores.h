#pragma once

// How many threads a rank of bst-heights runs by default.

// The cores this process may run on (what nproc reports), which can be
// fewer than the machine has.
unsigned coresAllowed();
// Those, shared with the other ranks of a job on this host when they were
// not bound to cores of their own: at least one.
unsigned coresAvailable(int ranksOnHost);
