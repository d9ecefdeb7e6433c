// Takes memory without bound, touching every page, as a program that leaks does.
#include <cstdlib>
#include <cstring>

int main() {
    for (;;) {
        void* block = std::malloc(1 << 20);
        if (block == nullptr) {
            std::abort();
        }
        std::memset(block, 'x', 1 << 20);
    }
}
