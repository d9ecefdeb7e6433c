#pragma once

#include <cstdint>

#include "console/Variant.h"

// Told what each command left, for a view of the run beside the console
// (the web page draws the tree from it). It only reads; the programs run
// without one unless a platform's edge sets one (watchRuns).
class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    // After each command that the run goes on from: its letter and the tree.
    virtual void commandDone(const Variant& variant, char letter, const BST& tree) = 0;
    // When I, R or S has read its date, before the tree changes.
    virtual void dateRead(const Date& /*date*/, const BST& /*tree*/) {}
    // After E's summary: the size typed and the 200 heights.
    virtual void experimentDone(std::int32_t n, const Heights& heights) = 0;
    // After T: how many dates each of its two batches held.
    virtual void timeTestDone(std::int32_t count) = 0;
};
