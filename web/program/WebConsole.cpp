// The console of the WebAssembly build, the one place where the programs
// meet the page (or node) instead of a terminal: standard input and output
// go through the host's `Module.webConsole` (host.js gives node's own), and
// the tree is posted after each command. A static object installs it all
// before main, so the programs' own main.cpp runs unchanged. The host may
// suspend a read (Asyncify): the page types when it pleases.
#include <emscripten.h>

#include <iostream>
#include <streambuf>

#include "console/Menu.h"
#include "web/program/TreeSnapshot.h"

namespace {

// Bytes read; 0 at the end of the input.
EM_ASYNC_JS(int, hostRead, (char* buffer, int capacity), {
    const bytes = await Module["webConsole"].read(capacity);
    if (!bytes || bytes.length == 0) {
        return 0;
    }
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});

EM_JS(void, hostWrite, (const char* bytes, int length), {
    Module["webConsole"].write(HEAPU8.slice(bytes, bytes + length));
});

// Whether the host draws the tree now: not while typed input is queued.
EM_JS(int, hostWantsTree, (), {
    return Module["webConsole"].wantsTree() ? 1 : 0;
});

EM_JS(void, hostTree,
      (int letter, int slow, int size, int height, double evaluations, const std::int32_t* years,
       const std::int32_t* months, const std::int32_t* days, const std::int32_t* depths,
       const std::int32_t* doublings, const std::uint8_t* onPath),
      {
          const ints = (at) => HEAP32.slice(at >> 2, (at >> 2) + size);
          Module["webConsole"].tree({
              letter : String.fromCharCode(letter),
              slow : slow != 0,
              size : size,
              height : height,
              evaluations : evaluations,
              years : ints(years),
              months : ints(months),
              days : ints(days),
              depths : ints(depths),
              doublings : ints(doublings),
              onPath : HEAPU8.slice(onPath, onPath + size),
          });
      });

EM_JS(void, hostExperiment, (int n, const int* heights, int count), {
    Module["webConsole"].experiment({n : n, heights : HEAP32.slice(heights >> 2, (heights >> 2) + count)});
});

class HostInput : public std::streambuf {
protected:
    int_type underflow() override {
        const int read = hostRead(buffer_, sizeof buffer_);
        if (read <= 0) {
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + read);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    char buffer_[4096];
};

// Holds what is written until a flush: the programs flush at every prompt.
class HostOutput : public std::streambuf {
public:
    HostOutput() { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override {
        if (pptr() > pbase()) {
            hostWrite(pbase(), static_cast<int>(pptr() - pbase()));
            setp(buffer_, buffer_ + sizeof buffer_);
        }
        return 0;
    }

private:
    char buffer_[65536];
};

class TreeWatcher : public RunWatcher {
public:
    void commandDone(const Variant& variant, char letter, const BST& tree) override {
        if (hostWantsTree() == 0) {
            return;
        }
        const TreeSnapshot s = snapshotOf(tree);
        std::vector<std::int32_t> years, months, days;
        for (const Date& date : s.dates) {
            years.push_back(date.year);
            months.push_back(date.month);
            days.push_back(date.day);
        }
        const bool slow = variant.height == static_cast<int (BST::*)() const>(&BST::recomputingHeight);
        hostTree(letter, slow ? 1 : 0, static_cast<int>(s.dates.size()), s.height, s.evaluations, years.data(),
                 months.data(), days.data(), s.depths.data(), s.doublings.data(), s.onPath.data());
    }

    void experimentDone(std::int32_t n, const Heights& heights) override {
        hostExperiment(n, heights.data(), static_cast<int>(heights.size()));
    }
};

// Standard input and output through the host while the programs run; the
// streams' own buffers are back before the library's last flush at exit.
struct HostConsole {
    HostConsole() : in(std::cin.rdbuf(&input)), out(std::cout.rdbuf(&output)) { watchRuns(&watcher); }
    ~HostConsole() {
        std::cout.flush();
        std::cin.rdbuf(in);
        std::cout.rdbuf(out);
    }

    HostInput input;
    HostOutput output;
    TreeWatcher watcher;
    std::streambuf* in;
    std::streambuf* out;
};

HostConsole console;

}  // namespace
