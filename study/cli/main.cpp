// bst-heights: heights of random binary search trees across sizes, measured
// against the exact law. Non-interactive; see --help. Reads the command
// line and runs; every failure ends here with one line and status 2.
#include <iostream>
#include <new>
#include <optional>

#include "study/cli/Failure.h"
#include "study/cli/Options.h"
#include "study/cli/Run.h"
#include "study/cli/Temporaries.h"

int main(int argc, char** argv) {
    constexpr int statusFailed = 2;
    removeTemporariesOnSignals();
    try {
        const std::optional<Settings> settings = readCommandLine(argc, argv);
        return settings ? run(*settings) : 0;
    } catch (const Failure& failure) {
        std::cerr << "bst-heights: " << failure.message << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "bst-heights: out of memory; try smaller sizes or fewer --threads\n";
    } catch (const std::exception& error) {
        std::cerr << "bst-heights: " << error.what() << '\n';
    }
    return statusFailed;
}
