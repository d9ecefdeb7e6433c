#include "help/OptionTable.h"

#include <utility>

namespace help {

namespace {

// Accepts any text, and names the words an option takes in its type, as
// CLI::IsMember does, for the shell completions; the option's conversion
// checks the text, with a message that says more than a validator's.
CLI::Validator takesOneOf(const std::vector<std::string>& words) {
    std::string names;
    for (const std::string& word : words) {
        names += (names.empty() ? "{" : ",") + word;
    }
    return CLI::Validator([](const std::string&) { return std::string(); }, names + "}", "words");
}

}  // namespace

CLI::Option* OptionTable::flag(const std::string& name, const std::string& help, bool& target) {
    return app_.add_flag(name, target, help);
}

CLI::Option* OptionTable::text(const std::string& name, const std::string& help, const std::string& takes,
                               const std::vector<std::string>& words, const std::string& shown,
                               std::function<void(const std::string&)> convert) {
    std::string& value = values_.emplace_back();
    CLI::Option* option = app_.add_option(name, value, help)->type_name(takes);
    if (!shown.empty()) {
        option->default_str(shown);
    }
    if (!words.empty()) {
        option->check(takesOneOf(words));
    }
    // A repeated option takes its last value, as with most programs.
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    conversions_.push_back([option, &value, convert = std::move(convert)] {
        if (option->count() > 0) {
            convert(value);
        }
    });
    return option;
}

CLI::Option* OptionTable::texts(const std::string& name, const std::string& help, const std::string& takes,
                                std::function<void(const std::string&)> convert) {
    std::vector<std::string>& given = lists_.emplace_back();
    CLI::Option* option = app_.add_option(name, given, help)->type_name(takes);
    conversions_.push_back([&given, convert = std::move(convert)] {
        for (const std::string& value : given) {
            convert(value);
        }
    });
    return option;
}

void OptionTable::convert() const {
    for (const std::function<void()>& conversion : conversions_) {
        conversion();
    }
}

}  // namespace help
