#pragma once

#include <cstdint>
#include <random>

#include "dates/Date.h"

// The run's random source and the random dates drawn from it.

// The engine behind every random date. A 64-bit LCG is cheap and its top 15
// bits are exactly uniform over the period, so 0..32767 needs no rejection.
using RandomEngine = std::linear_congruential_engine<std::uint64_t, 6364136223846793005ULL,
                                                     1442695040888963407ULL, 0ULL>;

// The run's single random source: uniform integers 0..32767.
// The program seeds it once from the clock; tests seed it to replay a run.
void seedRandom(std::uint64_t seed);
std::int32_t nextRandom();
// The same draw from an engine of the caller's, for independent streams.
std::int32_t nextRandom(RandomEngine& engine);

// Overwrites the date with exactly three draws: year, month, day. The day is
// a plain remainder of the month's length, without rejection sampling.
// The first form draws from the run's source, the second from `engine`.
void randomize(Date& date);
void randomize(Date& date, RandomEngine& engine);

// How many different dates randomize can give: every day of the years 0
// to 32767. A tree of random dates never holds more.
inline constexpr std::int32_t distinctRandomDates = 11'968'266;
