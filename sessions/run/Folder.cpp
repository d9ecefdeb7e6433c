/*
 * Gives one program run a private directory tree that lives as long as the object. The constructor
 * makes a uniquely named root and nests the run's folder inside it; the destructor hands that root
 * to the same removal helper a failed construction uses. Removal reports no error.
 */
#include "sessions/run/Folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace sessions {
namespace {

namespace fs = std::filesystem;

// Removes `root` and all in it, giving back first whatever permission a
// program took from its own folders.
void removeAll(const fs::path& root) {
    std::error_code error;
    if (fs::remove_all(root, error) != static_cast<std::uintmax_t>(-1) && !error) {
        return;
    }
    // Each folder regains its owner permissions before it is listed, since its entries can't be
    // read or deleted without them.
    std::vector<fs::path> folders{root};
    while (!folders.empty()) {
        const fs::path folder = folders.back();
        folders.pop_back();
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            // is_directory follows links, so without the second test the walk could change
            // permissions outside `root`.
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                folders.push_back(entry.path());
            }
        }
    }
    fs::remove_all(root, error);
}

}  // namespace

RunFolder::RunFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bst-check-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the program in " + fs::path(pattern).parent_path().string() +
                                 ": " + std::strerror(errno));
    }
    root_ = pattern;
    home_ = root_ + "/run/home";
    std::error_code error;
    fs::create_directories(home_, error);
    if (error) {
        // The destructor doesn't run when a constructor throws, so the root is removed here.
        removeAll(root_);
        throw std::runtime_error("cannot make " + home_ + ": " + error.message());
    }
}

RunFolder::~RunFolder() {
    removeAll(root_);
}

}  // namespace sessions
