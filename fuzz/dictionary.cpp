// Writes the menu fuzzers' dictionary at build time: the menu's letters
// from the programs' table, then the figures of FIGURES.
//   menu-dictionary OUT FIGURES
#include <fstream>
#include <iostream>

#include "MenuDictionary.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: menu-dictionary OUT FIGURES\n";
        return 2;
    }
    std::ifstream figures(argv[2], std::ios::binary);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    writeMenuDictionary(out);
    out << figures.rdbuf();
    return figures && out.flush() ? 0 : 1;
}
