// The console of the WebAssembly build, the one place where the programs
// meet the page (or node) instead of a terminal: standard input and output
// go through the host's `Module.webConsole` (host.js gives node's own), and
// the tree is posted after each command as one value. A static object installs it all
// before main, so the programs' own main.cpp runs unchanged. The host may
// suspend a read (Asyncify): the page types when it pleases.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string_view>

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

// The snapshot as the host reads it: a double, then 32-bit words (wasm32's
// pointers are 32 bits), at the offsets hostTree reads them from.
struct PostedTree {
    double evaluations;
    std::int32_t size;
    std::int32_t height;
    std::int32_t command;  // the menu letter as typed
    const char* program;   // "fast" or "slow"
    std::int32_t programLength;
    const std::int32_t* parents;
    const std::int32_t* depths;
    const std::uint8_t* onPath;
    const std::int32_t* doublings;
    const char* dates;
    std::int32_t datesLength;
    const std::int32_t* dateStarts;
};
static_assert(sizeof(void*) == 4 && offsetof(PostedTree, size) == 8 && offsetof(PostedTree, height) == 12 &&
              offsetof(PostedTree, command) == 16 && offsetof(PostedTree, program) == 20 &&
              offsetof(PostedTree, programLength) == 24 && offsetof(PostedTree, parents) == 28 &&
              offsetof(PostedTree, depths) == 32 && offsetof(PostedTree, onPath) == 36 &&
              offsetof(PostedTree, doublings) == 40 && offsetof(PostedTree, dates) == 44 &&
              offsetof(PostedTree, datesLength) == 48 && offsetof(PostedTree, dateStarts) == 52,
              "hostTree reads word k of the snapshot at byte 8 + 4k");

EM_JS(void, hostTree, (const PostedTree* tree), {
    const word = (k) => HEAP32[(tree >>> 2) + 2 + k];
    const size = word(0);
    const ints = (at, count) => HEAP32.slice(at >>> 2, (at >>> 2) + count);
    const text = (at, length) => new TextDecoder().decode(HEAPU8.subarray(at, at + length));
    Module["webConsole"].tree({
        program : text(word(3), word(4)),
        command : String.fromCharCode(word(2)),
        size : size,
        height : word(1),
        evaluations : HEAPF64[tree >>> 3],
        parents : ints(word(5), size),
        depths : ints(word(6), size),
        onPath : HEAPU8.slice(word(7), word(7) + size),
        doublings : ints(word(8), size),
        dates : text(word(9), word(10)),
        dateStarts : ints(word(11), size + 1),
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
        const std::string_view program = &variant == &slowVariant ? "slow" : "fast";
        const PostedTree posted{
            .evaluations = s.evaluations,
            .size = static_cast<std::int32_t>(s.dates.size()),
            .height = s.height,
            .command = static_cast<unsigned char>(letter),
            .program = program.data(),
            .programLength = static_cast<std::int32_t>(program.size()),
            .parents = s.parents.data(),
            .depths = s.depths.data(),
            .onPath = s.onPath.data(),
            .doublings = s.doublings.data(),
            .dates = s.dateText.data(),
            .datesLength = static_cast<std::int32_t>(s.dateText.size()),
            .dateStarts = s.dateStarts.data(),
        };
        hostTree(&posted);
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
