/*
 * Tests TBarcode1D by painting symbols into images and reading them back in two ways. One samples
 * the pixels as strings of modules and compares them with expected patterns; the other decodes the
 * image through ReadCode. Render paints each symbol twice: first on a scratch image to learn its
 * extent from CurrentX and CurrentY, then onto a white image sized to that extent plus a quiet
 * zone. Other tests cover the derived sizes l and BarHeightPixels, the visible codeText, tilde
 * escapes, supplements, and characters a symbology cannot carry.
 */
#include "ToolObj.Barcode1D.h"

#include "CodeReader.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

// Readable failure messages.
static void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

namespace {

constexpr int kQuiet = 12; // modules of white left and right; EAN's first digit sits in the left one

// The symbol painted 1:1 on white with AModule units per module and a quiet zone.
QImage Render(TBarcode1D& ABar, int AModule = 1, bool AText = false, int ATop = 16)
{
    // X is the module width in units, and the left margin is the quiet zone of kQuiet modules. So
    // a symbol painted at module width 2 still has 12 modules of white before it.
    ABar.setX(AModule);
    ABar.setLeftMargin(kQuiet * AModule);
    ABar.setTopMargin(ATop);
    // Without a font no text is painted, so the extent ends with the bars unless AText asks for
    // text.
    if (!AText) ABar.setFont(std::nullopt);
    // The first paint only serves to set CurrentX and CurrentY, the right and bottom of the
    // symbol. Its pixels are never read, so the scratch image is left unfilled.
    QImage probe(100, 100, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&probe);
        ABar.paintBarcode(painter);
    }
    // The final image adds kQuiet modules on the right and 24 pixels below the extent. Width and
    // Height are set to the image's size before the second paint, which draws on the white
    // background.
    QImage image(ABar.CurrentX() + kQuiet * AModule, ABar.CurrentY() + 24,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    ABar.setWidth(image.width());
    ABar.setHeight(image.height());
    QPainter painter(&image);
    ABar.paintBarcode(painter);
    return image;
}

bool Dark(const QImage& AImage, int AX, int AY)
{
    // Gray below 128 counts as dark, so antialiased edges fall to the nearer side.
    return qGray(AImage.pixel(AX, AY)) < 128;
}

// One "1" or "0" per module of a row, from AFrom up to ATo.
QString Row(const QImage& AImage, int AFrom, int ATo, int AY, int AModule = 1)
{
    QString modules;
    for (int x = AFrom; x < ATo; x += AModule)
        modules += Dark(AImage, x + AModule / 2, AY) ? QLatin1Char('1') : QLatin1Char('0');
    return modules;
}

// The modules of the painted symbol (x = 1), read along the bars' bottom row.
QString Modules(TBarcode1D& ABar)
{
    const QImage image = Render(ABar);
    // The bottom row of the main bars is read because supplement bars start lower and EAN guard
    // bars reach further down. This row therefore crosses every bar of the symbol.
    return Row(image, ABar.LeftMargin(), ABar.CurrentX(), ABar.TopMargin() + ABar.BarHeightPixels() - 1);
}

TBarcode1D Make(TSymbology AType, const QString& ACode, bool ACheck = true)
{
    TBarcode1D bar;
    bar.setBarType(AType);
    bar.setCode(ACode);
    bar.setCheckCharacter(ACheck);
    return bar;
}

int RoundedTextHeight(const QPaintDevice* ADevice)
{
    QFont font;
    font.setPixelSize(10);
    // Uses a 10-pixel font, like the default Font, measured on the target device so the resolution
    // matches. The tests expect text lines of this rounded height.
    return static_cast<int>(std::nearbyint(QFontMetricsF(font, ADevice).height()));
}

// The expected module pattern for Code 128 "AIM". PaintWithoutAutoFitDrawsOneToOne reads the same
// 68 modules from a painted control.
const QString kCode128Aim =
    QStringLiteral("11010010000101000110001100010001010111011000101110110001100011101011");

} // namespace

TEST(Barcode1D, Defaults)
{
    const TBarcode1D bar;
    // A default object holds a Code 39 sample with start set B, and BarHeightPixels is 0. The bar
    // height is derived on the first paint, as BarHeightIsDerivedOnce shows.
    EXPECT_EQ(bar.barType(), TSymbology::CODE39);
    EXPECT_EQ(bar.code(), QStringLiteral("1234567"));
    EXPECT_EQ(bar.Code128Set(), QStringLiteral("B"));
    EXPECT_TRUE(bar.checkCharacter());
    EXPECT_TRUE(bar.AutoFit());
    EXPECT_TRUE(bar.guardBars());
    EXPECT_FALSE(bar.textOnTop());
    EXPECT_FALSE(bar.ProcessTilde());
    EXPECT_EQ(bar.x(), 1);
    EXPECT_EQ(bar.N(), 2);
    EXPECT_EQ(bar.i(), 1);
    EXPECT_DOUBLE_EQ(bar.h(), 0.45);
    EXPECT_EQ(bar.TopMargin(), 20);
    EXPECT_EQ(bar.LeftMargin(), 20);
    EXPECT_EQ(bar.BarHeightPixels(), 0);
    // The colours are ARGB values: an opaque white background and opaque black bars.
    EXPECT_EQ(bar.BackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(bar.BarColor(), 0xFF000000u);
    ASSERT_TRUE(bar.Font().has_value());
    EXPECT_EQ(bar.Font()->pixelSize(), 10);
    EXPECT_EQ(bar.UPCESytem(), QStringLiteral("1"));
    EXPECT_EQ(bar.CODABARStartChar(), QStringLiteral("A"));
    EXPECT_EQ(bar.CODABARStopChar(), QStringLiteral("B"));
    EXPECT_EQ(bar.supSeparation(), 10);
    EXPECT_DOUBLE_EQ(bar.supHeight(), 0.8);
    EXPECT_EQ(bar.postnetHeightTallBar(), 20);
    EXPECT_EQ(bar.postnetHeightShortBar(), 10);
    EXPECT_EQ(bar.Width(), 200.0f);
    EXPECT_EQ(bar.Height(), 200.0f);
}

TEST(Barcode1D, Code128PaintsTheStandardsModules)
{
    TBarcode1D aim = Make(TSymbology::CODE128, QStringLiteral("AIM"));
    EXPECT_EQ(Modules(aim), kCode128Aim);

    // "12345678": 7 characters of 11 modules and the stop of 13; l = Round(5.5 x 9 + 35) = 84
    // (half to even), bar height Round(84 x 0.45) = 38.
    TBarcode1D bar = Make(TSymbology::CODE128, QStringLiteral("12345678"));
    const QString modules = Modules(bar);
    // 7 x 11 + 13 = 90 modules, so with module width 1 CurrentX ends 90 units after the left
    // margin.
    EXPECT_EQ(modules.size(), 90);
    EXPECT_TRUE(modules.endsWith(QLatin1String("1100011101011")));
    EXPECT_EQ(bar.l(), 84);
    EXPECT_EQ(bar.BarHeightPixels(), 38);
    EXPECT_EQ(bar.codeText(), QStringLiteral("12345678"));
    EXPECT_EQ(bar.CurrentX(), bar.LeftMargin() + 90);

    // Start set C: the estimate counts 11 modules per character.
    TBarcode1D c = Make(TSymbology::CODE128, QStringLiteral("1234"));
    c.setCode128Set(QStringLiteral("C"));
    Modules(c);
    EXPECT_EQ(c.l(), (11 * 5 + 35));
}

TEST(Barcode1D, BarHeightIsDerivedOnce)
{
    TBarcode1D bar = Make(TSymbology::CODE128, QStringLiteral("12345678"));
    Render(bar);
    // The first Render fixes BarHeightPixels at 38. Changing the code later raises l but does not
    // re-derive the height.
    ASSERT_EQ(bar.BarHeightPixels(), 38);
    bar.setCode(QStringLiteral("A much longer text for the same object"));
    Render(bar);
    EXPECT_EQ(bar.BarHeightPixels(), 38);
    EXPECT_GT(bar.l(), 84);
}

TEST(Barcode1D, AutoSizeFitsTheSymbolIntoTheRectangle)
{
    TBarcode1D bar = Make(TSymbology::CODE128, QStringLiteral("12345678"));
    bar.setLeftMargin(0);
    bar.setTopMargin(0);
    bar.setWidth(180);
    bar.setHeight(180);
    // The gray background shows which pixels the autosize paint touched. Margins of 0 let the
    // symbol start at the image edge.
    QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        bar.paintBarcodeAutoSize(painter);
    }
    // The picture is 90 wide and 38 + th + 1 + 3 high, drawn at twice its size, centred.
    const int h = 38 + RoundedTextHeight(&image) + 1 + 3;
    ASSERT_LE(h, 90);
    const int top = 90 - h;
    EXPECT_EQ(image.pixel(0, top - 1), QColor(Qt::gray).rgb());
    EXPECT_EQ(image.pixel(0, top + 2 * h), QColor(Qt::gray).rgb());
    EXPECT_TRUE(Dark(image, 0, top));
    EXPECT_TRUE(Dark(image, 179, top));

    TBarcode1D plain = Make(TSymbology::CODE128, QStringLiteral("12345678"));
    // Sampling every second pixel at row top + 20, inside the doubled bars, gives back the 90
    // modules of a 1:1 render.
    EXPECT_EQ(Row(image, 0, 180, top + 20, 2), Modules(plain));
    // The text under the bars came along.
    bool text = false;
    // The text starts below the doubled bars at top + 2 x 38 and must leave a dark pixel before
    // the picture's bottom.
    for (int y = top + 2 * 38; y < top + 2 * h && !text; ++y)
        for (int x = 0; x < 180 && !text; ++x)
            text = Dark(image, x, y);
    EXPECT_TRUE(text);
}

TEST(Barcode1D, PaintWithoutAutoFitDrawsOneToOne)
{
    TBarcode1D bar = Make(TSymbology::CODE128, QStringLiteral("AIM"));
    // With AutoFit off, Paint draws at module width 1 from the default margins of 20. The 68
    // modules of kCode128Aim therefore lie on x = 20 to 87, and row 21 falls within the bars.
    bar.setAutoFit(false);
    bar.setWidth(120);
    bar.setHeight(80);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        bar.Paint(painter);
    }
    EXPECT_EQ(Row(image, 20, 88, 21), kCode128Aim);
    // Clipped to the control and its background cleared inside.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(125, 5), QColor(Qt::gray).rgb());
    EXPECT_EQ(image.pixel(5, 85), QColor(Qt::gray).rgb());
}

TEST(Barcode1D, TextSitsBelowOrAboveTheBars)
{
    for (const bool onTop : {false, true}) {
        TBarcode1D bar = Make(TSymbology::CODE128, QStringLiteral("TEXT"));
        bar.setTextOnTop(onTop);
        // A top margin of 30 leaves room for text above the bars.
        const QImage image = Render(bar, 1, true, 30);
        const int th = RoundedTextHeight(&image);
        const int barTop = bar.TopMargin(), barBottom = barTop + bar.BarHeightPixels();
        // In both placements, the extent ends one pixel below a text line of rounded height.
        EXPECT_EQ(bar.CurrentY(), barBottom + th + 1);
        bool above = false, below = false;
        for (int x = 0; x < image.width(); ++x) {
            // The bars fill the rows from barTop up to barBottom, so any dark pixel above or below
            // them can only be text.
            for (int y = 0; y < barTop; ++y)
                above = above || Dark(image, x, y);
            for (int y = barBottom; y < image.height(); ++y)
                below = below || Dark(image, x, y);
        }
        EXPECT_EQ(above, onTop);
        EXPECT_EQ(below, !onTop);
    }
    // Without a font there is no text and the extent ends with the bars.
    TBarcode1D bare = Make(TSymbology::CODE128, QStringLiteral("TEXT"));
    Render(bare);
    EXPECT_EQ(bare.CurrentY(), bare.TopMargin() + bare.BarHeightPixels());
}

TEST(Barcode1D, TildeEscapes)
{
    struct Case
    {
        QString In, Out;
    };
    const Case cases[] = {
        {QStringLiteral("a~~b"), QStringLiteral("a~b")},   {QStringLiteral("A~d065B"), QStringLiteral("AAB")},
        {QStringLiteral("~d009x"), QStringLiteral("\tx")}, {QStringLiteral("~d999"), QString(QChar(255))},
        {QStringLiteral("~d65"), QStringLiteral("A")}, // only three follow: the last two count
        {QStringLiteral("~x"), QStringLiteral("x")},       {QStringLiteral("abc~"), QStringLiteral("abc")},
        {QStringLiteral("~dABC"), QStringLiteral("dABC")}, // no number: the "~" is dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBarcode1D::applyTilde(c.In), c.Out) << c.In.toStdString();

    // Applied while painting only.
    TBarcode1D bar = Make(TSymbology::CODE128, QStringLiteral("~d009x"));
    // ProcessTilde applies the escapes only to what is painted: codeText shows the tab, while code
    // keeps the raw string.
    bar.setProcessTilde(true);
    Render(bar);
    EXPECT_EQ(bar.codeText(), QStringLiteral("\tx"));
    EXPECT_EQ(bar.code(), QStringLiteral("~d009x"));
}

TEST(Barcode1D, OtherSymbologiesPaintTheStandardsModules)
{
    struct Case
    {
        TSymbology Type;
        const char* Code;
        bool Check;
        const char* Text;
        const char* Modules;
    };
    const Case cases[] = {
        // "1234" with the check: "0" in front, check 8, pairs 01 23 48.
        {TSymbology::INTERLEAVED25, "1234", true, "012348",
         "10101001011011010010011001010110100101101001101101"},
        {TSymbology::UPCA, "123", false, "123",
         "10100110010010011011110100011010001101000110101010111001011100101110010111001011100101110010101"},
        {TSymbology::CODE11, "123-45", true, "123-455",
         "1011001011010110100101101100101010110101011011011011010110110101011001"},
        {TSymbology::MSI, "1234567", true, "12345674",
         "110100100100110100100110100100100110110100110100100100110100110100110110100100110110110100110100100"
         "10"
         "01"},
        {TSymbology::IND25, "123", false, "123",
         "11001100100110010010010011001001100100100110011001100100100100110010011"},
        {TSymbology::IND25, "123", true, "123",
         "1100110010011001001001001100100110010010011001100110010010010010011001100100100110010011"},
        {TSymbology::MAT25, "123", true, "123", "11010101101011010010110110010101101010"},
    };
    for (const Case& c : cases) {
        TBarcode1D bar = Make(c.Type, QString::fromLatin1(c.Code), c.Check);
        EXPECT_EQ(Modules(bar), QLatin1String(c.Modules)) << c.Code;
        EXPECT_EQ(bar.codeText(), QLatin1String(c.Text)) << c.Code;
    }
    // Without the check an even code stays as it is.
    TBarcode1D itf = Make(TSymbology::INTERLEAVED25, QStringLiteral("1234"), false);
    // Interleaved 2 of 5 encodes digits in pairs. With the check, "1234" gains a leading 0 and a
    // trailing 8 ("012348"); without it, "1234" already pairs up.
    Modules(itf);
    EXPECT_EQ(itf.codeText(), QStringLiteral("1234"));
    // Code 11 with more than ten characters carries C and K.
    TBarcode1D code11 = Make(TSymbology::CODE11, QStringLiteral("12345678901"));
    Modules(code11);
    // Two check characters, "4" and "-", follow the eleven digits.
    EXPECT_EQ(code11.codeText(), QStringLiteral("123456789014-"));
    // Code 39's gap is i modules, one unit when i is 0.
    TBarcode1D code39 = Make(TSymbology::CODE39, QStringLiteral("A"), false);
    code39.setI(3);
    // Start, "A" and stop make three characters with two gaps between them. So i = 3 adds 2 x 3
    // gap modules and i = 0 adds 2 x 1, giving rows of 42 and 38 modules.
    EXPECT_EQ(Modules(code39), QStringLiteral("100101101101000110101001011000100101101101"));
    code39.setI(0);
    EXPECT_EQ(Modules(code39), QStringLiteral("10010110110101101010010110100101101101"));
}

TEST(Barcode1D, UpcEanForms)
{
    // UPC-A: the check digit 5 is painted, the text stays the 11 given digits.
    TBarcode1D upcA = Make(TSymbology::UPCA, QStringLiteral("01234567890"));
    const QString modules = Modules(upcA);
    // UPC-A is 95 modules long. The last digit before the 3-module end guard starts at module 95 -
    // 3 - 7 = 85.
    EXPECT_EQ(modules.size(), 95);
    EXPECT_EQ(modules.mid(85, 7), QStringLiteral("1001110")); // set C "5"
    EXPECT_EQ(upcA.codeText(), QStringLiteral("01234567890"));

    // UPC-E from the UPC-A form; the check digit picks the parity row.
    TBarcode1D upcE = Make(TSymbology::UPCE, QStringLiteral("012345000058"));
    // codeText shows the six compressed digits, without the number system or the check.
    upcE.setUPCESytem(QStringLiteral("0"));
    EXPECT_EQ(Modules(upcE), QStringLiteral("101011001100100110100001010001101100010111001010101"));
    EXPECT_EQ(upcE.codeText(), QStringLiteral("123455"));
    TBarcode1D upcE40 = Make(TSymbology::UPCE, QStringLiteral("012340000053"));
    Modules(upcE40);
    // When the manufacturer part ends in 0, a different compression applies: 012340000053 gives
    // 123454.
    EXPECT_EQ(upcE40.codeText(), QStringLiteral("123454"));

    // EAN-13 shows the 13 digits when it computed the check, else the code.
    TBarcode1D ean = Make(TSymbology::EAN13, QStringLiteral("400638133393"));
    Modules(ean);
    // The check digit 1 is computed and appended, and 95 modules follow the margin.
    EXPECT_EQ(ean.codeText(), QStringLiteral("4006381333931"));
    EXPECT_EQ(ean.CurrentX(), ean.LeftMargin() + 95);
}

TEST(Barcode1D, Supplements)
{
    // EAN-13's stand-in for a five-digit supplement is only four digits long: none is painted.
    TBarcode1D five = Make(TSymbology::EAN13, QStringLiteral("400638133393"));
    five.setUPCEANSupplement5(true);
    Modules(five);
    EXPECT_EQ(five.CurrentX(), five.LeftMargin() + 95);

    // A two-digit one from digits 3-4, 10 units after the symbol: start 4 + 7 + 2 + 7 modules.
    TBarcode1D two = Make(TSymbology::EAN13, QStringLiteral("400638133393"));
    two.setUPCEANSupplement2(true);
    const QString modules = Modules(two);
    EXPECT_EQ(two.CurrentX(), two.LeftMargin() + 95 + 10 + 20);
    EXPECT_EQ(two.codeSup(), QStringLiteral("06"));
    // "06": 6 mod 4 = 2, even then odd: 1011 + B"0" + 01 + A"6".
    EXPECT_EQ(modules.right(20), QStringLiteral("10110100111010101111"));

    // The supplement's bars start lower than the main bars.
    const QImage image = Render(two);
    // The last supplement module is dark. Its bars begin BarHeightPixels x 0.2 below the top,
    // rounded, which is the share left by the default supHeight of 0.8.
    const int x = two.CurrentX() - 1;
    const int top = two.TopMargin() + static_cast<int>(std::nearbyint(two.BarHeightPixels() * 0.2));
    EXPECT_FALSE(Dark(image, x, top - 1));
    EXPECT_TRUE(Dark(image, x, top));
}

TEST(Barcode1D, EanGuardBarsReachIntoTheTextLine)
{
    // Rows bottom + 2 and bottom + th - 1 lie in the text line. Guard bars are dark there only
    // when enabled, and they end at bottom + th.
    for (const bool guards : {true, false}) {
        TBarcode1D bar = Make(TSymbology::EAN13, QStringLiteral("400638133393"));
        bar.setGuardBars(guards);
        const QImage image = Render(bar, 1, true);
        const int th = RoundedTextHeight(&image);
        const int left = bar.LeftMargin();
        const int bottom = bar.TopMargin() + bar.BarHeightPixels();
        EXPECT_EQ(Dark(image, left, bottom + 2), guards);
        // The 3 start-guard modules and 6 digits of 7 modules make 45. The centre guard begins
        // light at module 45, so module 46 is its first bar.
        EXPECT_EQ(Dark(image, left + 46, bottom + 2), guards); // centre guard
        if (guards) {
            EXPECT_TRUE(Dark(image, left, bottom + th - 1));
            EXPECT_FALSE(Dark(image, left, bottom + th));
        }
        EXPECT_EQ(bar.CurrentY(), bottom + th + 1);
        // The first digit stands left of the symbol in the EAN layout only.
        bool outside = false;
        // The scan covers the columns left of the symbol, stopping one column short of it.
        for (int x = 0; x < left - 1; ++x)
            for (int y = bottom; y < image.height(); ++y)
                outside = outside || Dark(image, x, y);
        EXPECT_EQ(outside, guards);
    }
}

TEST(Barcode1D, PostnetBarsAndExtent)
{
    TBarcode1D bar = Make(TSymbology::POSTNET, QStringLiteral("12345"));
    const QImage image = Render(bar, 1, true);
    const int top = bar.TopMargin();
    // Check digit 5; frame bars tall. Bars are 1 wide with 2 units of space.
    QString tall, all;
    // Bars are 1 wide at a pitch of 3, so sampling every third pixel from the margin hits each
    // bar. Row top shows only the tall bars, while row top + 19 shows every bar.
    for (int x = bar.LeftMargin(); x < bar.CurrentX(); x += 3) {
        tall += Dark(image, x, top) ? QLatin1Char('1') : QLatin1Char('0');
        all += Dark(image, x, top + 19) ? QLatin1Char('1') : QLatin1Char('0');
    }
    // The digits 1 to 5 sum to 15, and check 5 makes 20. Two frame bars plus six digits of five
    // bars each give 32 bars.
    EXPECT_EQ(tall, QStringLiteral("1") +
                        QStringLiteral("00011"
                                       "00101"
                                       "00110"
                                       "01001"
                                       "01010"
                                       "01010") +
                        QStringLiteral("1"));
    EXPECT_EQ(tall.size(), 32);
    EXPECT_EQ(all, QString(32, QLatin1Char('1')));
    // The second bar is short: 10 of the 20 units, aligned at the bottom. So row top + 9 is light
    // and row top + 10 is dark.
    EXPECT_FALSE(Dark(image, bar.LeftMargin() + 3, top + 9));
    EXPECT_TRUE(Dark(image, bar.LeftMargin() + 3, top + 10));
    EXPECT_EQ(bar.codeText(), QStringLiteral("12345"));
    // The extent covers the text that is painted under the tall bars.
    const int th = RoundedTextHeight(&image);
    EXPECT_EQ(bar.CurrentY(), top + 20 + th + 1 + th);
}

TEST(Barcode1D, CharactersOutsideASymbologysSetAreLeftOut)
{
    struct Case
    {
        TSymbology Type;
        QString Clean, Dirty;
    };
    const QString euro(QChar(0x20AC)), lstroke(QChar(0x0141));
    // Each Dirty string is its Clean string with unencodable characters mixed in. Painting either
    // must give the same modules and the same text.
    const Case cases[] = {
        {TSymbology::CODE39, QStringLiteral("AB-12"), QStringLiteral("aAB?-1") + euro + QStringLiteral("2")},
        // A character beyond code 127 is not read through its low byte ("Ł" is not "A").
        {TSymbology::CODE39EXT, QStringLiteral("Ab!"),
         QStringLiteral("A") + lstroke + QStringLiteral("b!") + euro},
        {TSymbology::INTERLEAVED25, QStringLiteral("1234"), QStringLiteral("12x34")},
        {TSymbology::CODE11, QStringLiteral("123-45"), QStringLiteral("12A3-4+5")},
        {TSymbology::CODABAR, QStringLiteral("40156"), QStringLiteral("40E1a56")},
        {TSymbology::MSI, QStringLiteral("1234"), QStringLiteral("1a234")},
        {TSymbology::UPCA, QStringLiteral("01234567890"), QStringLiteral("0123-4567890")},
        {TSymbology::IND25, QStringLiteral("123"), QStringLiteral("1.23")},
        {TSymbology::MAT25, QStringLiteral("123"), QStringLiteral("1.2 3")},
        {TSymbology::CODE93, QStringLiteral("CODE 93"), QStringLiteral("CODE *9a3")},
        {TSymbology::EAN13, QStringLiteral("400638133393"), QStringLiteral("4006-3813 3393")},
        {TSymbology::EAN8, QStringLiteral("9638507"), QStringLiteral("963x8507")},
        {TSymbology::UPCE, QStringLiteral("01234500005"), QStringLiteral("0123450000/5")},
        {TSymbology::CODE128, QStringLiteral("AB"), QStringLiteral("A") + euro + QStringLiteral("B")},
        {TSymbology::CODE93EXT, QStringLiteral("Ab"), QStringLiteral("A") + euro + QStringLiteral("b")},
        {TSymbology::POSTNET, QStringLiteral("12345"), QStringLiteral("12-345")},
        {TSymbology::EAN128, QStringLiteral("10ABC"), QStringLiteral("10A") + euro + QStringLiteral("BC")},
    };
    for (const Case& c : cases) {
        TBarcode1D clean = Make(c.Type, c.Clean), dirty = Make(c.Type, c.Dirty);
        EXPECT_EQ(Modules(dirty), Modules(clean)) << c.Dirty.toStdString();
        EXPECT_EQ(dirty.codeText(), clean.codeText()) << c.Dirty.toStdString();
    }
    // Codabar's start and stop fall back to A and B when they are no Codabar characters.
    TBarcode1D framed = Make(TSymbology::CODABAR, QStringLiteral("40156"));
    framed.setCODABARStartChar(QStringLiteral("X"));
    framed.setCODABARStopChar(QString());
    TBarcode1D standard = Make(TSymbology::CODABAR, QStringLiteral("40156"));
    EXPECT_EQ(Modules(framed), Modules(standard));
}

TEST(Barcode1D, Code128RoundTrip)
{
    // The cases expect U+00C9 to be left out of the decoded text, as "ü" is. "Ê" (U+00CA) at the
    // start is the FNC1 escape, so the reader returns only the digits after it.
    const QString toA(QChar(0x00C9));
    struct Case
    {
        QString Code;
        QString StartSet;
        QString Decoded;
    };
    QString printable, pairs, controls;
    // printable covers 0x20-0x7E, pairs holds the digit pairs 00-99 as 200 digits, and controls
    // covers 0x01-0x1F.
    for (int c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    for (int v = 0; v < 100; ++v)
        pairs += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    for (int c = 1; c < 0x20; ++c)
        controls += QChar(c);
    const Case cases[] = {
        {QStringLiteral("12345678"), QStringLiteral("B"), QStringLiteral("12345678")},
        {QStringLiteral("AB12345"), QStringLiteral("B"), QStringLiteral("AB12345")},
        {QStringLiteral("1234567"), QStringLiteral("B"), QStringLiteral("1234567")},
        {QStringLiteral("ab\tc"), QStringLiteral("B"), QStringLiteral("ab\tc")},
        {QString::fromUtf8("Grün"), QStringLiteral("B"), QStringLiteral("Grn")},
        {QStringLiteral("Hello, World! 2024-06-01"), QStringLiteral("B"),
         QStringLiteral("Hello, World! 2024-06-01")},
        {QStringLiteral("\x01\x02"
                        "ABC123456def\x1f"
                        "x"),
         QStringLiteral("B"),
         QStringLiteral("\x01\x02"
                        "ABC123456def\x1f"
                        "x")},
        {QStringLiteral("ABC\x1f"
                        "DEF"),
         QStringLiteral("A"),
         QStringLiteral("ABC\x1f"
                        "DEF")},
        {QStringLiteral("0123456789"), QStringLiteral("C"), QStringLiteral("0123456789")},
        {QStringLiteral("ab") + toA + QStringLiteral("CD\x05"), QStringLiteral("B"),
         QStringLiteral("abCD\x05")},
        {QString::fromUtf8("Ê0112345678901234"), QStringLiteral("B"), QStringLiteral("0112345678901234")},
        {printable, QStringLiteral("B"), printable},
        {pairs, QStringLiteral("B"), pairs},
        {controls, QStringLiteral("B"), controls},
    };
    for (const Case& c : cases) {
        TBarcode1D bar = Make(TSymbology::CODE128, c.Code);
        bar.setCode128Set(c.StartSet);
        // Module width 2 gives the reader two pixels per module.
        const DecodedCode read = ReadCode(Render(bar, 2, true), QStringLiteral("Code128"));
        ASSERT_TRUE(read.Valid) << c.Code.toStdString();
        EXPECT_EQ(read.Text, c.Decoded) << c.Code.toStdString();
    }

    // Random printable and control text: what the scanner reads is the symbol's text.
    QRandomGenerator random(128);
    // 40 random codes of 1 to 29 characters each. Every character is a control character, a digit,
    // or (half of the time) a character from 0x20 to 0x7F, and the fixed seed repeats the same
    // codes on every run.
    for (int n = 0; n < 40; ++n) {
        QString code;
        const int length = random.bounded(1, 30);
        for (int k = 0; k < length; ++k) {
            const int kind = random.bounded(4);
            code += kind == 0   ? QChar(random.bounded(1, 0x20))
                    : kind == 1 ? QChar(random.bounded(int('0'), int('9') + 1))
                                : QChar(random.bounded(0x20, 0x80));
        }
        TBarcode1D bar = Make(TSymbology::CODE128, code);
        const DecodedCode read = ReadCode(Render(bar, 2), QStringLiteral("Code128"));
        ASSERT_TRUE(read.Valid) << code.toStdString();
        EXPECT_EQ(read.Text, code) << code.toStdString();
        // codeText must equal the input as well, so nothing in these codes may be dropped.
        EXPECT_EQ(bar.codeText(), code);
    }
}

TEST(Barcode1D, LayoutItemUseIsReadable)
{
    // As layouts paint a Code 128 item: transparent background, no margins, fitted into the
    // item's rectangle (about 2 and 2.7 units per module, no whole numbers).
    const QString text = QStringLiteral("Vemitra-2024 Klasse 7b #0042");
    for (const int width : {811, 1111}) {
        TBarcode1D bar = Make(TSymbology::CODE128, text);
        // BackColor 0 is fully transparent, so the white image shows through. The 50 and 20 pixel
        // offsets leave white space around the symbol for the reader.
        bar.setBackColor(0);
        bar.setLeftMargin(0);
        bar.setTopMargin(0);
        bar.setWidth(width);
        bar.setHeight(width / 4);
        QImage image(width + 100, width / 4 + 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(50, 20);
            bar.paintBarcodeAutoSize(painter);
        }
        const DecodedCode read = ReadCode(image, QStringLiteral("Code128"));
        ASSERT_TRUE(read.Valid) << width;
        EXPECT_EQ(read.Text, text);
        EXPECT_EQ(bar.codeText(), text);
    }
}

TEST(Barcode1D, OtherSymbologiesRoundTrip)
{
    struct Case
    {
        TSymbology Type;
        QString Code;
        QString Format;
        QString Decoded;
        std::function<void(TBarcode1D&)> Setup;
    };
    // An empty Decoded means the reader's text must equal codeText. Code 39 and Codabar are read
    // with their check characters, "$" and "+".
    const Case cases[] = {
        {TSymbology::CODE39,
         QStringLiteral("CODE39-TEST"),
         QStringLiteral("Code39"),
         QStringLiteral("CODE39-TEST$"),
         {}},
        {TSymbology::CODE39,
         QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"),
         QStringLiteral("Code39"),
         QString(),
         {}},
        // Read without Full ASCII interpretation: the shift sequences and the check "Q".
        {TSymbology::CODE39EXT,
         QStringLiteral("Ab!"),
         QStringLiteral("Code39"),
         QStringLiteral("A+B/AQ"),
         {}},
        {TSymbology::CODE93,
         QStringLiteral("CODE 93-$/+%."),
         QStringLiteral("Code93"),
         QStringLiteral("CODE 93-$/+%."),
         {}},
        {TSymbology::CODE93,
         QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
         QStringLiteral("Code93"),
         QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
         {}},
        {TSymbology::CODE93EXT,
         QStringLiteral("Code93 ext!\t@"),
         QStringLiteral("Code93"),
         QStringLiteral("Code93 ext!\t@"),
         {}},
        {TSymbology::CODABAR,
         QStringLiteral("40156"),
         QStringLiteral("Codabar"),
         QStringLiteral("40156+"),
         {}},
        {TSymbology::CODABAR, QStringLiteral("0123456789-$:/.+"), QStringLiteral("Codabar"), QString(),
         [](TBarcode1D& b) {
             b.setCODABARStartChar(QStringLiteral("C"));
             b.setCODABARStopChar(QStringLiteral("D"));
         }},
        {TSymbology::EAN8, QStringLiteral("9638507"), QStringLiteral("EAN8"), QStringLiteral("96385074"), {}},
        {TSymbology::EAN13,
         QStringLiteral("400638133393"),
         QStringLiteral("EAN13"),
         QStringLiteral("4006381333931"),
         {}},
        {TSymbology::EAN13, QStringLiteral("5901234123457"), QStringLiteral("EAN13"),
         QStringLiteral("5901234123457"), [](TBarcode1D& b) { b.setCheckCharacter(false); }},
        {TSymbology::UPCA,
         QStringLiteral("01234567890"),
         QStringLiteral("UPCA"),
         QStringLiteral("012345678905"),
         {}},
        {TSymbology::UPCA,
         QStringLiteral("98765432109"),
         QStringLiteral("UPCA"),
         QStringLiteral("987654321098"),
         {}},
        {TSymbology::EAN13, QStringLiteral("978020137962"), QStringLiteral("EAN13"), QString(), {}},
        {TSymbology::EAN13, QStringLiteral("012345678901"), QStringLiteral("EAN13"), QString(), {}},
        {TSymbology::EAN13, QStringLiteral("876543210987"), QStringLiteral("EAN13"), QString(), {}},
        {TSymbology::EAN13, QStringLiteral("555555555555"), QStringLiteral("EAN13"), QString(), {}},
        {TSymbology::UPCE, QStringLiteral("01234500005"), QStringLiteral("UPCE"), QStringLiteral("01234558"),
         [](TBarcode1D& b) { b.setUPCESytem(QStringLiteral("0")); }},
        {TSymbology::UPCE,
         QStringLiteral("11234500005"),
         QStringLiteral("UPCE"),
         QStringLiteral("11234555"),
         {}},
        {TSymbology::UPCE, QStringLiteral("04210000526"), QStringLiteral("UPCE"), QStringLiteral("04252614"),
         [](TBarcode1D& b) { b.setUPCESytem(QStringLiteral("0")); }},
        {TSymbology::INTERLEAVED25,
         QStringLiteral("1234"),
         QStringLiteral("ITF"),
         QStringLiteral("012348"),
         {}},
        {TSymbology::INTERLEAVED25,
         QStringLiteral("1234567"),
         QStringLiteral("ITF"),
         QStringLiteral("12345670"),
         {}},
        {TSymbology::INTERLEAVED25, QStringLiteral("9876543210"), QStringLiteral("ITF"),
         QStringLiteral("9876543210"), [](TBarcode1D& b) { b.setCheckCharacter(false); }},
        {TSymbology::EAN128,
         QString::fromUtf8("0112345678901234Ê10ABC123"),
         QStringLiteral("Code128"),
         QStringLiteral("0112345678901234\x1d"
                        "10ABC123"),
         {}},
        {TSymbology::EAN128,
         QStringLiteral("8005123456"),
         QStringLiteral("Code128"),
         QStringLiteral("8005123456"),
         {}},
    };
    for (const Case& c : cases) {
        TBarcode1D bar = Make(c.Type, c.Code);
        if (c.Setup) c.Setup(bar);
        const QImage image = Render(bar, 2, true);
        const DecodedCode read = ReadCode(image, c.Format);
        ASSERT_TRUE(read.Valid) << c.Code.toStdString();
        // Where the painter's text is the symbol's content, the two agree.
        const QString want = c.Decoded.isEmpty() ? bar.codeText() : c.Decoded;
        EXPECT_EQ(read.Text, want) << c.Code.toStdString();
        switch (c.Type) {
        case TSymbology::CODE39:
        case TSymbology::CODABAR:
        case TSymbology::INTERLEAVED25:
        case TSymbology::EAN13:
            EXPECT_EQ(bar.codeText(), want);
            break;
        case TSymbology::UPCE:
            // UPC-E's codeText is the six digits between the number system and the check in the
            // reader's eight.
            EXPECT_EQ(bar.codeText(), want.mid(1, 6));
            break;
        // The reader drops Code 93's C and K.
        case TSymbology::CODE93:
        case TSymbology::CODE93EXT:
            EXPECT_EQ(bar.codeText().chopped(2), want);
            break;
        default:
            break;
        }
    }
    // EAN-128 shows its application identifiers in parentheses.
    TBarcode1D gs1 = Make(TSymbology::EAN128, QString::fromUtf8("0112345678901234Ê10ABC123"));
    Render(gs1);
    // The identifiers 01 and 10 are bracketed, the FNC1 escape becomes a space, and the start set
    // is C rather than the default B.
    EXPECT_EQ(gs1.codeText(), QStringLiteral("(01)12345678901234 (10)ABC123"));
    EXPECT_EQ(gs1.Code128Set(), QStringLiteral("C"));
}

TEST(Barcode1D, SupplementsRoundTrip)
{
    struct Case
    {
        TSymbology Type;
        QString Code, Supplement;
        bool Five;
        QString Decoded;
    };
    const Case cases[] = {
        {TSymbology::EAN13, QStringLiteral("400638133393"), QStringLiteral("12"), false,
         QStringLiteral("4006381333931 12")},
        {TSymbology::UPCA, QStringLiteral("01234567890"), QStringLiteral("52495"), true,
         QStringLiteral("012345678905 52495")},
        {TSymbology::EAN8, QStringLiteral("9638507"), QStringLiteral("07"), false,
         QStringLiteral("96385074 07")},
    };
    for (const Case& c : cases) {
        TBarcode1D bar = Make(c.Type, c.Code);
        bar.setSupplement(c.Supplement);
        bar.setSupSeparation(20); // 10 modules at 2 units each
        if (c.Five)
            bar.setUPCEANSupplement5(true);
        else
            bar.setUPCEANSupplement2(true);
        // Without a format, ReadCode reports the main code and the supplement separated by a
        // space.
        const DecodedCode read = ReadCode(Render(bar, 2, true));
        ASSERT_TRUE(read.Valid) << c.Code.toStdString();
        EXPECT_EQ(read.Text, c.Decoded) << c.Code.toStdString();
        // codeSup returns the supplement given to setSupplement, unlike the EAN-13 digits taken in
        // the Supplements test.
        EXPECT_EQ(bar.codeSup(), c.Supplement);
    }
}

TEST(Barcode1D, RandomTextNeverHangsOrEscapesTheSymbol)
{
    // A fixed seed, so every run paints the same codes.
    QRandomGenerator random(20240601);
    const TSymbology all[] = {
        TSymbology::CODE39,  TSymbology::CODE39EXT, TSymbology::INTERLEAVED25, TSymbology::CODE11,
        TSymbology::CODABAR, TSymbology::MSI,       TSymbology::UPCA,          TSymbology::IND25,
        TSymbology::MAT25,   TSymbology::CODE93,    TSymbology::EAN13,         TSymbology::EAN8,
        TSymbology::UPCE,    TSymbology::CODE128,   TSymbology::CODE93EXT,     TSymbology::POSTNET,
        TSymbology::EAN128,
    };
    // One scratch image is painted over again and again. Only the object's extents and text are
    // checked, never its pixels.
    QImage scratch(300, 300, QImage::Format_ARGB32_Premultiplied);
    for (const TSymbology type : all) {
        for (int n = 0; n < 60; ++n) {
            QString code;
            // Codes of 0 to 119 characters mix digits, Latin-1 characters and any character below
            // the surrogate range at U+D800, so every QChar is a whole character.
            const int length = random.bounded(0, 120);
            for (int k = 0; k < length; ++k) {
                const int kind = random.bounded(3);
                code += kind == 0   ? QChar(random.bounded(int('0'), int('9') + 1))
                        : kind == 1 ? QChar(random.bounded(0, 0x100))
                                    : QChar(random.bounded(0, 0xD800));
            }
            TBarcode1D bar = Make(type, code, random.bounded(2) == 1);
            bar.setProcessTilde(random.bounded(2) == 1);
            bar.setUPCEANSupplement2(random.bounded(4) == 0);
            bar.setUPCEANSupplement5(random.bounded(4) == 0);
            bar.setWidth(300);
            bar.setHeight(300);
            QPainter painter(&scratch);
            bar.paintBarcodeAutoSize(painter);
            // Every symbol has its frame; the text holds no character the symbol could not carry.
            EXPECT_GT(bar.CurrentX(), bar.LeftMargin()) << int(type);
            // (EAN-128 keeps an unknown identifier's text as given, FNC1 escapes included.)
            for (const QChar c : bar.codeText())
                ASSERT_TRUE(c.unicode() <= 0x7F || (type == TSymbology::EAN128 && c.unicode() == 0xCA))
                    << int(type) << " " << code.toStdString();
        }
    }
}
