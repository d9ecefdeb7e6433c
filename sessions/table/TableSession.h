#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What the session table gives for one program, its texts expanded: the
// scripted sessions, and the robustness cases.

namespace sessions {

// What is typed and every byte our program writes, ending with status 1,
// and which of those bytes every implementation must write.
struct TableSession {
    std::string name;
    std::string input;
    std::string output;  // every byte our program writes
    // The choices left open that the session meets; none: every byte of
    // the output and exit status 1 are required.
    std::vector<std::string> open;
    // The output's first `required` bytes are required (all of them when
    // there is no `open` mark); past them, and after the end of input,
    // whatever is written is a choice left open.
    std::size_t required = 0;
    // Spans of the required bytes where any text without a line break may
    // stand, each with the choice it is.
    struct Free {
        std::size_t offset, length;  // our text's, in `output`
        std::string choice;
    };
    std::vector<Free> free;
};

// A robustness case: what is typed; when `kept` is not empty, the dialogue
// is then driven back to the menu and D must still list `kept`, else the
// input ends there and the run must end.
struct RobustCase {
    std::string name;
    std::string input;
    std::string kept;
};

}  // namespace sessions
