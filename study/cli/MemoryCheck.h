#pragma once

#include "study/cli/Options.h"

// Refuses (Failure), before any work, sizes that would not fit in this
// machine's memory with the threads asked for, in each of the job's ranks
// on this host.
void checkMemory(const Settings& settings, int ranksOnHost = 1);
