// Commits one fault on purpose, chosen by its argument, so that the test
// suite can check what status each sanitizer ends a process with.

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

void* volatile kept;

}  // namespace

int main(int argc, char** argv) {
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "overflow") == 0) {  // UBSan: signed overflow
        int x = INT_MAX - 1 + argc;
        return ++x;
    }
    if (std::strcmp(fault, "out-of-bounds") == 0) {  // AddressSanitizer
        int* p = new int[2]{};
        const int past = p[argc];  // one past the end
        delete[] p;
        return past;
    }
    if (std::strcmp(fault, "leak") == 0) {  // LeakSanitizer
        kept = std::malloc(16);
        kept = nullptr;
    }
    return 1;
}
