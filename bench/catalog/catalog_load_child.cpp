// One load of a source catalogue in a fresh process, for the catalogue-size benchmark:
//   catalog_load_child records FILE   loads it as the main window does
//   catalog_load_child flat FILE      reads it into flat 584-byte structs (the anchor)
// and prints the records held and the heap bytes they cost, per record.
#include "catalog/SourceCatalog.h"

#include "platform/Prompter.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>

#include <malloc.h>

namespace {

// A record as the file lays it out, read by plain copies.
struct FlatRecord
{
    double ra;
    double dec;
    double epoch;
    double freq[10];
    double flux[10];
    char comment[400];
};
static_assert(sizeof(FlatRecord) == 584);

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The records read straight into one block of memory that is not filled first.
long long loadFlat(const char *path, std::unique_ptr<FlatRecord[]> &records)
{
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    const size_t count = static_cast<size_t>(size) / sizeof(FlatRecord);
    records.reset(new FlatRecord[count]);
    const size_t got = std::fread(records.get(), sizeof(FlatRecord), count, f);
    std::fclose(f);
    return got == count ? static_cast<long long>(count) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const size_t before = heapInUse();
    long long count = -1;
    std::unique_ptr<FlatRecord[]> flat;
    Platform::ScriptedPrompter prompts;
    Catalog::SourceCatalog catalogue;
    if (std::strcmp(argv[1], "flat") == 0) {
        count = loadFlat(argv[2], flat);
    } else if (std::strcmp(argv[1], "records") == 0) {
        if (catalogue.LoadSources(QString::fromLocal8Bit(argv[2])))
            count = catalogue.Sources.size();
    } else {
        return 2;
    }
    if (count <= 0)
        return 1;
    const double perRecord = double(heapInUse() - before) / double(count);
    std::printf("%lld %.1f\n", count, perRecord);
    return 0;
}
