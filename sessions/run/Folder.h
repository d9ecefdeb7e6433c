#pragma once

#include <string>

// A fresh empty folder for one run of a program, its working folder, HOME
// and TMPDIR: two levels inside a private folder of bst-check's own
// (bst-check-XXXXXX/run/home, under TMPDIR or /tmp), so that what the
// program writes beside or above it goes too when the run's folder is
// removed, whatever it left in it.

namespace sessions {

class RunFolder {
public:
    // Throws std::runtime_error when it cannot be made.
    RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder();

    const std::string& path() const { return home_; }

private:
    std::string root_, home_;
};

}  // namespace sessions
