#pragma once

#include <optional>
#include <string>
#include <vector>

// Running a program inside Debian's bubblewrap: no network, no other
// process in sight, a fresh /dev without the terminal, and the file system
// read-only but for the program's own folder.

namespace sessions {

// bubblewrap's path when it is installed and can make a sandbox here;
// otherwise nothing, and `why` says what is missing.
std::optional<std::string> usableBubblewrap(std::string& why);

// The command line that runs `words` in the sandbox, in `folder`.
std::vector<std::string> isolated(const std::string& bubblewrap, const std::string& folder,
                                  const std::vector<std::string>& words);

// A program's path as a shell finds it: a word without a slash is looked
// up on PATH; nothing when no executable file is found.
std::optional<std::string> executablePath(const std::string& word);

}  // namespace sessions
