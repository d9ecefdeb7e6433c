// The menu when a tree's store cannot grow: the command is stopped with
// one line on the error stream, the tree is as it was, and the run goes on.
// This file replaces the operator new to refuse blocks past a size: those
// of the trees' stores alone (the aligned form, which only they use), or
// every one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "console/Menu.h"
#include "dates/RandomDates.h"
#include "tree/BST.h"

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);
std::size_t refusedAbove = none;
std::size_t storesRefusedAbove = none;

// Blocks of more than `bytes` are refused while it lives.
class Refusal {
public:
    enum Of { Stores, Everything };
    Refusal(Of of, std::size_t bytes) { (of == Stores ? storesRefusedAbove : refusedAbove) = bytes; }
    Refusal(const Refusal&) = delete;
    Refusal& operator=(const Refusal&) = delete;
    ~Refusal() { refusedAbove = storesRefusedAbove = none; }
};

}  // namespace

void* operator new(std::size_t size) {
    void* block = size > refusedAbove ? nullptr : std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    void* block = nullptr;
    if (size > refusedAbove || size > storesRefusedAbove ||
        posix_memalign(&block, std::max(static_cast<std::size_t>(alignment), sizeof(void*)), size) != 0) {
        throw std::bad_alloc();
    }
    return block;
}

void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

namespace {

struct MenuRun {
    std::string out, err;
};

MenuRun runFast(const std::string& input) {
    seedRandom(1);
    std::istringstream in(input);
    std::ostringstream out, err;
    runMenu(in, out, err, fastVariant);
    return {out.str(), err.str()};
}

std::string typedDates(int count) {
    std::string input;
    for (int day = 1; day <= count; ++day) {
        input += "i 1 " + std::to_string(day % 28 + 1) + " " + std::to_string(2000 + day / 28) + "\n";
    }
    return input;
}

// What the last D of a run listed.
std::string lastListing(const std::string& out) {
    const std::string header = "[DISPLAY the list]:\n";
    const std::size_t from = out.rfind(header) + header.size();
    return out.substr(from, out.find("\n\n", from) - from);
}

// A first block holds 63 dates in 1,280 bytes; the next would take 2,560,
// or 1,440 when the doubled block is refused. T and E ask for all of
// theirs before their first date.
TEST(OutOfMemory, TheCommandIsStoppedAndTheTreeKept) {
    const std::string kept = typedDates(63);
    const std::string expected = lastListing(runFast(kept + "d\n").out);
    const std::string said = "bst-fast: out of memory: the command was stopped, the tree is as it was\n";
    const std::pair<const char*, std::string> cases[] = {
        {"the 64th insertion", "i 5 5 1999\n"},
        {"T", "t 1000\n"},
        {"E", "e 1000\n"},
    };
    for (const auto& [name, command] : cases) {
        SCOPED_TRACE(name);
        const Refusal refusal(Refusal::Stores, 1300);
        const MenuRun run = runFast(kept + command + "d\n");
        EXPECT_EQ(run.err, said);
        EXPECT_EQ(lastListing(run.out), expected);
        EXPECT_EQ(run.out.substr(run.out.size() - 16), "Your choice is: ");
    }
}

// Where a doubled block does not fit, one an eighth larger is taken: 71
// dates in 1,440 bytes, and the 72nd is refused.
TEST(OutOfMemory, AnEighthMoreWhereDoublingDoesNotFit) {
    const Refusal refusal(Refusal::Stores, 1500);
    const MenuRun stored = runFast(typedDates(71) + "d\n");
    EXPECT_EQ(stored.err, "");
    const MenuRun refused = runFast(typedDates(72) + "d\n");
    EXPECT_EQ(refused.err, "bst-fast: out of memory: the command was stopped, the tree is as it was\n");
    EXPECT_EQ(lastListing(refused.out), lastListing(stored.out));
}

// Clearing gives every node back without asking for anything.
TEST(OutOfMemory, ClearingNeedsNoMemory) {
    BST chain;
    for (int year = 1; year <= 2000; ++year) {
        chain.insert(Date{year, 1, 1});
    }
    {
        const Refusal refusal(Refusal::Everything, 64);
        chain.clear();
    }
    EXPECT_EQ(chain.root(), nullptr);
    EXPECT_EQ(chain.size(), 0u);
    chain.insert(Date{5, 1, 1});
    EXPECT_TRUE(chain.contains(Date{5, 1, 1}));
    EXPECT_FALSE(chain.contains(Date{1, 1, 1}));
}

}  // namespace
