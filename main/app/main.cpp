#include <cstdio>

int main()
{
    std::puts("Horizel1: the main window is not built yet; this release has the core libraries only.");
    return 0;
}
