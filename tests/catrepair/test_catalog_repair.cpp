// Catalogue repair: the split into the _Repaired and _Err files, through the window with
// scripted answers, and the derived output names.
#include "catalog/repair/CatalogRepair.h"
#include "catalog/repair/FormRepair.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::ScriptedPrompter;

namespace {

// An unopenable file yields a marker instead of empty bytes, so a check that an output exists but
// is empty cannot pass when the output was never created.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// WriteOnly truncates, so a path can be rewritten for each case. A failed ASSERT_TRUE returns from
// this helper alone; the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Drives the form as a user would. The prompter is declared before the form, so it is constructed
// first and destroyed last.
struct Window
{
    ScriptedPrompter prompts;
    FormRepair form;

    void browse(const QString &path)
    {
        // The answer has to be queued before the click, since the click is what asks for the path.
        prompts.answer(path);
        form.cmdBrowse_Click();
    }
    void repair(int delimiter, const QString &length)
    {
        // A negative delimiter leaves the list as it is, so it means "none chosen" only while no
        // row has been selected earlier.
        if (delimiter >= 0)
            form.List1->setCurrentRow(delimiter);
        form.txtRecLen->setText(length);
        form.cmdRepair_Click();
    }
};

} // namespace

TEST(CatalogRepair, GoodAndShortRecordsThroughTheWindow)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("radio.txt"));
    const QByteArray good(80, 'g');
    const QByteArray shortOne(79, 's');
    writeFile(in, good + "\r\n" + good + "\r\n" + shortOne + "\r\n" + good + "\r\n");
    // Stored before the window is used, because the Browse prompt is expected to carry this folder
    // as its title.
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                          QStringLiteral("ImportCatalogDir"), dir.path());

    Window w;
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Repair Raw Radio Source Catalog "));
    EXPECT_EQ(w.form.List1->count(), 4);
    EXPECT_TRUE(w.form.List1->selectedItems().isEmpty());
    w.browse(in);
    EXPECT_EQ(w.prompts.asked[0].title, dir.path());
    EXPECT_EQ(w.form.txtInFile->text(), in);
    w.repair(0, QStringLiteral("80"));
    EXPECT_TRUE(w.prompts.messages().isEmpty());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("radio_Repaired.txt"))),
              good + "\r\n" + good + "\r\n" + good + "\r\n");
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("radio_Err.txt"))), shortOne + "\r\n");
    EXPECT_EQ(w.form.LBLS->text(), QStringLiteral("Done Good: 3  Bad:  1"));
    // Three records of 80 + 2 bytes and one of 79 + 2 make 327, which is 4 * 82 - 1.
    EXPECT_EQ(readAll(in).size(), 4 * 82 - 1); // the input is untouched
}

TEST(CatalogRepair, RecordsAsCut)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("c.txt"));
    const QString ok = dir.filePath(QStringLiteral("ok"));
    const QString err = dir.filePath(QStringLiteral("err"));
    // `good` and `bad` are the expected contents of the two output files; `shown` is the text
    // built from the callback for each rejected record.
    struct Case
    {
        const char *what;
        QByteArray text, delimiter;
        int length;
        QByteArray good, bad;
        QStringList shown;
    };
    // A record is good only when its length matches exactly, and both outputs end records with CR
    // LF whatever delimiter cut the input. Cutting "abc\r\nabc\r\n" at CR gives "abc", "\nabc" and
    // "\n", of lengths 3, 4 and 1, so the last two are bad. An unterminated last record still
    // counts, but empty input yields no record.
    const std::vector<Case> cases = {
        {"last record without delimiter, empty record between two", "abc\r\n\r\nabc",
         "\r\n", 3, "abc\r\nabc\r\n", "\r\n", {QStringLiteral("Err:  1  ")}},
        {"LF alone", "abc\nab\n", "\n", 3, "abc\r\n", "ab\r\n", {QStringLiteral("Err:  1  ab")}},
        {"CR on CR LF text: later records start with LF", "abc\r\nabc\r\n", "\r", 3, "abc\r\n",
         "\nabc\r\n\n\r\n", {QStringLiteral("Err:  1  \nabc"), QStringLiteral("Err:  2  \n")}},
        {"LF CR", "abc\n\rxy\n\r", "\n\r", 2, "xy\r\n", "abc\r\n", {QStringLiteral("Err:  1  abc")}},
        {"empty input", "", "\r\n", 80, "", "", {}},
    };
    for (const Case &c : cases) {
        writeFile(in, c.text);
        QStringList shown;
        // Every case reuses the same two output paths, so a run has to replace what the previous
        // one wrote, down to empty files for the last case.
        const Catalog::RepairResult r = Catalog::repairCatalog(
            in, ok, err, c.delimiter, c.length, [&](bool good, int bad, const QByteArray &rec) {
                if (!good)
                    shown << QStringLiteral("Err: ") + (bad >= 0 ? u' ' : u'-') +
                                 QString::number(bad) + QStringLiteral("  ") +
                                 QString::fromLatin1(rec);
            });
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(readAll(ok), c.good) << c.what;
        EXPECT_EQ(readAll(err), c.bad) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST(CatalogRepair, MissingChoicesAndLengths)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("r.txt"));
    // Lengths 80, 81 and 82 make the good record reveal which length was really applied.
    writeFile(in, QByteArray(80, 'a') + "\r\n" + QByteArray(81, 'b') + "\r\n" +
                      QByteArray(82, 'c') + "\r\n");
    Window w;
    // File, delimiter and length are checked in that order: here both file and delimiter are
    // missing, yet just the file is reported.
    w.repair(-1, QStringLiteral("80"));
    w.browse(in);
    w.repair(-1, QStringLiteral("80"));
    w.repair(0, QString());
    w.repair(0, QStringLiteral("0"));
    w.repair(0, QStringLiteral("abc"));
    EXPECT_EQ(w.prompts.messages(),
              (QStringList{QStringLiteral("No catalog selected."),
                           QStringLiteral("Record delimiter not selected."),
                           QStringLiteral("Please specify record length."),
                           QStringLiteral("Please specify record length."),
                           QStringLiteral("Please specify record length.")}));
    // A refused run must stop before it creates any output.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("r_Repaired.txt"))));

    // 80.5 is taken as 80 and 81.5 as 82 (halves to even).
    w.repair(0, QStringLiteral("80.5"));
    EXPECT_EQ(w.form.LBLS->text(), QStringLiteral("Done Good: 1  Bad:  2"));
    // The counts alone would be the same for a length of 81; the record of 'a's proves that 80 was
    // used.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("r_Repaired.txt"))),
              QByteArray(80, 'a') + "\r\n");
    w.repair(0, QStringLiteral("81.5"));
    // Truncating 81.5 would have picked the 81 'b's instead. The 'a' record of the previous run
    // must also be gone.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("r_Repaired.txt"))),
              QByteArray(82, 'c') + "\r\n");

    // An empty file reports zero and zero.
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    writeFile(empty, {});
    w.browse(empty);
    w.repair(0, QStringLiteral("80"));
    EXPECT_EQ(w.form.LBLS->text(), QStringLiteral("Done Good: 0  Bad:  0"));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("empty_Repaired.txt"))), QByteArray());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("empty_Err.txt"))), QByteArray());

    // Typing a path does not select it; a missing file is reported by Browse and Repair.
    w.form.txtInFile->setText(QStringLiteral("/elsewhere.txt"));
    EXPECT_EQ(w.form.selectedPath(), empty);
    // Forgets the earlier prompts, so that the count below covers just the next two actions.
    w.prompts.asked.clear();
    w.browse(dir.filePath(QStringLiteral("gone.txt")));
    // Repair fails too, although the empty file selected before was repaired without trouble, so
    // the missing path has replaced it as the selection.
    w.repair(0, QStringLiteral("80"));
    ASSERT_EQ(w.prompts.messages().size(), 2);
    EXPECT_TRUE(w.prompts.messages()[0].startsWith(QStringLiteral("Error :")));
    EXPECT_TRUE(w.prompts.messages()[1].startsWith(QStringLiteral("Error :")));
}

TEST(CatalogRepair, OutputNamesNeverUseAFolderDotNorTheInput)
{
    struct Case
    {
        const char *in, *out;
    };
    // The suffix goes before the first dot of the file name, not the last, so "radio.v2.txt"
    // becomes "radio_Repaired.v2.txt". Both slash and backslash end the folder part, and a name
    // without a dot gets the suffix at its end.
    for (const Case &c : {Case{"/cats/radio.txt", "/cats/radio_Repaired.txt"},
                          Case{"/my.cats/radio", "/my.cats/radio_Repaired"},
                          Case{"/my.cats/radio.v2.txt", "/my.cats/radio_Repaired.v2.txt"},
                          Case{"C:\\a.b\\radio.txt", "C:\\a.b\\radio_Repaired.txt"},
                          Case{"radio", "radio_Repaired"}})
        EXPECT_EQ(Catalog::derivedPath(QString::fromLatin1(c.in), QStringLiteral("_Repaired")),
                  QString::fromLatin1(c.out))
            << c.in;

    // An output that is the input through a link is refused and the input survives.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("cat.txt"));
    writeFile(in, "abc\r\nabcd\r\n");
    const QString link = dir.filePath(QStringLiteral("cat_Repaired.txt"));
    // The link sits at the output's path, so the two names differ while the file behind them is
    // the same; comparing path strings would not notice.
    ASSERT_TRUE(QFile::link(in, link));
    const Catalog::RepairResult r = Catalog::repairCatalog(
        in, link, dir.filePath(QStringLiteral("cat_Err.txt")), "\r\n", 3);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Opening the link for writing would have truncated the catalogue, so the contents are checked
    // as well as the refusal.
    EXPECT_EQ(readAll(in), QByteArray("abc\r\nabcd\r\n"));
}
