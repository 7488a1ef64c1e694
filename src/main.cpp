// lumora: the desktop shell. Constructs the application object and runs it.
#include <cstdio>

int main(int, char**) {
    return 0;
}
