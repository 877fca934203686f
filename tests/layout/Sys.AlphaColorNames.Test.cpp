// Colour text of fill and stroke colours.
#include "LayoutTestPrint.h"
#include "Sys.AlphaColorNames.h"
#include "Sys.Errors.h"

#include <QColor>
#include <QStringList>
#include <gtest/gtest.h>

TEST(AlphaColorNames, WritesKeywordsNullOrHex)
{
    const struct
    {
        // Laid out as 0xAARRGGBB.
        quint32 Color;
        const char* Text;
    } cases[] = {
        {0x00000000, "Null"},
        {0xFFFFFFFF, "White"},
        {0xFFC0C0C0, "Silver"},
        {0xFF000000, "Black"},
        {0xFFFAFAD2, "Lightgoldenrodyellow"},
        // Shared values: the alphabetically first keyword.
        {0xFF00FFFF, "Aqua"},
        {0xFFFF00FF, "Fuchsia"},
        {0xFF808080, "Gray"},
        {0xFFA9A9A9, "Darkgray"},
        {0xFF778899, "Lightslategray"},
        // Not a keyword, or not opaque.
        {0xFF404040, "#FF404040"},
        {0x80FF0000, "#80FF0000"},
        {0x00FFFFFF, "#00FFFFFF"},
        {0x0000000A, "#0000000A"},
    };
    // Each case must convert both ways, so the text written is also the text that reads back to
    // the value.
    for (const auto& c : cases) {
        EXPECT_EQ(AlphaColorToString(c.Color), QString::fromLatin1(c.Text));
        EXPECT_EQ(StringToAlphaColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
    }
}

TEST(AlphaColorNames, ReadsEveryKeywordInAnyCaseAndTheIntegerForms)
{
    // Qt's keyword list without "transparent", which StringToAlphaColor rejects below.
    QStringList keywords = QColor::colorNames();
    keywords.removeAll(QStringLiteral("transparent"));
    ASSERT_EQ(keywords.size(), 147);
    for (const QString& name : keywords) {
        const quint32 value = QColor(name).rgba();
        EXPECT_EQ(StringToAlphaColor(name.toUpper()), value) << name.toStdString();
        // Colours sharing a value, such as aqua and cyan, must read back from the one keyword
        // written for them.
        EXPECT_EQ(StringToAlphaColor(AlphaColorToString(value)), value) << name.toStdString();
    }
    EXPECT_EQ(StringToAlphaColor(QStringLiteral("cyan")), 0xFF00FFFFu);
    EXPECT_EQ(StringToAlphaColor(QStringLiteral("GREY")), 0xFF808080u);
    EXPECT_EQ(StringToAlphaColor(QStringLiteral("NULL")), 0u);
    EXPECT_EQ(StringToAlphaColor(QString()), 0u);
    // Accepted integer forms are hex after #, x or $ in either case, and plain decimal.
    EXPECT_EQ(StringToAlphaColor(QStringLiteral("#ff102030")), 0xFF102030u);
    EXPECT_EQ(StringToAlphaColor(QStringLiteral("x80FF0000")), 0x80FF0000u);
    EXPECT_EQ(StringToAlphaColor(QStringLiteral("$FF000000")), 0xFF000000u);
    EXPECT_EQ(StringToAlphaColor(QStringLiteral("4278190080")), 0xFF000000u);
    // A trailing space, an invalid hex digit, nine digits, function syntax and a lone sign all
    // throw EConvertError.
    for (const char* bad : {"Transparent", "#GG000000", "#1FFFFFFFF", "rgb(1,2,3)", "Red ", "-"})
        EXPECT_THROW(StringToAlphaColor(QString::fromLatin1(bad)), EConvertError) << bad;
}
