// The label list of a view: look-ups by text and by slot, the editing protocol through
// the working copy, and labels kept byte for byte through a view file.
#include "LabelTestSupport.h"

#include "views/ViewFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LabelTest;

TEST(LabelList, IsLabeledComparesTrimmedUpperCaseTextsFromElementZero)
{
    QList<ObjectLabel> labels{printed(QStringLiteral("  zero "), 0, 0),
                              printed(QStringLiteral("Crab Nebula"), 5.5, 22)};
    // Element 0 takes part in the look-up too: its stored "  zero " is trimmed and upper-cased
    // before it is compared with "ZERO".
    EXPECT_TRUE(Labels::IsLabeled(labels, QStringLiteral("ZERO")));
    EXPECT_TRUE(Labels::IsLabeled(labels, QStringLiteral("  crab nebula")));
    // The whole text has to match; "Crab" is only the beginning of "Crab Nebula".
    EXPECT_FALSE(Labels::IsLabeled(labels, QStringLiteral("Crab")));
    // A never-written text holds NULs and matches no name.
    EXPECT_FALSE(Labels::IsLabeled({ObjectLabel{}}, QString()));
}

TEST(LabelList, GetLabelIndexFindsTheFirstElementWithTheSlot)
{
    QList<ObjectLabel> labels{ObjectLabel{}, printed("a", 0, 0), printed("b", 0, 0),
                              printed("c", 0, 0)};
    // Elements 2 and 3 share slot 7, so the expected index 2 shows that the search runs from the
    // front and stops at the first hit.
    labels[2].ControlSlot = 7;
    labels[3].ControlSlot = 7;
    EXPECT_EQ(Labels::GetLabelIndex(labels, 7), std::optional<int>(2));
    EXPECT_EQ(Labels::GetLabelIndex(labels, 0), std::optional<int>(0));
    EXPECT_EQ(Labels::GetLabelIndex(labels, 12), std::nullopt);
}

TEST(LabelList, EditingProtocolTakesTheWorkingCopyBackOnlyWhenNotCancelled)
{
    ViewRecord view;
    view.Labels = {ObjectLabel{}, printed("kept", 1, 2)};
    Labels::LabelEditing editing;

    // LabelCancelled is already true when the edit function starts. An edit that never clears it
    // is dropped: run returns false and the view keeps its two labels.
    EXPECT_FALSE(editing.run(view, [](Labels::LabelEditing &e) {
        EXPECT_TRUE(e.LabelCancelled);
        e.TempLabels.append(printed("added", 3, 4));
    }));
    EXPECT_EQ(view.Labels.size(), 2);

    // This run starts from a fresh copy of the view's labels. Had the dropped "added" of the first
    // run stayed in TempLabels, the view would end with four labels, not three.
    EXPECT_TRUE(editing.run(view, [](Labels::LabelEditing &e) {
        e.TempLabels.append(printed("added", 3, 4));
        e.LabelCancelled = false;
    }));
    ASSERT_EQ(view.Labels.size(), 3);
    EXPECT_EQ(Labels::fieldText(view.Labels[2].Text), QStringLiteral("added"));
    // The working copy is emptied once its labels are back in the view.
    EXPECT_TRUE(editing.TempLabels.isEmpty());

    // A result without element 0 would break the list's invariant: refused.
    EXPECT_FALSE(editing.run(view, [](Labels::LabelEditing &e) {
        e.TempLabels.clear();
        e.LabelCancelled = false;
    }));
    EXPECT_EQ(view.Labels.size(), 3);
}

TEST(LabelList, LabelsRoundTripByteForByteThroughAViewFile)
{
    ViewRecord view;
    view.RA1 = 12;
    view.RA2 = 8;
    view.Dec1 = 40;
    view.Dec2 = -40;
    ObjectLabel a = printed("Sun label", 0, 0, 4);
    // Each reserved block gets its own byte value, so a block that is zeroed, shifted or swapped
    // on the way through the file shows up.
    a.Reserved1.fill('\x11');
    a.Reserved2.fill('\x22');
    a.Reserved3.fill('\x33');
    a.NextRun = 46000.25;
    a.ControlSlot = 3;
    ObjectLabel b = printed(QString(), 10, 20, 3);
    b.ScriptFile = Labels::fixedText("LabelScripts\\clock.hls", ObjectLabel::kFileWidth);
    view.Labels = {ObjectLabel{}, a, b};

    QTemporaryDir dir;
    const QString path = dir.filePath("v.hlv");
    ASSERT_TRUE(ViewFile::write(path, view));
    ViewRecord back;
    ASSERT_TRUE(ViewFile::read(path, &back));
    ASSERT_EQ(back.Labels.size(), 3);
    EXPECT_EQ(back.Labels, view.Labels);
    // Comparing the encoded bytes as well would reveal a difference that the labels' own
    // comparison passed over.
    EXPECT_EQ(ViewFile::encode(back), ViewFile::encode(view));
    // The next two checks pin reserved bytes to fixed places in the encoded record: 128 to 143 and
    // 582 to 609.
    EXPECT_EQ(encodeObjectLabel(back.Labels[1]).mid(128, 16), QByteArray(16, '\x11'));
    EXPECT_EQ(encodeObjectLabel(back.Labels[1]).mid(582, 28), QByteArray(28, '\x33'));
}
