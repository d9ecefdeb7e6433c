/*
 * Draws random dates from one engine shared by the whole run, or from an engine the caller
 * supplies.
 */
#include "dates/RandomDates.h"

namespace {

RandomEngine& generator() {
    static RandomEngine engine;
    return engine;
}

}  // namespace

void seedRandom(std::uint64_t seed) {
    generator().seed(seed);
}

std::int32_t nextRandom(RandomEngine& engine) {
    // Dropping 49 of 64 bits leaves the top 15.
    return static_cast<std::int32_t>(engine() >> 49);
}

std::int32_t nextRandom() {
    return nextRandom(generator());
}

void randomize(Date& date, RandomEngine& engine) {
    date.year = nextRandom(engine);
    date.month = nextRandom(engine) % 12 + 1;
    // Year and month must be drawn first, as they set the length.
    date.day = nextRandom(engine) % monthLength(date.month, date.year) + 1;
}

void randomize(Date& date) {
    randomize(date, generator());
}
