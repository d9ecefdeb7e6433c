/*
 * Runs E: asks for n until an integer is read, then clears, fills and measures one tree again and
 * again, keeping a height for each round. The heights then go to writeSummary and, if there is
 * one, to the watcher. Random dates pass through the run's shared currentDate, so E leaves its
 * last draw there.
 */
#include <algorithm>
#include <ostream>

#include "console/Commands.h"
#include "dates/RandomDates.h"
#include "dates/ReadInteger.h"

Outcome runExperiments(RunState& run) {
    std::ostream& out = run.out;
    out << '\n' << std::flush
        << "***********************************************************" << std::endl
        << run.variant.experimentBanner << std::flush
        << "Experiments: To generate random binary search trees of n nodes" << std::endl;

    std::int32_t n = 0;
    for (;;) {
        out << "What is yout choice of n? n=";
        const ReadResult read = readInteger(run.in, n);
        if (read == ReadResult::End) {
            return Outcome::InputEnded;
        }
        if (read == ReadResult::Value) {
            break;
        }
    }

    // The cap limits the work, not the text: with a cap of 50, typing 1000 inserts 50 dates a
    // tree, while the output and the watcher still get 1000.
    const std::int32_t size = std::min(n, run.limits.count);
    // One store for all 200 trees, sized once: without the memory, E is
    // refused before its first tree.
    run.experimentTree.reserve(static_cast<std::size_t>(std::clamp(size, 0, distinctRandomDates)));
    // n <= 0 leaves every tree empty, of height 0.
    Heights heights{};
    for (int i = 0; i < static_cast<int>(heights.size()); ++i) {
        run.experimentTree.clear();
        for (std::int32_t k = 0; k < size; ++k) {
            randomize(run.currentDate);
            run.experimentTree.insert(run.currentDate);
        }
        out << '\n' << std::flush << "Random binary search tree of " << n << " nodes: Tree #" << i
            << std::endl << "Height = " << std::flush;
        heights[i] = (run.experimentTree.*run.variant.height)();
        out << heights[i] << std::endl;
    }
    writeSummary(out, heights, run.variant.summary);
    if (run.watcher != nullptr) {
        run.watcher->experimentDone(n, heights);
    }
    return Outcome::Continue;
}
