#pragma once

#include "study/cli/Options.h"

// Refuses (Failure), before any work, sizes that would not fit in this
// machine's memory with the threads asked for.
void checkMemory(const Settings& settings);
