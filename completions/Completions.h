#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Shell completions made from a command's own CLI11 app, so that they offer
// exactly the options it defines: each option's names, whether it takes a
// value, and what value: one of a few words (a validator's "{a,b}", as
// CLI::IsMember names them), a file, or anything (nothing offered).

namespace CLI {
class App;
}

namespace completions {

enum class Shell { Bash, Zsh, Fish };

// What completing an option needs to know of it.
struct OptionCompletion {
    std::vector<std::string> names;  // "-h", "--help"
    std::string description;         // one line
    std::string valueName;           // empty: a flag
    std::vector<std::string> words;  // the few words the value is one of
    bool file = false;               // the value is a file's path
};

std::vector<OptionCompletion> completionsOf(const CLI::App& app);

std::optional<Shell> shellNamed(std::string_view name);

// The completion script for `command` in `shell`, to be put where that
// shell looks for it (bash: completions/<command>, zsh: _<command>, fish:
// <command>.fish).
std::string completionScript(const std::string& command, const std::vector<OptionCompletion>& options, Shell shell);

// A generator's main: `GENERATOR SHELL FILE` writes `app`'s completions for
// SHELL to FILE. Status 0, or 2 with one line on standard error.
int writeCompletions(const CLI::App& app, int argc, char** argv);

}  // namespace completions
