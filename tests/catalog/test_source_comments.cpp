// The readers of the conventions inside a source comment.
#include "catalog/SourceComments.h"

#include <gtest/gtest.h>

namespace {
const QString CRLF = QStringLiteral("\r\n");
// Pads to the width of the record's comment field. leftJustified cuts nothing here, so a text
// longer than 400 characters would come back at its own length.
QString padded(const QString &s)
{
    return s.leftJustified(400, u' ');
}
} // namespace

TEST(GetSrcNames, FollowsTheNameEntryRules)
{
    struct Case
    {
        const char *what;
        QString comment;
        QStringList names;
    };
    // A name runs to its CR LF and loses its outer blanks: "Name =  PKS 1226+02 " gives "PKS
    // 1226+02". Without a CR LF there is no end to find, so "Name = Cas A" padded to 400 yields no
    // name. A text without a usable entry gives a list of one empty string, not an empty list.
    const Case cases[] = {
        {"two entries then blanks",
         padded("Name = 3C 273" + CRLF + "Name =  PKS 1226+02 " + CRLF),
         {QStringLiteral("3C 273"), QStringLiteral("PKS 1226+02")}},
        {"unterminated single entry", padded(QStringLiteral("Name = Cas A")), {QString()}},
        {"an empty entry stops the search",
         "Name = A" + CRLF + "Name =" + CRLF + "Name = C" + CRLF,
         {QStringLiteral("A")}},
        {"an entry with only a blank stops too",
         "Name = A" + CRLF + "Name = " + CRLF + "Name = C" + CRLF,
         {QStringLiteral("A")}},
        {"ditto", "Name =   DITTO" + CRLF, {QStringLiteral("DITTO")}},
        {"lower case is no entry", "name = lower" + CRLF, {QString()}},
        {"found inside a longer word", "SurName = Smith" + CRLF, {QStringLiteral("Smith")}},
        {"other lines between names",
         "Name = Vir A" + CRLF + "FLUX UNITS = mJy" + CRLF + "Name = M87" + CRLF,
         {QStringLiteral("Vir A"), QStringLiteral("M87")}},
        {"no name at all", padded(QStringLiteral("free text")), {QString()}},
        {"empty comment", QString(), {QString()}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormMain::GetSrcNames(c.comment), c.names) << c.what;
}

TEST(GetSrcNames, HoldsAtMost101Names)
{
    QString many;
    // Every entry is well formed and 150 are more than the list takes, so only the cap can end the
    // search.
    for (int i = 0; i < 150; ++i)
        many += QStringLiteral("Name = n%1").arg(i) + CRLF;
    EXPECT_EQ(FormMain::GetSrcNames(many).size(), 101);
}

TEST(SpecIndexFromComment, ReadsTheNumberUpToTheNextBlank)
{
    struct Case
    {
        QString comment;
        double want;
    };
    // In the last case the first blank after the value is the one behind "Ref", so the piece cut
    // out is "0.7", CR LF and "Ref". The number is read from its start and the rest does not spoil
    // it.
    const Case cases[] = {
        {padded("Name = X" + CRLF + "Spectral Index = 0.75 " + CRLF), 0.75},
        {QStringLiteral("Spectral Index = -1.2e-1 rest"), -0.12},
        {QStringLiteral("Spectral Index = "), 0.0},
        {QStringLiteral("Spectral Index = 0.8"), 0.0},
        // The value's first character is taken whatever it is, so the sign blank of a
        // positive number written as blank-signed text does not end the value.
        {QStringLiteral("Spectral Index =  0.8 "), 0.8},
        {QStringLiteral("Spectral Index =  .7 ") + CRLF, 0.7},
        {QStringLiteral("Spectral Index = -.7 ") + CRLF, -0.7},
        // No blank follows the value's first character: 0.
        {QStringLiteral("Spectral Index =  ") + CRLF, 0.0},
        {QStringLiteral("Spectral Index =  0.8"), 0.0},
        {QStringLiteral("spectral index = 0.8 "), 0.0},
        {padded(QStringLiteral("no index")), 0.0},
        {QStringLiteral("Spectral Index = 0.7") + CRLF + QStringLiteral("Ref : K81 "), 0.7},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(FormMain::SpecIndexFromComment(c.comment), c.want)
            << qPrintable(c.comment);
}

TEST(CMTnoNames, RemovesEveryNameEntry)
{
    // The Name lines go together with their CR LF, and so do the blanks that pad the text to 400,
    // but the CR LF of a kept line stays.
    EXPECT_EQ(
        FormMain::CMTnoNames(padded("Name = A" + CRLF + "Ref : K81" + CRLF + "Name = B" + CRLF)),
        QStringLiteral("Ref : K81") + CRLF);
    // Repeated identical entries all go at once.
    EXPECT_EQ(FormMain::CMTnoNames("Name = A" + CRLF + "x" + CRLF + "Name = A" + CRLF),
              QStringLiteral("x") + CRLF);
    // A last entry without CR LF is removed to the end of the text.
    EXPECT_EQ(FormMain::CMTnoNames("keep" + CRLF + QStringLiteral("Name = tail")),
              QStringLiteral("keep") + CRLF);
    // Blanks before the first word are trimmed as well as the padding after the last.
    EXPECT_EQ(FormMain::CMTnoNames(padded(QStringLiteral("  only text"))),
              QStringLiteral("only text"));
}
