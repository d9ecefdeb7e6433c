#include <algorithm>
#include <ostream>

#include "console/Commands.h"
#include "dates/RandomDates.h"
#include "dates/ReadInteger.h"

Outcome runTimeTest(RunState& run) {
    std::ostream& out = run.out;
    out << run.variant.timeTestHeader << std::flush
        << "Two batches of random dates to insert and delete\n";

    std::int32_t count = 0;
    for (;;) {
        out << ">> How many random dates should we generate in each batch?\n"
            << run.variant.countPrompt;
        const ReadResult read = readInteger(run.in, count);
        if (read == ReadResult::End) {
            return Outcome::InputEnded;
        }
        // A refused figure may have left any value behind: only a read one counts.
        if (read == ReadResult::Value && count > 0) {
            break;
        }
    }

    count = std::min(count, run.limits.count);
    // Room for every insertion first, while the old tree is still whole:
    // without the memory, T is refused here and the tree stays as it was.
    run.mainTree.reserve(static_cast<std::size_t>(std::min(count, distinctRandomDates)));
    run.mainTree.clear();
    // All insertion dates are drawn before any removal date.
    for (std::int32_t i = 0; i < count; ++i) {
        Date date;
        randomize(date);
        run.mainTree.insert(date);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        Date date;
        randomize(date);
        run.mainTree.remove(date);
    }
    if (run.watcher != nullptr) {
        run.watcher->timeTestDone(count);
    }
    return Outcome::Continue;
}
