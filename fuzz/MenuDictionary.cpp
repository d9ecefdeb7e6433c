/*
 * Writes the letters as quoted lines in two passes over the table, lower case first, then as
 * stored.
 */
#include "MenuDictionary.h"

#include <ostream>

#include "console/CommandTable.h"

void writeMenuDictionary(std::ostream& out) {
    out << "# The menu's letters, from the programs' table of commands.\n";
    for (const bool lower : {true, false}) {
        for (const CommandRow& row : commandTable()) {
            out << '"' << (lower ? row.lowerLetter() : row.letter) << "\"\n";
        }
    }
}
