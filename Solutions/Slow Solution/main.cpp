/*
 * Starts the shared console program with the slow variant selected.
 */
#include "console/Menu.h"

int main() {
    return runProgram(slowVariant);
}
