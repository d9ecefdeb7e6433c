// Writes the menu's keys into the page, in place of its marker line, and the
// number of E's trees where the page shows it, at build time: fill-keys
// INDEX_HTML. The page's keys and figures are then the programs' own
// (console/CommandTable.h, console/Summary.h), never a copy kept beside them.
#include <fstream>
#include <iostream>
#include <iterator>

#include "web/program/MenuKeys.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fill-keys INDEX_HTML\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto filled = web::withMenuKeys(page, "<!-- menu keys");
    if (!in || !filled) {
        std::cerr << "fill-keys: " << argv[1] << " holds no line <!-- menu keys ... -->\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << web::withExperimentTrees(*filled);
    return out.flush() ? 0 : 1;
}
