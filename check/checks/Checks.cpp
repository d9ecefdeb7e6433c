/*
 * Gathers the checks of the requested groups into one flat list, handing each group and program
 * pair to that group's own builder.
 */
#include "check/checks/Checks.h"

namespace check {

std::vector<Check> checksOf(const SessionTable& table, const std::vector<Program>& programs,
                            const std::vector<Group>& groups, const Budget& budget) {
    std::vector<Check> checks;
    // A group listed twice adds its checks twice; an empty list of groups or programs gives no
    // checks.
    for (const Group group : groups) {
        for (const Program& program : programs) {
            std::vector<Check> some;
            switch (group) {
                case Group::Fixed: some = fixedChecks(table, program, budget); break;
                case Group::Random: some = randomChecks(table, program, budget); break;
                case Group::Cost: some = costChecks(table, program, budget); break;
                case Group::Robust: some = robustChecks(table, program, budget); break;
            }
            // Moved, not copied, since `some` is dropped right after.
            checks.insert(checks.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
        }
    }
    return checks;
}

}  // namespace check
