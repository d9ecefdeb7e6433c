#pragma once

#include <stdexcept>

namespace sessions {

// A session table that cannot be read: the file and line, and what is
// wrong there.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sessions
