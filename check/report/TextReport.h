#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "check/checks/Runner.h"

namespace check {

// The results as a table for people: a row a behaviour (group, program,
// behaviour, verdict, evidence), the lines that show a failure indented
// beneath its row, then the handlings seen where a choice is left open
// and a last line that counts the verdicts. A program's bytes in it are
// escaped (printable).
class TableWriter {
public:
    // Writes the heading, its columns as wide as `checks` need.
    TableWriter(std::ostream& out, const std::vector<const Check*>& checks);
    // The rows of one result, as it comes: a difference several behaviours
    // share (a typo in a menu) is shown under the first that comes, and
    // named under the others.
    void rows(const Result& result);
    // The notes and the count.
    void end(const std::vector<Result>& results, double seconds);

private:
    std::ostream& out_;
    std::size_t width_;
    std::map<std::string, std::string> shownUnder_;  // a difference, and the behaviour it is shown under
};

// The whole table, the results in their order.
void writeTable(std::ostream& out, const std::vector<Result>& results, double seconds);

// "116 behaviours checked in 22.7 s: 116 hold, 0 fail", with those not
// judged when there are any.
std::string countLine(const std::vector<Result>& results, double seconds);

// One line a behaviour that would be checked: group, program, behaviour.
void writeList(std::ostream& out, const std::vector<Check>& checks);

}  // namespace check
