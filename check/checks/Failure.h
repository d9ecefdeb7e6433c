#pragma once

#include <stdexcept>
#include <string>

namespace check {

// Why bst-check cannot go on, in one line: its one exception type, thrown
// where a fault is found (an argument, a program that cannot be started,
// the session table, a report that cannot be written) and told by main
// after "bst-check: ", with status 2. A program's own faults are not
// failures of bst-check: they are judged (ProgramFault, in the running).
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) {
    throw Failure(message);
}

}  // namespace check
