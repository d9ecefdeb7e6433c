/*
 * Turns the options of a CLI11 app into a completion script for bash, zsh or fish. completionsOf
 * reduces each named option to plain data, and completionScript hands that list to the writer for
 * the chosen shell. The three writers share one order of choice for a value: a word list first,
 * then files, then a value with nothing to offer; an empty value name means a flag.
 * writeCompletions ties the steps together for a generator's main and reports failure through its
 * status.
 */
#include "completions/Completions.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

namespace completions {

namespace {

// One line; a long one up to its first clause that closes what it opens: a
// shell shows it beside the option in a menu.
std::string shortDescription(const std::string& text) {
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // Reading word by word turns line breaks and runs of blanks into single blanks.
        line += (line.empty() ? "" : " ") + word;
    }
    if (line.size() <= 60) {
        return line;
    }
    // Depth of open parentheses: a cut inside a pair would leave it unclosed. The blank before "("
    // is tested before the parenthesis is counted, so "Run only these groups (" in a long line is
    // cut at 21, keeping "Run only these groups". Cuts before position 12 are refused as too
    // short, and a line with no fitting clause comes back whole.
    int open = 0;
    for (std::size_t at = 0; at + 1 < line.size(); ++at) {
        const bool clause = line.compare(at, 2, " (") == 0 || line.compare(at, 2, "; ") == 0 ||
                            line.compare(at, 2, ": ") == 0 || line.compare(at, 2, ", ") == 0;
        if (clause && open == 0 && at >= 12) {
            return line.substr(0, at);
        }
        open += line[at] == '(' ? 1 : line[at] == ')' ? -1 : 0;
    }
    return line;
}

// A type name as CLI11 shows it, "MODEL:{dates,permutation}": its words.
std::vector<std::string> wordsIn(const std::string& typeName) {
    std::vector<std::string> words;
    const std::size_t open = typeName.find(":{");
    const std::size_t close = typeName.find('}', open);
    // Both positions must be found before the arithmetic below. In "MODEL:{dates,permutation}"
    // they are 5 and 24, so 17 characters are taken from position 7.
    if (open == std::string::npos || close == std::string::npos) {
        return words;
    }
    std::istringstream list(typeName.substr(open + 2, close - open - 2));
    for (std::string word; std::getline(list, word, ',');) {
        words.push_back(word);
    }
    return words;
}

// The option text must equal FILE or PATH, while the type name need only start with one or have it
// after a colon, as in "TEXT:FILE".
bool takesFile(const std::string& typeName, const std::string& optionText) {
    for (const std::string& kind : {std::string("FILE"), std::string("PATH")}) {
        if (optionText == kind || typeName.starts_with(kind) || typeName.find(":" + kind) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : between) + word;
    }
    return text;
}

// `text` inside single quotes of a POSIX shell (zsh's too).
std::string singleQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        // Nothing can be escaped inside POSIX single quotes, so the string is closed, an escaped
        // quote added and the string reopened: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string bashScript(const std::string& command, const std::vector<OptionCompletion>& options) {
    std::string function = "_" + command;
    // Dashes become underscores in the function's name: bst-check gives _bst_check.
    for (char& c : function) {
        c = c == '-' ? '_' : c;
    }
    // Options taking files share one case branch, as do those taking free values; each word list
    // needs its own. Flags get no branch, so after a flag the option names are offered.
    std::vector<std::string> all, free, files;
    std::string cases;
    for (const OptionCompletion& o : options) {
        all.insert(all.end(), o.names.begin(), o.names.end());
        if (!o.words.empty()) {
            cases += "        " + joined(o.names, "|") + ")\n            COMPREPLY=($(compgen -W " +
                     singleQuoted(joined(o.words, " ")) + " -- \"$current\"))\n            return ;;\n";
        } else if (o.file) {
            files.insert(files.end(), o.names.begin(), o.names.end());
        } else if (!o.valueName.empty()) {
            free.insert(free.end(), o.names.begin(), o.names.end());
        }
    }
    // An empty group must be skipped: a branch without a pattern is a syntax error in bash.
    if (!files.empty()) {
        cases += "        " + joined(files, "|") +
                 ")\n            compopt -o filenames 2>/dev/null\n"
                 "            COMPREPLY=($(compgen -f -- \"$current\"))\n            return ;;\n";
    }
    if (!free.empty()) {
        cases += "        " + joined(free, "|") + ")\n            COMPREPLY=()\n            return ;;\n";
    }
    // Each branch returns, so the list of option names after esac does not replace what the branch
    // offered.
    return "# bash completion for " + command + ", made from its own options by its build.\n" + function +
           "() {\n"
           "    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    case $previous in\n" +
           cases +
           "    esac\n"
           "    COMPREPLY=($(compgen -W " + singleQuoted(joined(all, " ")) + " -- \"$current\"))\n"
           "}\n"
           "complete -F " + function + " " + command + "\n";
}

std::string zshScript(const std::string& command, const std::vector<OptionCompletion>& options) {
    std::string script = "#compdef " + command + "\n# zsh completion for " + command +
                         ", made from its own options by its build.\n_arguments -s -S";
    for (const OptionCompletion& o : options) {
        std::string description;
        for (const char c : o.description) {
            // Brackets enclose the description in an _arguments specification, so those within it
            // need a backslash.
            description += c == '[' || c == ']' ? std::string("\\") + c : std::string(1, c);
        }
        std::string argument = "[" + description + "]";
        if (!o.valueName.empty()) {
            // A single blank as the action makes zsh show the value's name but offer no matches.
            const std::string action = !o.words.empty() ? "(" + joined(o.words, " ") + ")" : o.file ? "_files" : " ";
            argument += ":" + o.valueName + ":" + action;
        }
        // The star lets an option be given repeatedly. With several names the braces stay outside
        // the quotes so that zsh expands them: '*'{-h,--help}'[text]' becomes one specification
        // per name.
        const std::string names = o.names.size() == 1 ? singleQuoted("*" + o.names[0] + argument)
                                                      : "'*'{" + joined(o.names, ",") + "}" + singleQuoted(argument);
        script += " \\\n  " + names;
    }
    return script + "\n";
}

std::string fishScript(const std::string& command, const std::vector<OptionCompletion>& options) {
    const auto fishQuoted = [](const std::string& text) {
        std::string out = "'";
        for (const char c : text) {
            out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        }
        return out + "'";
    };
    // The -f line turns file names off for the whole command; options that take a file turn them
    // on again with -F.
    std::string script = "# fish completion for " + command + ", made from its own options by its build.\n"
                         "complete -c " + command + " -f\n";
    for (const OptionCompletion& o : options) {
        std::string line = "complete -c " + command;
        for (const std::string& name : o.names) {
            // The long form is tested first, because a name with two dashes also starts with one.
            line += name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1);
        }
        if (!o.words.empty()) {
            line += " -x -a " + fishQuoted(joined(o.words, " "));
        } else if (o.file) {
            line += " -r -F";
        } else if (!o.valueName.empty()) {
            line += " -x";
        }
        script += line + " -d " + fishQuoted(o.description) + "\n";
    }
    return script;
}

}  // namespace

std::vector<OptionCompletion> completionsOf(const CLI::App& app) {
    std::vector<OptionCompletion> completions;
    for (const CLI::Option* option : app.get_options()) {
        OptionCompletion c;
        for (const std::string& name : option->get_snames()) {
            c.names.push_back("-" + name);
        }
        for (const std::string& name : option->get_lnames()) {
            c.names.push_back("--" + name);
        }
        if (c.names.empty()) {
            continue;  // a positional argument: none here
        }
        c.description = shortDescription(option->get_description());
        // CLI11 gives a flag the type size 0; its value name then stays empty, which the writers
        // rely on.
        if (option->get_type_size() != 0) {
            const std::string typeName = option->get_type_name();
            const std::string text = option->get_option_text();
            // A text set on the option wins over its type. Otherwise the type is cut at its colon,
            // "MODEL:{dates,permutation}" giving MODEL, or kept whole if it has none.
            c.valueName = !text.empty() ? text : typeName.substr(0, typeName.find(':'));
            c.words = wordsIn(typeName);
            c.file = takesFile(typeName, text);
        }
        completions.push_back(c);
    }
    return completions;
}

std::optional<Shell> shellNamed(std::string_view name) {
    if (name == "bash") {
        return Shell::Bash;
    }
    if (name == "zsh") {
        return Shell::Zsh;
    }
    if (name == "fish") {
        return Shell::Fish;
    }
    return std::nullopt;
}

std::string completionScript(const std::string& command, const std::vector<OptionCompletion>& options, Shell shell) {
    switch (shell) {
        case Shell::Bash:
            return bashScript(command, options);
        case Shell::Zsh:
            return zshScript(command, options);
        case Shell::Fish:
            return fishScript(command, options);
    }
    return {};
}

int writeCompletions(const CLI::App& app, int argc, char** argv) {
    // A wrong argument count and an unknown shell both leave this empty and end in the usage line.
    const std::optional<Shell> shell = argc == 3 ? shellNamed(argv[1]) : std::nullopt;
    if (!shell) {
        std::cerr << "usage: " << argv[0] << " bash|zsh|fish FILE\n";
        return 2;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << completionScript(app.get_name(), completionsOf(app), *shell);
    // Closing flushes the buffer, so a late write error shows in the test below; a file that could
    // not be opened fails there too.
    file.close();
    if (!file) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << '\n';
        return 2;
    }
    return 0;
}

}  // namespace completions
