// The one tokenizer of key=value files: items, not lines.
#include "telescope/DefinitionItems.h"

#include <gtest/gtest.h>

using Telescope::splitItem;
using Telescope::splitItems;

// Pins down how key=value text is cut up: splitItems breaks a whole text into items at commas and
// line ends, and splitItem breaks one item into key and value.
TEST(DefinitionItems, ItemsEndAtCommasAndLineEnds)
{
    struct Case
    {
        const char *text;
        QStringList want;
    };
    // A final line end adds no item, but a final comma adds an empty one. A quote protects commas
    // only when it opens the item; text after the closing quote is dropped up to the next
    // separator.
    const Case cases[] = {
        {"", {}},
        {"A = 1\r\nB = 2\r\n", {"A = 1", "B = 2"}},
        {"A = 1\nB = 2", {"A = 1", "B = 2"}},
        {"A = 1\rB = 2\r", {"A = 1", "B = 2"}},
        {"EWBW = 1,5\r\n", {"EWBW = 1", "5"}},
        {"   PW = x  \r\n", {"PW = x  "}},
        {"A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"A,\r\nB", {"A", "", "B"}},
        {"A,", {"A", ""}},
        {"\"DRIVER = a,b\"\r\nX", {"DRIVER = a,b", "X"}},
        {"\"NAME = Dish\" ignored, next\r\n", {"NAME = Dish", "next"}},
        {"  \"quoted\"", {"quoted"}},
        {"\"unclosed, to the line end\r\nNEXT", {"unclosed, to the line end", "NEXT"}},
        {"KEY = \"quoted late\"", {"KEY = \"quoted late\""}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(splitItems(QString::fromUtf8(c.text)), c.want) << "text [" << c.text << "]";
    }
}

TEST(DefinitionItems, KeysAreUpperCaseAndValuesKeepTheirCase)
{
    // Only the first equals sign divides, so the second stays in the value; outer blanks go.
    const auto k = splitItem(QStringLiteral(" motorSequence = Two = 2 "));
    EXPECT_TRUE(k.hasValue);
    EXPECT_EQ(k.key, QStringLiteral("MOTORSEQUENCE"));
    EXPECT_EQ(k.value, QStringLiteral("Two = 2"));

    // Without an equals sign the whole item becomes the key.
    const auto e = splitItem(QStringLiteral("endtask"));
    EXPECT_FALSE(e.hasValue);
    EXPECT_EQ(e.key, QStringLiteral("ENDTASK"));
    EXPECT_EQ(e.value, QString());
}
