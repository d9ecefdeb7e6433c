#include "console/Menu.h"

#include <ctime>
#include <iostream>

#include "console/Commands.h"
#include "dates/DateDialogue.h"
#include "dates/RandomDates.h"

namespace {

Outcome display(RunState& run) {
    run.out << run.variant.displayHeader << std::flush;
    run.mainTree.listInOrder(run.out);
    return Outcome::Continue;
}

// I, R and S: a header and a prompt, then the date dialogue. A date that
// was not read whole is never used: the run ends instead.
bool askDate(RunState& run, std::string_view header, std::string_view prompt) {
    run.out << header << std::flush << prompt;
    const bool read = readFromConsole(run.currentDate, run.variant.layout, run.in, run.out);
    if (read && run.watcher != nullptr) {
        run.watcher->dateRead(run.currentDate, run.mainTree);
    }
    return read;
}

Outcome insert(RunState& run) {
    if (!askDate(run, "[INSERT a date]:\n", "Please enter the date to insert:")) {
        return Outcome::InputEnded;
    }
    // The answer is the same whether or not the date was already there.
    if (run.mainTree.size() < run.limits.storedDates) {
        run.mainTree.insert(run.currentDate);
    }
    run.out << run.variant.insertDone << std::flush;
    return Outcome::Continue;
}

Outcome remove(RunState& run) {
    if (!askDate(run, "[REMOVE a date from the list]:\n", "Please enter the date to delete:")) {
        return Outcome::InputEnded;
    }
    // The answer is the same whether or not the date was found.
    run.mainTree.remove(run.currentDate);
    run.out << ">>The date is NOT stored in the list now.\n" << std::flush;
    return Outcome::Continue;
}

Outcome search(RunState& run) {
    if (!askDate(run, "[SEARCH whether a date is in the list]:\n",
                 "Please enter the date to search for:")) {
        return Outcome::InputEnded;
    }
    run.out << (run.mainTree.contains(run.currentDate)
                    ? ">>Yes. This date is currently in the list\n"
                    : ">>No. This date is currently NOT in the list\n")
            << std::flush;
    return Outcome::Continue;
}

Outcome height(RunState& run) {
    // The intro goes out first: the slow height can take a while.
    run.out << run.variant.heightIntro << std::flush;
    const int h = (run.mainTree.*run.variant.height)();
    run.out << h << run.variant.heightOutro << std::flush;
    return Outcome::Continue;
}

Outcome clear(RunState& run) {
    run.out << run.variant.clearIntro << std::flush;
    run.mainTree.clear();
    run.out << run.variant.clearDone;
    return Outcome::Continue;
}

Outcome quit(RunState& run) {
    run.out << "[QUIT]:" << std::endl;
    return Outcome::Quit;
}

Outcome unknown(RunState& run) {
    run.out << "[?? UNKNOWN COMMAND]:" << std::endl;
    return Outcome::Continue;
}

using Command = Outcome (*)(RunState&);

// Only ASCII letters select commands; any other byte is an unknown command.
Command commandFor(char letter) {
    switch (letter) {
        case 'D': case 'd': return &display;
        case 'I': case 'i': return &insert;
        case 'R': case 'r': return &remove;
        case 'S': case 's': return &search;
        case 'H': case 'h': return &height;
        case 'C': case 'c': return &clear;
        case 'E': case 'e': return &runExperiments;
        case 'T': case 't': return &runTimeTest;
        case 'Q': case 'q': return &quit;
        default: return &unknown;
    }
}

RunWatcher* runWatcher = nullptr;

}  // namespace

int runMenu(std::istream& in, std::ostream& out, const Variant& variant, const Limits& limits,
            RunWatcher* watcher) {
    // Declared in this order so that the experiment tree is released first.
    BST mainTree;
    BST experimentTree;
    Date currentDate;
    RunState run{in, out, variant, limits, mainTree, experimentTree, currentDate, watcher};

    for (;;) {
        out << variant.menu << "Your choice is: " << std::flush;
        char letter = 0;
        if (!(in >> letter)) {
            break;
        }
        if (commandFor(letter)(run) != Outcome::Continue) {
            break;
        }
        if (watcher != nullptr) {
            watcher->commandDone(variant, letter, mainTree);
        }
    }
    out << std::flush;
    return 1;
}

int runProgram(const Variant& variant) {
    std::ios::sync_with_stdio(false);
    // Every prompt must reach a reader on a pipe before the program waits
    // for the answer; a tied stream is flushed before each read.
    std::cin.tie(&std::cout);
    seedRandom(static_cast<std::uint64_t>(std::time(nullptr)));
    return runMenu(std::cin, std::cout, variant, {}, runWatcher);
}

void watchRuns(RunWatcher* watcher) {
    runWatcher = watcher;
}
