// bst-heights: heights of random binary search trees across sizes, measured
// against the exact law. Non-interactive; see --help.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "study/Study.h"

extern char** environ;

namespace {

constexpr int statusBadArguments = 2;
constexpr int statusNoPlot = 1;

// What one stored date costs: the node and its allocator chunk.
constexpr std::int64_t bytesPerNode = 48;

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) {
    throw Failure{message};
}

std::string systemError(int error) {
    return std::strerror(error);
}

// Temporary files to remove if the run is interrupted, so an interrupted
// run leaves no partial file behind. Fixed storage: read by a signal handler.
constexpr int maxTemporaries = 4;
char temporaries[maxTemporaries][4096];
volatile sig_atomic_t temporaryCount = 0;

void removeTemporaries(int number) {
    for (int i = 0; i < temporaryCount; ++i) {
        if (temporaries[i][0] != '\0') {
            unlink(temporaries[i]);
        }
    }
    signal(number, SIG_DFL);
    raise(number);
}

int registerTemporary(const std::string& path) {
    const int slot = temporaryCount;
    if (slot == maxTemporaries) {
        return -1;
    }
    std::snprintf(temporaries[slot], sizeof temporaries[slot], "%s", path.c_str());
    temporaryCount = slot + 1;
    return slot;
}

void forgetTemporary(int slot) {
    if (slot >= 0) {
        temporaries[slot][0] = '\0';
    }
}

// Writes all of `content`, resuming after partial writes; false with errno
// set when the descriptor refuses.
bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A file written whole or not at all: the content goes to a temporary file
// beside the target, which replaces the target only once it is complete.
// Opened before the run starts, so a target that cannot be written is
// reported before any work is done. A target that is not a regular file
// (/dev/stdout, a pipe) is written directly, since there is no file to
// replace; a symbolic link is followed, so the file it names is replaced.
class OutputFile {
public:
    explicit OutputFile(std::string target) : target_(std::move(target)) {
        const mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
        std::filesystem::path destination(target_);
        struct stat info {};
        if (stat(target_.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                fail("cannot write " + target_ + ": it is a directory");
            }
            if (!S_ISREG(info.st_mode)) {
                fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd_ < 0) {
                    fail("cannot write " + target_ + ": " + systemError(errno));
                }
                return;
            }
            if (access(target_.c_str(), W_OK) != 0) {
                fail("cannot write " + target_ + ": " + systemError(errno));
            }
            destination = std::filesystem::canonical(destination);
            mode_ = info.st_mode & 07777;
        }
        const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
        std::string pattern = (folder / ("." + destination.filename().string() + ".XXXXXX")).string();
        fd_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            fail("cannot write " + target_ + ": " + systemError(errno));
        }
        destination_ = destination.string();
        temporary_ = pattern;
        slot_ = registerTemporary(temporary_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    int fd() const { return fd_; }

    void write(const std::string& content) {
        if (!writeAll(fd_, content)) {
            fail("cannot write " + target_ + ": " + systemError(errno));
        }
    }

    // Replaces the target with what was written.
    void commit() {
        // A replaced file keeps its permissions; a new one gets the usual.
        if (!temporary_.empty()) {
            fchmod(fd_, mode_);
        }
        const int closed = close(fd_);
        fd_ = -1;
        if (closed != 0) {
            fail("cannot write " + target_ + ": " + systemError(errno));
        }
        if (temporary_.empty()) {
            return;
        }
        if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
            fail("cannot write " + target_ + ": " + systemError(errno));
        }
        forgetTemporary(slot_);
        temporary_.clear();
    }

    void discard() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
        if (!temporary_.empty()) {
            unlink(temporary_.c_str());
            forgetTemporary(slot_);
            temporary_.clear();
        }
    }

private:
    std::string target_;
    std::string destination_;
    std::string temporary_;
    mode_t mode_ = 0644;
    int fd_ = -1;
    int slot_ = -1;
};

// Figures arrive as text and are read here, strictly: CLI11 would wrap a
// negative seed, take a number past the 64-bit range as the largest one, and
// read 0x10 as 16.
struct Options {
    std::vector<std::string> sizes;
    std::string from;
    std::string to;
    std::string perDecade = "3";
    std::string trees = "200";
    std::string seed;
    std::string threads;
    std::string csv;
    std::string plot;
    bool quiet = false;
};

// A whole number in decimal, or in the shorthand 1e6 / 25e4 (an integer
// times a power of ten), between `lowest` and `highest`.
template <typename Integer>
Integer parseFigure(const std::string& option, const std::string& text, Integer lowest, Integer highest) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    Integer value = 0;
    auto [at, error] = std::from_chars(begin, end, value);
    const bool negative = !text.empty() && text[0] == '-';
    if (error == std::errc() && at != end && (*at == 'e' || *at == 'E') && !negative) {
        unsigned exponent = 0;
        auto [last, exponentError] = std::from_chars(at + 1, end, exponent);
        if (exponentError != std::errc() || last != end) {
            fail(option + ": '" + text + "' is not a whole number");
        }
        for (unsigned i = 0; i < exponent && value != 0; ++i) {
            if (value > std::numeric_limits<Integer>::max() / 10) {
                error = std::errc::result_out_of_range;
                break;
            }
            value *= 10;
        }
        at = end;
    }
    if (error == std::errc::result_out_of_range || (error == std::errc() && at == end && value > highest)) {
        fail(option + ": " + text + " is too large (at most " + std::to_string(highest) + ")");
    }
    if (error != std::errc() || at != end) {
        fail(option + ": '" + text + "' is not a whole number");
    }
    if (value < lowest) {
        fail(option + ": must be at least " + std::to_string(lowest) + ", not " + text);
    }
    return value;
}

std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return treeSeed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    getpid(), 0);
}

// The cores this process may run on (what nproc reports), which can be
// fewer than the machine has.
unsigned coresAvailable() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return static_cast<unsigned>(std::min(CPU_COUNT(&cores), 1024));
    }
    return std::clamp(std::thread::hardware_concurrency(), 1U, 1024U);
}

std::int64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize : 0;
}

std::string gigabytes(double bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f GB", bytes / 1e9);
    return buffer;
}

constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// What the options ask for, read and checked.
struct Settings {
    std::vector<std::int64_t> sizes;  // ascending, no repeats
    std::int64_t trees = 200;
    std::uint64_t seed = 0;
    unsigned threads = 1;
};

Settings readSettings(const Options& options) {
    Settings settings;
    for (const std::string& text : options.sizes) {
        settings.sizes.push_back(parseFigure<std::int64_t>("--sizes", text, 1, largestSize));
    }
    if (!options.from.empty()) {
        const auto from = parseFigure<std::int64_t>("--from", options.from, 1, largestSize);
        const auto to = parseFigure<std::int64_t>("--to", options.to, 1, largestSize);
        const auto perDecade = parseFigure<int>("--per-decade", options.perDecade, 1, 1000);
        if (from > to) {
            fail("--from " + options.from + " is above --to " + options.to);
        }
        const auto range = logSpacedSizes(from, to, perDecade);
        settings.sizes.insert(settings.sizes.end(), range.begin(), range.end());
    }
    if (settings.sizes.empty()) {
        settings.sizes = logSpacedSizes(10, 10'000, 3);
    }
    std::sort(settings.sizes.begin(), settings.sizes.end());
    settings.sizes.erase(std::unique(settings.sizes.begin(), settings.sizes.end()), settings.sizes.end());
    settings.trees = parseFigure<std::int64_t>("--trees", options.trees, 1, 1'000'000'000);
    settings.seed = options.seed.empty() ? clockSeed()
                                         : parseFigure<std::uint64_t>("--seed", options.seed, 0,
                                                                      std::numeric_limits<std::uint64_t>::max());
    settings.threads = options.threads.empty() ? coresAvailable()
                                               : parseFigure<unsigned>("--threads", options.threads, 1, 1024);
    for (const std::string* file : {&options.csv, &options.plot}) {
        // `--csv --quiet` would otherwise write a file named --quiet.
        if (file->starts_with("-")) {
            fail("'" + *file + "' is not taken as a file name; write ./" + *file + " for that");
        }
    }
    return settings;
}

void checkMemory(const std::vector<std::int64_t>& sizes, std::int64_t trees, unsigned threads) {
    // Each worker holds one tree at a time, and no tree holds more than the
    // distinct dates there are.
    const std::int64_t largest = std::min(sizes.back(), distinctRandomDates());
    const auto tasks = static_cast<double>(sizes.size()) * static_cast<double>(trees);
    const double workers = std::min(static_cast<double>(threads), tasks);
    const double needed = workers * static_cast<double>(largest) * bytesPerNode;
    const std::int64_t available = physicalMemory();
    if (available > 0 && needed > static_cast<double>(available)) {
        fail("size " + std::to_string(sizes.back()) + " needs about " + gigabytes(needed) + " with " +
             std::to_string(static_cast<long long>(workers)) + " threads, more than the " +
             gigabytes(static_cast<double>(available)) + " of memory here");
    }
}

std::string plural(std::int64_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// One line on a terminal, redrawn in place: trees done, of total, time left.
class ProgressBar {
public:
    ProgressBar(bool shown, std::int64_t total, double work)
        : shown_(shown), total_(total), work_(work), start_(std::chrono::steady_clock::now()) {}

    void draw(const Progress& progress) const {
        if (!shown_) {
            return;
        }
        const std::int64_t done = progress.treesDone.load();
        const double workDone = progress.workDone.load();
        const double fraction = work_ > 0 ? std::min(1.0, workDone / work_) : 0;
        constexpr int width = 30;
        const int filled = static_cast<int>(fraction * width);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(width, '.');
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::string left = "estimating";
        if (fraction > 0.001 && elapsed > 0.5) {
            const auto seconds = std::llround(elapsed * (1 - fraction) / fraction);
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld left", seconds / 3600, seconds / 60 % 60,
                          seconds % 60);
            left = buffer;
        }
        std::fprintf(stderr, "\r[%s] %lld/%lld trees, %s\033[K", bar.c_str(), static_cast<long long>(done),
                     static_cast<long long>(total_), left.c_str());
        std::fflush(stderr);
    }

    void note(const char* text) const {
        if (shown_) {
            std::fprintf(stderr, "\r%s\033[K", text);
            std::fflush(stderr);
        }
    }

    void clear() const {
        if (shown_) {
            std::fprintf(stderr, "\r\033[K");
            std::fflush(stderr);
        }
    }

private:
    bool shown_;
    std::int64_t total_;
    double work_;
    std::chrono::steady_clock::time_point start_;
};

// Runs gnuplot on the script with its output going to `output`. Returns an
// empty string on success, or why the plot was not drawn.
std::string runGnuplot(const std::string& script, OutputFile& output) {
    std::string scriptPath = (std::filesystem::temp_directory_path() / "bst-heights-XXXXXX").string();
    const int scriptFd = mkostemp(scriptPath.data(), O_CLOEXEC);
    if (scriptFd < 0) {
        return "cannot write the gnuplot script: " + systemError(errno);
    }
    const int slot = registerTemporary(scriptPath);
    struct Cleanup {
        std::string path;
        int slot;
        ~Cleanup() {
            unlink(path.c_str());
            forgetTemporary(slot);
        }
    } cleanup{scriptPath, slot};
    const bool written = writeAll(scriptFd, script);
    const int error = errno;
    close(scriptFd);
    if (!written) {
        return "cannot write the gnuplot script: " + systemError(error);
    }

    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        return "cannot start gnuplot: " + systemError(errno);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // Arguments go straight to the program, never through a shell.
    char program[] = "gnuplot";
    std::vector<char*> argv{program, scriptPath.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errors[1]);
    if (spawned != 0) {
        close(errors[0]);
        if (spawned == ENOENT) {
            return "gnuplot is not installed (install the Debian package gnuplot-nox)";
        }
        return "cannot start gnuplot: " + systemError(spawned);
    }
    std::string messages;
    char buffer[4096];
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        messages.append(buffer, static_cast<std::size_t>(n));
    }
    close(errors[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // gnuplot's own report, cut to its first line that says something.
        std::istringstream lines(messages);
        std::string line;
        std::string first;
        while (std::getline(lines, line)) {
            if (line.find_first_not_of(" \t^") != std::string::npos) {
                first = line;
                break;
            }
        }
        return "gnuplot failed" + (first.empty() ? std::string() : ": " + first);
    }
    return {};
}

int run(int argc, char** argv) {
    Options options;
    CLI::App app{"Heights of random binary search trees across sizes, beside the exact law of the height.\n"
                 "Each tree is built from n random dates (drawn as the programs draw them, duplicates\n"
                 "dropped); heights count nodes. Without --sizes or --from: --from 10 --to 10000.\n"
                 "Figures may be written 1000000 or 1e6.",
                 "bst-heights"};
    app.add_option("--sizes", options.sizes, "Sizes n, separated by commas, e.g. 10,100,1000")
        ->delimiter(',')
        ->type_name("N,...");
    auto* from = app.add_option("--from", options.from, "Smallest size of a log-spaced range")->type_name("N");
    auto* to = app.add_option("--to", options.to, "Largest size of the range (included when on its grid)")
                   ->type_name("N");
    auto* perDecade = app.add_option("--per-decade", options.perDecade, "Sizes per factor of ten in the range")
                          ->capture_default_str()
                          ->type_name("K");
    from->needs(to);
    to->needs(from);
    perDecade->needs(from);
    app.add_option("--trees", options.trees, "Trees per size")->capture_default_str()->type_name("T");
    app.add_option("--seed", options.seed, "Seed of the run (default: from the clock; always printed)")
        ->type_name("S");
    app.add_option("--threads", options.threads, "Worker threads (default: all cores)")->type_name("N");
    auto* csv = app.add_option("--csv", options.csv, "Write the table as CSV to FILE")->type_name("FILE");
    auto* plot = app.add_option("--plot", options.plot, "Draw the plot to FILE, .svg or .png (needs gnuplot)")->type_name("FILE");
    app.add_flag("--quiet", options.quiet, "No progress bar");
    // A repeated option takes its last value, as with most programs.
    for (CLI::Option* option : app.get_options()) {
        if (option->get_items_expected_max() == 1) {
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        fail(message + " (see --help)");
    }

    for (const CLI::Option* file : {csv, plot}) {
        if (file->count() > 0 && file->as<std::string>().empty()) {
            fail(file->get_name() + ": needs a file name");
        }
    }
    const Settings settings = readSettings(options);
    const std::vector<std::int64_t>& sizes = settings.sizes;
    checkMemory(sizes, settings.trees, settings.threads);

    PlotFormat format = PlotFormat::Svg;
    if (!options.plot.empty()) {
        const std::string extension = std::filesystem::path(options.plot).extension().string();
        if (extension == ".png") {
            format = PlotFormat::Png;
        } else if (extension != ".svg") {
            fail("--plot: " + options.plot + " must end in .svg or .png");
        }
    }
    if (!options.csv.empty() && !options.plot.empty() &&
        std::filesystem::weakly_canonical(options.csv) == std::filesystem::weakly_canonical(options.plot)) {
        fail("--csv and --plot name the same file");
    }
    std::optional<OutputFile> csvFile;
    std::optional<OutputFile> plotFile;
    if (!options.csv.empty()) {
        csvFile.emplace(options.csv);
    }
    if (!options.plot.empty()) {
        plotFile.emplace(options.plot);
    }

    const std::int64_t tasks = static_cast<std::int64_t>(sizes.size()) * settings.trees;
    std::cout << "seed " << settings.seed << ", " << plural(settings.trees, "tree") << " per size, "
              << plural(std::min<std::int64_t>(settings.threads, tasks), "thread")
              << '\n'
              << std::flush;

    const bool showProgress = !options.quiet && isatty(STDERR_FILENO);
    double work = 0;
    for (const std::int64_t n : sizes) {
        work += treeWork(n) * static_cast<double>(settings.trees);
    }
    const ProgressBar bar(showProgress, tasks, work);

    // The law is needed up to the largest size it is computed for, and for
    // a plot's curve up to the limit.
    std::int64_t lawTop = plotFile ? std::min(sizes.back(), exactSizeLimit) : 0;
    for (const std::int64_t n : sizes) {
        lawTop = n <= exactSizeLimit ? std::max(lawTop, n) : lawTop;
    }
    std::vector<HeightMoments> exact;
    if (lawTop > 0) {
        bar.note("computing the exact law...");
        exact = exactHeightMoments(lawTop, settings.threads);
    }

    Progress progress;
    const std::vector<HeightCounts> counts =
        measureHeights(sizes, settings.trees, settings.seed, settings.threads, progress, [&] { bar.draw(progress); });
    bar.draw(progress);
    bar.clear();

    std::vector<Row> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::optional<HeightMoments> law;
        if (sizes[i] <= exactSizeLimit) {
            law = exact[static_cast<std::size_t>(sizes[i])];
        }
        rows.push_back(summarizeRow(sizes[i], counts[i], law));
    }
    writeTable(std::cout, rows);
    std::cout << std::flush;

    if (csvFile) {
        std::ostringstream text;
        writeCsv(text, rows, settings.seed);
        csvFile->write(text.str());
        csvFile->commit();
    }
    if (plotFile) {
        std::ostringstream script;
        writePlotScript(script, rows, exact, format, settings.trees, settings.seed);
        const std::string problem = runGnuplot(script.str(), *plotFile);
        if (!problem.empty()) {
            plotFile->discard();
            std::cerr << "bst-heights: no plot drawn: " << problem << '\n';
            return statusNoPlot;
        }
        plotFile->commit();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGINT, removeTemporaries);
    signal(SIGTERM, removeTemporaries);
    signal(SIGHUP, removeTemporaries);
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        std::cerr << "bst-heights: " << failure.message << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "bst-heights: out of memory; try smaller sizes or fewer --threads\n";
    } catch (const std::exception& error) {
        std::cerr << "bst-heights: " << error.what() << '\n';
    }
    return statusBadArguments;
}
