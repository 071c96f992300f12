// The source-list pop-up without widgets: where LocateList puts it and the order of
// its rows under column clicks.
#include "info/ListPopup.h"

#include <gtest/gtest.h>

using namespace Info;

namespace {

// A map of 800 x 400 pixels; caption 200 x 20, list 200 x 100, close box 11 x 15.
PopupGeometry popupAt(int left, int top)
{
    // The close box starts at the origin, away from the caption, so its final place can only come
    // from LocateList. The list starts flush under the 20-pixel caption.
    PopupGeometry g;
    g.caption = QRect(left, top, 200, 20);
    g.close = QRect(0, 0, 11, 15);
    g.list = QRect(left, top + 20, 200, 100);
    return g;
}

// The middle lines lie at x 400 and y 200. The whole pop-up is 200 x 120, so it fits down to x 600
// and y 280.
const QSize kMap(800, 400);

ListRow row(const QString &name, const QString &ra, const QString &flux)
{
    ListRow r;
    // The column order is name, RA, Dec, frequency, flux; only the texts that the tests sort or
    // look up by vary.
    r.columns = {name, ra, QStringLiteral(" 10.00"), QString(), flux};
    return r;
}

QStringList order(const ListPopupRows &rows)
{
    QStringList out;
    for (const ListRow &r : rows.rows())
        out.append(r.name());
    return out;
}

} // namespace

TEST(LocateList, KeepsThePopupOnTheMapAndOffTheObjectsQuadrant)
{
    // The cases that test the map's edges keep the object in another quadrant than the pop-up, so
    // the quadrant rule leaves the corrected place alone. A jump changes x only: to 10 from the
    // right half, to the middle at 400 from the left half.
    const struct
    {
        const char *what;
        QPoint start;
        QPointF object;
        QPoint captionWant;
    } cases[] = {
        {"left of the map goes to 10, not 0", {-30, 100}, {700, 350}, {10, 100}},
        {"beyond the right edge comes back", {700, 100}, {100, 350}, {600, 100}},
        {"near the bottom: the list's bottom meets the map's", {50, 390}, {700, 50}, {50, 280}},
        {"never above 10", {50, -40}, {700, 350}, {50, 10}},
        {"upper right over an upper right object jumps left", {500, 50}, {700, 100}, {10, 50}},
        {"upper right over a lower right object stays", {500, 50}, {700, 300}, {500, 50}},
        {"upper left over an upper left object goes to the middle",
         {50, 50},
         {100, 100},
         {400, 50}},
        {"exactly at the middle height belongs to neither half",
         {500, 200},
         {700, 250},
         {500, 200}},
    };
    for (const auto &c : cases) {
        PopupGeometry g = popupAt(c.start.x(), c.start.y());
        LocateList(g, kMap, c.object);
        EXPECT_EQ(g.caption.topLeft(), c.captionWant) << c.what;
        EXPECT_EQ(g.list.topLeft(), c.captionWant + QPoint(0, 20)) << c.what;
        // The close box is 11 wide, so the offset of 200 - 16 leaves 5 pixels free at the
        // caption's right end: with the caption on 10 to 209, the box covers 194 to 204.
        EXPECT_EQ(g.close.topLeft(), QPoint(c.captionWant.x() + 200 - 16, c.captionWant.y()))
            << c.what;
        EXPECT_EQ(g.caption.size(), QSize(200, 20)) << c.what;
        EXPECT_EQ(g.list.size(), QSize(200, 100)) << c.what;
    }
}

TEST(ListPopupRows, FluxTextDescendingThenColumnClicks)
{
    ListPopupRows rows;
    // In entry order: a 0.01 Jy source, a 0.12 Jy pulsar, a planet, a 12.5 Jy source.
    rows.setRows(
        {row(QStringLiteral("Weak"), QStringLiteral(" 02.00"), QStringLiteral("0000.01")),
         row(QStringLiteral("J0001+1000 (p)"), QStringLiteral(" 00.10"),
             QStringLiteral("00.12000")),
         row(QStringLiteral("Mars"), QStringLiteral(" 05.00"), QString()),
         row(QStringLiteral("3C 2"), QStringLiteral(" 00.20"), QStringLiteral("0012.50"))});
    // Texts, not values: four digits before the point sort above two; empty last.
    EXPECT_EQ(order(rows), (QStringList{"3C 2", "Weak", "J0001+1000 (p)", "Mars"}));
    // Entry 1 is the first row handed in, so the selection follows the entry and not the top row,
    // which is "3C 2".
    EXPECT_EQ(rows.selectedText(), QStringLiteral("Weak")) << "the row of entry 1";

    // A click on the column already sorted by only turns the direction round.
    rows.columnClick(QStringLiteral("Flux"));
    EXPECT_FALSE(rows.descending());
    EXPECT_EQ(order(rows), (QStringList{"Mars", "J0001+1000 (p)", "Weak", "3C 2"}));
    rows.columnClick(QStringLiteral("RA"));
    EXPECT_EQ(rows.sortColumn(), 1);
    EXPECT_EQ(order(rows), (QStringList{"J0001+1000 (p)", "3C 2", "Weak", "Mars"}));
    rows.columnClick(QStringLiteral("RA"));
    EXPECT_EQ(order(rows), (QStringList{"Mars", "Weak", "3C 2", "J0001+1000 (p)"}));
    // An unknown header must leave both the column and the direction as they were.
    rows.columnClick(QStringLiteral("Nothing"));
    EXPECT_EQ(rows.sortColumn(), 1);
    EXPECT_EQ(order(rows), (QStringList{"Mars", "Weak", "3C 2", "J0001+1000 (p)"}));
    // "Weak" has moved between second and third place during the sorts, so a selection kept by
    // position would now name another row.
    EXPECT_EQ(rows.selectedText(), QStringLiteral("Weak")) << "the selection stays on its row";

    // A new listing sorts by "Flux", descending, again.
    rows.setRows({row(QStringLiteral("A"), QString(), QStringLiteral("0001.00")),
                  row(QStringLiteral("B"), QString(), QStringLiteral("0002.00"))});
    // The clicks above left "RA" as the sort column, so setRows has to reset it.
    EXPECT_EQ(rows.sortColumn(), 4);
    EXPECT_TRUE(rows.descending());
    EXPECT_EQ(order(rows), (QStringList{"B", "A"}));
}

TEST(ListPopupRows, HeaderTexts)
{
    // These numbers are the positions in ListRow::columns, so both must change together.
    EXPECT_EQ(columnOfHeader(QStringLiteral("Source Name")), 0);
    EXPECT_EQ(columnOfHeader(QStringLiteral("RA")), 1);
    EXPECT_EQ(columnOfHeader(QStringLiteral("DECL")), 2);
    EXPECT_EQ(columnOfHeader(QStringLiteral("Freq MHz")), 3);
    EXPECT_EQ(columnOfHeader(QStringLiteral("Flux")), 4);
    EXPECT_EQ(columnOfHeader(QStringLiteral("flux")), -1);
}
