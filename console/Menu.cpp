#include "console/Menu.h"

#include <ctime>
#include <iostream>
#include <new>
#include <string>

#include "console/CommandTable.h"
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

// How the program names itself on standard error: bst-fast, bst-slow.
std::string programName(const Variant& variant) {
    return "bst-" + std::string(variant.name);
}

// A command, and what is said when it finds no memory. Each command is
// undone by its own shape then: an insertion gets its memory before it
// links anything, T and E before their first date, clearing needs none and
// the others only read the tree.
class Command {
public:
    using Body = Outcome (*)(RunState&);
    Command(Body body) : body_(body) {}

    Outcome operator()(RunState& run) const {
        try {
            return body_(run);
        } catch (const std::bad_alloc&) {
            run.out << std::flush;
            run.err << programName(run.variant)
                    << ": out of memory: the command was stopped, the tree is as it was" << std::endl;
            return Outcome::Continue;
        }
    }

private:
    Body body_;
};

// The programs' commands (CommandTable.h), in the order of the page's keys.
constexpr CommandRow commands[] = {
    {.letter = 'D', .key = "display", .run = display, .did = "{dates} listed"},
    {.letter = 'I', .key = "insert", .run = insert},
    {.letter = 'R', .key = "remove", .run = remove},
    {.letter = 'S', .key = "search", .run = search},
    {.letter = 'H', .key = "height", .run = height, .did = "the height of {dates}", .measuresHeight = true},
    {.letter = 'C', .key = "clear", .run = clear},
    {.letter = 'T', .key = "time test", .run = runTimeTest, .did = "{dates} in and out", .dates = DatesShown::Typed},
    {.letter = 'E', .key = "experiment", .run = runExperiments, .did = "{trees} trees of {dates}",
     .dates = DatesShown::Typed},
    {.letter = 'Q', .key = "quit", .run = quit},
};

// The letter's row of the table; any other byte is an unknown command.
Command commandFor(char letter) {
    const CommandRow* row = findCommand(letter);
    return row != nullptr ? row->run : unknown;
}

RunWatcher* runWatcher = nullptr;

}  // namespace

std::span<const CommandRow> commandTable() {
    return commands;
}

char menuLetter(char typed) {
    return typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
}

const CommandRow* findCommand(char typed) {
    const char letter = menuLetter(typed);
    for (const CommandRow& row : commands) {
        if (row.letter == letter) {
            return &row;
        }
    }
    return nullptr;
}

int runMenu(std::istream& in, std::ostream& out, std::ostream& err, const Variant& variant,
            const Limits& limits, RunWatcher* watcher) {
    // Declared in this order so that the experiment tree is released first.
    BST mainTree;
    BST experimentTree;
    Date currentDate;
    RunState run{in, out, err, variant, limits, mainTree, experimentTree, currentDate, watcher};

    for (;;) {
        out << variant.menu << "Your choice is: " << std::flush;
        // Output that cannot be written ends the run: nobody would see it.
        if (!out) {
            break;
        }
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
    if (!out) {
        err << programName(variant) << ": cannot write to standard output: the run ends" << std::endl;
    }
    return 1;
}

int runProgram(const Variant& variant) {
    std::ios::sync_with_stdio(false);
    // Every prompt must reach a reader on a pipe before the program waits
    // for the answer; a tied stream is flushed before each read.
    std::cin.tie(&std::cout);
    seedRandom(static_cast<std::uint64_t>(std::time(nullptr)));
    try {
        return runMenu(std::cin, std::cout, std::cerr, variant, {}, runWatcher);
    } catch (const std::bad_alloc&) {
        // Out of memory between commands, where nothing can be undone.
        std::cout << std::flush;
        std::cerr << programName(variant) << ": out of memory: the run ends" << std::endl;
        return 1;
    }
}

void watchRuns(RunWatcher* watcher) {
    runWatcher = watcher;
}
