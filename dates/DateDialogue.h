#pragma once

#include <iosfwd>

#include "dates/Date.h"

// The dialogue that asks for a date on the console, prompt by prompt.

// How the prompts are laid out: the fast program's each on a line of its
// own, the slow program's one after the other.
enum class ReaderLayout { Fast, Slow };

// Asks for month, day and year until they form a valid date and leaves it in
// `date`. Returns false when input ends first; the date is then incomplete.
bool readFromConsole(Date& date, ReaderLayout layout, std::istream& in, std::ostream& out);
