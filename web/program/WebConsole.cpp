// The console of the WebAssembly build, the one place where the programs
// meet the page (or node) instead of a terminal: standard input and output
// go through the host's `Module.webConsole` (host.js gives node's own), and
// what each command left is posted as one value (PostedValue.h). A static
// object installs it all before main, so the programs' own main.cpp runs
// unchanged. The host may
// suspend a read (Asyncify): the page types when it pleases.
#include <emscripten.h>

#include <cstdint>
#include <iostream>
#include <streambuf>

#include "console/Menu.h"
#include "web/program/PostedValue.h"

namespace web {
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

void hostTree(const emscripten::val& tree) {
    emscripten::val::module_property("webConsole").call<void>("tree", tree);
}

void hostExperiment(const emscripten::val& experiment) {
    emscripten::val::module_property("webConsole").call<void>("experiment", experiment);
}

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

// Posts what each command left. T's count and E's n are told before the
// command ends; E's heights go as soon as they are known, the tree only when
// the host wants it.
class TreeWatcher : public RunWatcher {
public:
    void commandDone(const Variant& variant, char letter, const BST& tree) override {
        if (experiment_) {
            hostExperiment(experimentValue(variant, experimentReportOf(variant, counted_, heights_), heights_));
            experiment_ = false;
        }
        if (hostWantsTree() != 0) {
            const TreeSnapshot snapshot = snapshotOf(tree);
            const auto size = static_cast<std::int32_t>(snapshot.dates.size());
            hostTree(treeValue(variant, reportOf(letter, size, counted_), snapshot));
        }
    }

    void experimentDone(std::int32_t n, const Heights& heights) override {
        counted_ = n;
        heights_ = heights;
        experiment_ = true;
    }

    void timeTestDone(std::int32_t count) override { counted_ = count; }

private:
    std::int32_t counted_ = 0;
    Heights heights_{};
    bool experiment_ = false;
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
}  // namespace web
