#include "dates/Date.h"

#include <istream>
#include <limits>
#include <ostream>
#include <random>

#include "dates/ReadInteger.h"

bool isLeapYear(std::int32_t year) {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

std::int32_t monthLength(std::int32_t month, std::int32_t year) {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12:
            return 31;
        case 4: case 6: case 9: case 11:
            return 30;
        case 2:
            return isLeapYear(year) ? 29 : 28;
        default:
            return 0;
    }
}

bool isValidDate(std::int32_t month, std::int32_t day, std::int32_t year) {
    if (year == 0) {
        return false;
    }
    // One unsigned comparison rejects zero and negative days as well.
    return static_cast<std::uint32_t>(day) - 1U < static_cast<std::uint32_t>(monthLength(month, year));
}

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
    return static_cast<std::int32_t>(engine() >> 49);
}

std::int32_t nextRandom() {
    return nextRandom(generator());
}

void randomize(Date& date, RandomEngine& engine) {
    date.year = nextRandom(engine);
    date.month = nextRandom(engine) % 12 + 1;
    date.day = nextRandom(engine) % monthLength(date.month, date.year) + 1;
}

void randomize(Date& date) {
    randomize(date, generator());
}

ReadResult readInteger(std::istream& in, std::int32_t& value) {
    if (in >> value) {
        return ReadResult::Value;
    }
    if (in.bad() || in.eof()) {
        return ReadResult::End;
    }
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    // A refused line that was the last of the input ends the run here rather
    // than after one more prompt nobody can answer.
    return in.eof() ? ReadResult::End : ReadResult::Refused;
}

bool readFromConsole(Date& date, ReaderLayout layout, std::istream& in, std::ostream& out) {
    // The fast layout puts each prompt on a line of its own.
    const char* const between = layout == ReaderLayout::Fast ? "\n" : "";
    out << '\n' << std::flush << "Read in the information of a date: " << std::endl;
    for (bool first = true;; first = false) {
        if (!first) {
            out << '\n' << std::flush << "Not a date!, Try it again: " << std::endl;
        }
        std::int32_t* const fields[] = {&date.month, &date.day, &date.year};
        const char* const prompts[] = {"The month is: ", "The day is: ", "The year is: "};
        bool refused = false;
        for (int i = 0; i < 3 && !refused; ++i) {
            if (i > 0) {
                out << between << std::flush;
            }
            out << prompts[i];
            switch (readInteger(in, *fields[i])) {
                case ReadResult::End:
                    return false;
                case ReadResult::Refused:
                    refused = true;
                    break;
                case ReadResult::Value:
                    break;
            }
        }
        if (!refused && isValidDate(date.month, date.day, date.year)) {
            return true;
        }
    }
}

void writeToConsole(const Date& date, std::ostream& out) {
    out << date.month << '/' << date.day << '/' << date.year << std::endl;
}
