// Stands in for the Updater program: writes each argument it was given on a line of its
// own into the file named by HORIZEL_STANDIN_OUT, then ends.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *out = std::getenv("HORIZEL_STANDIN_OUT");
    if (!out)
        return 2;
    // Written beside the target and renamed, so the test never sees half a file.
    const std::string partial = std::string(out) + ".part";
    std::FILE *f = std::fopen(partial.c_str(), "wb");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(partial.c_str(), out) == 0 ? 0 : 4;
}
