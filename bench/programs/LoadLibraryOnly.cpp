// The baseline of the start-up benchmark: a program that is linked to
// liblumora, so that the loader maps it and runs its initialisers, and then
// ends without calling into it.

#include "platform/mfc/WinApp.h"

int main() {
    // Taking an address keeps the library a real dependency of the program.
    CWinApp* (*volatile probe)() = &AfxGetApp;
    return probe != nullptr ? 0 : 1;
}
