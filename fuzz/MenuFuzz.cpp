// Runs the whole menu loop of one program on arbitrary bytes, as if they were
// typed. Every byte is parsed as the program parses it; only the work that a
// typed figure asks for is capped, so that each input ends in milliseconds.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "console/Menu.h"
#include "dates/RandomDates.h"

namespace {

#if defined(FUZZ_SLOW_VARIANT)
const Variant& variant = slowVariant;
// A typed chain of 12 dates costs the slow height about 6,000 evaluations,
// and one input can ask for H a few thousand times.
constexpr Limits limits{.count = 16, .storedDates = 12};
#else
const Variant& variant = fastVariant;
constexpr Limits limits{.count = 24};
#endif

// Reads the fuzzer's bytes in place.
class BytesBuffer : public std::streambuf {
public:
    BytesBuffer(const std::uint8_t* data, std::size_t size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

// Accepts every character and keeps none, through a small buffer so that
// the output side is formatted and flushed as on a console.
class DiscardBuffer : public std::streambuf {
public:
    DiscardBuffer() { setp(space_, space_ + sizeof space_); }

private:
    int overflow(int c) override {
        setp(space_, space_ + sizeof space_);
        return traits_type::not_eof(c);
    }
    char space_[256];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BytesBuffer input(data, size);
    DiscardBuffer output;
    std::istream in(&input);
    std::ostream out(&output);
    // The same bytes always draw the same random dates.
    seedRandom(size);
    runMenu(in, out, out, variant, limits);
    return 0;
}
