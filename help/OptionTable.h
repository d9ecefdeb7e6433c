#pragma once

#include <CLI/CLI.hpp>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A tool's options, each defined in one place: its name, its help, what it
// takes and its typed target, which it converts its own text into; a
// default is shown from the target's value. CLI11 keeps each option's
// text, and the conversions run once it has read all of them, so that its
// own refusals (an unknown option, one needed) and --help come before a
// value refused.

namespace help {

// How an option's text becomes a T (throwing the tool's failure when it
// cannot), and how a T is shown as the default in the help (no `show`: no
// default shown).
template <class T>
struct Conversion {
    std::function<T(const std::string& text)> read;
    std::function<std::string(const T& value)> show = {};
    std::vector<std::string> words = {};  // the only texts it takes, named in its type for the shell completions
};

class OptionTable {
public:
    explicit OptionTable(CLI::App& app) : app_(app) {}
    OptionTable(const OptionTable&) = delete;
    OptionTable& operator=(const OptionTable&) = delete;

    // A flag that sets `target`.
    CLI::Option* flag(const std::string& name, const std::string& help, bool& target);

    // An option of one value, named `takes` in the help, that converts it
    // into `target` when given (the last value, when given again).
    template <class T>
    CLI::Option* value(const std::string& name, const std::string& help, const std::string& takes, T& target,
                       const Conversion<T>& conversion) {
        return text(name, help, takes, conversion.words, conversion.show ? conversion.show(target) : "",
                    [&target, read = conversion.read](const std::string& given) { target = read(given); });
    }

    // The same for a target that may hold none: given an empty value, it
    // holds none, as when not given.
    template <class T>
    CLI::Option* value(const std::string& name, const std::string& help, const std::string& takes,
                       std::optional<T>& target, const Conversion<T>& conversion) {
        return text(name, help, takes, conversion.words, "",
                    [&target, read = conversion.read](const std::string& given) {
                        target = given.empty() ? std::nullopt : std::optional<T>(read(given));
                    });
    }

    // An option given once or more, each value converted by `read` into
    // the items it lists, appended to `target` in the order given.
    template <class T>
    CLI::Option* list(const std::string& name, const std::string& help, const std::string& takes,
                      std::vector<T>& target, const std::function<std::vector<T>(const std::string&)>& read) {
        return texts(name, help, takes, [&target, read](const std::string& given) {
            const std::vector<T> items = read(given);
            target.insert(target.end(), items.begin(), items.end());
        });
    }

    // An option of one value, named `takes` in the help and shown with the
    // default `shown` ("": none), handed to `convert` when given.
    CLI::Option* text(const std::string& name, const std::string& help, const std::string& takes,
                      const std::vector<std::string>& words, const std::string& shown,
                      std::function<void(const std::string&)> convert);

    // An option given once or more, each value handed to `convert`.
    CLI::Option* texts(const std::string& name, const std::string& help, const std::string& takes,
                       std::function<void(const std::string&)> convert);

    // Converts each option given, in the order they were defined; the
    // first conversion that throws ends it there.
    void convert() const;

private:
    CLI::App& app_;
    std::deque<std::string> values_;                // each option's, where CLI11 stores it
    std::deque<std::vector<std::string>> lists_;
    std::vector<std::function<void()>> conversions_;  // in the order defined
};

}  // namespace help
