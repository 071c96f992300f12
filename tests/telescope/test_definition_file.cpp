// The telescope definition file: the writer's exact lines, the check-box values, and
// saving (atomic, private when it holds a password).
#include "TelescopeTestSupport.h"

#include "telescope/TelescopeDefinition.h"

#include "platform/ProgramFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Telescope;
using TelescopeTest::bytesOf;
using TelescopeTest::modeOf;

namespace {

// Checks how a set of definition fields becomes text and then a file, and how such text is taken
// apart again into keyed items. The tests fill Definition::Fields, compare the full output of
// Definition::format, save to disk to look at the file's mode and bytes, and hand raw text to
// Definition::keyItemsOf. The file tests share one Telescopes folder under the program path; it is
// created on every call for it, so a path built from it has its parent folder before the save
// runs.
QString folder()
{
    const QString f = Platform::programPath(QStringLiteral("Telescopes"));
    QDir().mkpath(f);
    return f;
}

} // namespace

TEST(DefinitionFile, TheWriterPutsTheKeysInTheirOrderWithStrTextNumbers)
{
    // Fields not assigned here must come out with their defaults, such as AZERR = 1, PORT = 5566
    // and an empty NSBW, so a changed default breaks this test too.
    Definition::Fields f;
    f.ALLOWAZFLIP = true;
    f.EWBW = QStringLiteral("7.5");
    f.MOTORSEQUENCE = 1;
    f.LATITUDE = -33.5;
    f.LONGITUDE = 350;
    f.DEVICEINI = QStringLiteral("PORT=COM1|SETTINGS=9600_N_8_1|");
    f.DRIVER = QStringLiteral("Serial_Axis_Driver");
    f.ISDDE = 1;
    f.PW = QStringLiteral("secret");
    f.ISREMOTE = 2;
    // The whole text is compared, so key order, spacing and CR LF all count. Numbers such as
    // LONGITUDE keep a column for the sign: 350 gives two blanks after the equals sign, while
    // -33.5 fills that column with its minus. Text fields such as EWBW get one blank.
    const QString want = QStringLiteral("ALLOWAZFLIP = True\r\n"
                                        "AZERR = 1\r\n"
                                        "ELERR = 1\r\n"
                                        "ELMIN = 0\r\n"
                                        "EWBW = 7.5\r\n"
                                        "NSBW = \r\n"
                                        "ELRANGE = 90\r\n"
                                        "AZMIN = 0\r\n"
                                        "AZRANGE = 360\r\n"
                                        "MOTORSEQUENCE =  1\r\n"
                                        "AZTIMEOUT = 1\r\n"
                                        "ELTIMEOUT = 1\r\n"
                                        "LATITUDE = -33.5\r\n"
                                        "LONGITUDE =  350\r\n"
                                        "PARKAZ = 180\r\n"
                                        "PARKEL = 90\r\n"
                                        "DEVICEINI = PORT=COM1|SETTINGS=9600_N_8_1|\r\n"
                                        "DELAY = 0\r\n"
                                        "DRIVER = Serial_Axis_Driver\r\n"
                                        "ISDDE =  1\r\n"
                                        "IP = 127.0.0.1\r\n"
                                        "PORT = 5566\r\n"
                                        "PW = secret\r\n"
                                        "SHUTDOWN =  0\r\n"
                                        "ISREMOTE =  2\r\n"
                                        "MOVEUSINGRADEC =  0\r\n"
                                        "CANTRACK =  0\r\n");
    EXPECT_EQ(Definition::format(f).toStdString(), want.toStdString());
}

TEST(DefinitionFile, CheckBoxValuesAreTheRoundedMagnitude)
{
    struct Case
    {
        const char *value;
        std::optional<int> want;
    };
    // Halves go to the even neighbour, so both 1.5 and 2.5 give 2. The limit applies after
    // rounding: 2.6 becomes 3, which is no check-box state and gives an empty optional. Text that
    // is no number counts as 0.
    const Case cases[] = {
        {"0", 0},   {"1", 1}, {"-1", 1},  {"2", 2},  {"-2", 2},  {"1.5", 2},  {"2.5", 2},
        {"0.4", 0}, {"", 0},  {"abc", 0}, {"3", {}}, {"-3", {}}, {"2.6", {}}, {"99999", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Definition::checkBoxState(QString::fromUtf8(c.value)), c.want) << c.value;
}

TEST(DefinitionFile, SavedFileIsPrivateWhenItHoldsAPassword)
{
    const QString path = folder() + QStringLiteral("/Dish.TDF");
    Definition::Fields f;
    QString error;
    ASSERT_TRUE(Definition::save(path, f, &error)) << error.toStdString();
    const int openMode = modeOf(path);
    EXPECT_NE(openMode, -1);

    f.PW = QStringLiteral("s3cret");
    // This save replaces the file written above without a password, so the mode has to end as 0600
    // whatever it was before.
    ASSERT_TRUE(Definition::save(path, f, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_TRUE(bytesOf(path).contains("PW = s3cret\r\n"));

    // A save that cannot be made says why.
    EXPECT_FALSE(Definition::save(folder() + QStringLiteral("/no/such/folder/X.TDF"), f, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DefinitionFile, ItemsOfAFileHoldOnlyKeyedItemsAndAnEmptyFileIsAnError)
{
    QList<KeyItem> items;
    QString error;
    // The comma ends an item, so "ewbw = 1,5" yields "ewbw = 1" and a bare "5". The bare one has
    // no equals sign and is dropped, which leaves two items and the value 1.
    ASSERT_TRUE(
        Definition::keyItemsOf(QStringLiteral("ewbw = 1,5\r\nIP=host\r\n"), &items, &error));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].key, QStringLiteral("EWBW"));
    EXPECT_EQ(items[0].value, QStringLiteral("1"));
    EXPECT_EQ(items[1].value, QStringLiteral("host"));

    EXPECT_FALSE(Definition::keyItemsOf(QString(), &items, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(
        Definition::readKeyItems(folder() + QStringLiteral("/Missing.TDF"), &items, &error));
}
