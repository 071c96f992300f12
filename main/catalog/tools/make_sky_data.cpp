// make_sky_data SOURCES_DIR OUT_DIR
// Writes the default Stars and Catalog files from the public tables. Any message the
// program's readers or converters would show to a user fails the build instead.
#include "tools/SkyDataBuilder.h"

#include "platform/Prompter.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Stands in for the user: it answers at once, so a run without a screen can't wait for a dialog.
// File, folder, input, colour and font requests get an empty answer and aren't counted; only
// messages are.
class FailingPrompter : public Platform::Prompter
{
public:
    // Read by main after the build; anything above 0 makes the run fail even when the report
    // itself is ok.
    int shown = 0;
    Platform::MsgResult message(const QString &text, Platform::MsgButtons, Platform::MsgIcon,
                                const QString &) override
    {
        ++shown;
        std::fprintf(stderr, "make_sky_data: %s\n", qPrintable(text));
        return Platform::MsgResult::Ok;
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return {};
    }
    QString folderName(const QString &, const QString &) override { return {}; }
    std::optional<QColor> color(const QColor &, const QString &) override { return std::nullopt; }
    std::optional<QFont> font(const QFont &, const QString &) override { return std::nullopt; }
};

} // namespace

// Exit codes: 2 for a wrong argument count, 1 for a failed build, 0 for success. The count of 3
// includes the program name.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_sky_data SOURCES_DIR OUT_DIR\n");
        return 2;
    }
    FailingPrompter prompter;
    // Installed before the build so that its messages are caught, and taken out again afterwards
    // because `prompter` is a local object.
    Platform::setPrompter(&prompter);
    const SkyData::Report r = SkyData::build(args[1], args[2]);
    Platform::setPrompter(nullptr);
    for (const QString &e : r.errors)
        std::fprintf(stderr, "make_sky_data: %s\n", qPrintable(e));
    if (!r.ok || prompter.shown > 0)
        return 1;
    std::printf("make_sky_data: %d stars, %d bright-star positions, %d figure lines (%d "
                "segments), %d radio sources, %d pulsars\n",
                r.stars, r.brightStars, r.figureLines, r.segments, r.sources, r.pulsars);
    return 0;
}
