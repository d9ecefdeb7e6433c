#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "study/cli/Outputs.h"
#include "study/run/Cores.h"
#include "study/sampling/Measurement.h"
#include "study/sampling/ModelNames.h"

// The command line, read and checked before any work starts: every figure
// strictly, the output files' names and kinds. A bad argument throws
// Failure with a one-line message. Every option is defined by
// defineOptions, which another program may call on an app of its own (to
// make the shell completions) without running anything.

namespace CLI {
class App;
}

namespace study {

// The largest size whose slow height's cost is measured, unless told.
constexpr std::int64_t defaultCostMax = 2000;

// The options as CLI11 reads them; figures stay text, for parseFigure.
// Each option's default is its entry's in the options table, set when the
// options are defined.
struct OptionValues {
    std::vector<std::string> sizes;
    std::string from;
    std::string to;
    std::string perDecade;
    std::string trees;
    std::string seed;
    std::string threads;
    std::vector<std::string> files = std::vector<std::string>(outputKinds().size());  // by output kind
    std::vector<std::string> show;
    std::string keys;
    std::string method;
    bool noLaw = false;
    bool quiet = false;
    bool verify = false;
    bool cost = false;
    std::string costMax;
    std::string predictSlowE;
};

struct Settings {
    Sampling sampling;                  // what is measured; the run's plan holds it once planned
    std::optional<std::uint64_t> seed;  // none: rank 0 draws one from the clock
    std::vector<OutputRequest> outputs;  // in the table's order, distinct files
    std::vector<std::int64_t> show;      // sizes for the distribution plot, at most 4
    bool noLaw = false;
    bool quiet = false;
    // The slow height's cost, measured on the trees of the rows up to costMax.
    bool cost = false;
    std::int64_t costMax = defaultCostMax;
    std::int64_t predictSlowE = 0;  // 0: no prediction asked for

    // An output goes to standard output ("-"): the table goes to standard
    // error then, or nowhere when quiet.
    bool writesStandardOutput() const;
    // Some output asked for draws the exact law along `curve`.
    bool drawsCurve(LawCurve curve) const;
};

// The settings, or nothing when --help or --version was asked for (the
// answer is then written to standard output). A default thread count
// shares the cores with the job's ranks on this host as `host` says.
std::optional<Settings> readCommandLine(int argc, char** argv, const Host& host = {});

// Adds every option, -V/--version, the description and the help's footer
// to `app`, storing into `options`; the help is laid out to the terminal's
// width (COLUMNS, 80 when unknown).
void defineOptions(CLI::App& app, OptionValues& options);

}  // namespace study
