/*
 * Folds a typed byte to upper case and scans commandTable() for it; bytes outside A to Z get null
 * before the scan.
 */
#include "console/CommandTable.h"

char menuLetter(char typed) {
    return typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
}

const CommandRow* findCommand(char typed) {
    const char letter = menuLetter(typed);
    if (letter < 'A' || letter > 'Z') {
        return nullptr;
    }
    for (const CommandRow& row : commandTable()) {
        if (row.letter == letter) {
            return &row;
        }
    }
    return nullptr;
}
