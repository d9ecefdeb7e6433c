#pragma once

#include <cstdint>
#include <vector>

namespace study {

// What the exact law's sweep (sweepHeightLevels) costs, foreseen before it
// runs, so that its time can be told from its start. Level h works on the
// sizes whose P(H_n <= h) is neither 0 nor 1 in fixed point, a window that
// depends on h alone, not on the sweep's largest size: its ends grow about
// as e^(h/5.06) and e^(h/3.99). The step from level h squares the window
// (GMP, about n log n) and passes over the sizes up to twice its top.

// The sizes level h works on: from the first where P(H_n <= h) < 1 to the
// last where it is not 0.
struct SweepWindow {
    double lo = 0;
    double last = 0;
};

// The window of level h, as sweeps up to 10^7 show it.
SweepWindow foreseenWindow(int h);

// Seconds the step from a level of `window` takes in a sweep up to
// maxSize, on the machine the constants were measured on (one core of a
// 2020s x86-64 server).
double stepSeconds(SweepWindow window, std::int64_t maxSize);

// [h]: the seconds foreseen from the sweep's start to its visit of level h,
// for every level it visits; the last entry is the whole sweep's.
std::vector<double> foreseenSweepSeconds(std::int64_t maxSize);

}  // namespace study
