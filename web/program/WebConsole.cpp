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
#include <optional>
#include <streambuf>

#include "console/CommandTable.h"
#include "console/Menu.h"
#include "web/program/HeightSteps.h"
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

// The largest tree whose commands the page watches step by step, and the
// most evaluations of a slow height it watches; none under node.
EM_JS(double, hostWatchedNodes, (), {
    const watched = Module["webConsole"].watched;
    return watched ? watched.nodes : 0;
});

EM_JS(double, hostWatchedEvaluations, (), {
    const watched = Module["webConsole"].watched;
    return watched ? watched.evaluations : 0;
});

// Each command's letter and how many bytes of input the run had taken by
// its end: where one command's input ends and the next one's begins.
EM_JS(void, hostCommandEnded, (int letter, double inputTaken), {
    Module["webConsole"].commandEnded(String.fromCharCode(letter), inputTaken);
});

void hostTree(const emscripten::val& tree) {
    emscripten::val::module_property("webConsole").call<void>("tree", tree);
}

void hostExperiment(const emscripten::val& experiment) {
    emscripten::val::module_property("webConsole").call<void>("experiment", experiment);
}

class HostInput : public std::streambuf {
public:
    // Bytes the program has read: those the host gave but the ones still
    // waiting in the buffer.
    double taken() const { return delivered_ - static_cast<double>(egptr() - gptr()); }

protected:
    int_type underflow() override {
        const int read = hostRead(buffer_, sizeof buffer_);
        if (read <= 0) {
            return traits_type::eof();
        }
        delivered_ += read;
        setg(buffer_, buffer_, buffer_ + read);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    char buffer_[4096];
    double delivered_ = 0;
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
// the host wants it, and on a tree the page watches, what I, R, S or H did
// step by step. The descent is read off the tree before the command changes it.
class TreeWatcher : public RunWatcher {
public:
    explicit TreeWatcher(const HostInput& input) : input_(input) {}

    void dateRead(const Date& date, const BST& tree) override {
        descent_.reset();
        if (static_cast<double>(tree.size()) <= hostWatchedNodes() && hostWantsTree() != 0) {
            descent_ = Before{descentOf(tree, date), snapshotOf(tree)};
        }
    }

    void commandDone(const Variant& variant, char typed, const BST& tree) override {
        hostCommandEnded(static_cast<unsigned char>(menuLetter(typed)), input_.taken());
        if (experiment_) {
            hostExperiment(experimentValue(variant, experimentReportOf(variant, counted_, heights_), heights_));
            experiment_ = false;
        }
        if (hostWantsTree() != 0) {
            const TreeSnapshot snapshot = snapshotOf(tree);
            const auto size = static_cast<std::int32_t>(snapshot.dates.size());
            const CommandReport report = reportOf(typed, size, counted_);
            emscripten::val value = treeValue(variant, report, snapshot);
            addSteps(value, variant, report, snapshot);
            hostTree(value);
        }
        descent_.reset();
    }

    void experimentDone(std::int32_t n, const Heights& heights) override {
        counted_ = n;
        heights_ = heights;
        experiment_ = true;
    }

    void timeTestDone(std::int32_t count) override { counted_ = count; }

private:
    struct Before {
        Descent descent;
        TreeSnapshot tree;
    };

    // I and S are shown on the tree after them, R on the tree before it;
    // the height's steps after the command that measures it.
    void addSteps(emscripten::val& value, const Variant& variant, const CommandReport& report,
                  const TreeSnapshot& after) const {
        const char letter = report.letter;
        if (descent_ && letter == 'R') {
            value.set("descent", descentValue(descent_->descent, descent_->tree, true, -1));
        } else if (descent_ && (letter == 'I' || letter == 'S')) {
            const bool added = letter == 'I' && !descent_->descent.found;
            const std::int32_t leaf = added ? placeOf(after, descent_->descent.date) : -1;
            value.set("descent", descentValue(descent_->descent, after, false, leaf));
        } else if (report.measuresHeight && static_cast<double>(after.dates.size()) <= hostWatchedNodes()) {
            if (!variant.heightRecomputes()) {
                value.set("heightSteps", stepsValue(visitSteps(after)));
            } else if (after.evaluations <= hostWatchedEvaluations()) {
                value.set("heightSteps", stepsValue(evaluationSteps(after)));
            }
        }
    }

    const HostInput& input_;
    std::optional<Before> descent_;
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
    TreeWatcher watcher{input};
    std::streambuf* in;
    std::streambuf* out;
};

HostConsole console;

}  // namespace
}  // namespace web
