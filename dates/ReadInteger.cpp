#include "dates/ReadInteger.h"

#include <istream>
#include <limits>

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
