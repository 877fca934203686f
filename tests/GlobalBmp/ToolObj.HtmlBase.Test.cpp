/*
 * Tests the mark-up text engine THtmlBase by drawing strings into a 400 by 300 image and checking
 * either the runs it hands to its fill-text callback or the pixels it paints itself. The fixture
 * gives the image 3780 dots per metre and a 16-pixel font, then replaces FOnFillText with a
 * recorder, so each test sees the rectangle, text, font, brush colour, wrap flag and alignments of
 * every run in drawing order. Draw opens a fresh painter for each call with the base font and a
 * blue brush. Expected positions come from QFontMetricsF of the same font on the same image, so
 * they can match the engine's measuring to within 1e-9. Ink scans the pixels for what the engine
 * draws directly, such as backgrounds, bullets, rules and images.
 */
#include "ToolObj.HtmlBase.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Opaque ARGB blue used as the brush colour of every Draw; a run that still carries it has no
// colour of its own from the mark-up.
constexpr quint32 BaseColor = 0xFF0000FF;
// Base font size in canvas pixels; the font-size cases and the restored painter font are compared
// against it.
constexpr double BasePixels = 16;

// One call to FOnFillText; Font and Color are read from the canvas during the call, so they show
// what the engine had set on the canvas for that run.
struct TRecordedRun
{
    QRectF Rect;
    QString Text;
    QFont Font;
    quint32 Color;
    bool WordWrap;
    TTextAlign Align;
    TTextAlign VAlign;
};

// A 96-DPI canvas with a 16-pixel font and a blue fill, and an engine whose runs are recorded
// instead of drawn.
class HtmlBaseTest : public ::testing::Test
{
protected:
    HtmlBaseTest() : Image(400, 300, QImage::Format_ARGB32_Premultiplied)
    {
        // 3780 dots per metre is about 96 per inch; pixel sizes in these tests depend on it
        // through SetFontPixelSize and FontPixelSize.
        Image.setDotsPerMeterX(3780);
        Image.setDotsPerMeterY(3780);
        Image.fill(Qt::white);
        Font.setFamily(QStringLiteral("DejaVu Sans"));
        // Hinting is switched off so that advances are not snapped to whole pixels.
        Font.setHintingPreference(QFont::PreferNoHinting);
        THtmlBase::SetFontPixelSize(Font, BasePixels, &Image);
        // The recorder replaces the engine's own text drawing; setting FOnFillText to nullptr
        // makes the engine paint on the canvas instead, as WithoutHandlerTheCanvasDrawsTheText
        // shows.
        Engine.FOnFillText = [this](QPainter& ACanvas, const QRectF& ARect, const QString& AText,
                                    bool WordWrap, float, TFillTextFlags, TTextAlign ATextAlign,
                                    TTextAlign AVTextAlign) {
            Runs.push_back({ARect, AText, ACanvas.font(), ACanvas.brush().color().rgba(), WordWrap,
                            ATextAlign, AVTextAlign});
        };
    }

    // Uses a line gap of 1 pixel by default, 0xFF87CEEB as the link colour and Leading vertical
    // alignment; the painter ends with the call, so each Draw starts again from the base font and
    // brush.
    void Draw(const QString& AText, const QRectF& ARect, bool AWordWrap = true,
              TTextAlign AAlign = TTextAlign::Leading, int ALineGap = 1)
    {
        QPainter painter(&Image);
        painter.setFont(Font);
        painter.setBrush(QColor::fromRgba(BaseColor));
        Engine.HtmlOutEx(painter, ARect, AText, ALineGap, 0xFF87CEEB, AWordWrap, AAlign, TTextAlign::Leading);
    }

    // Metrics of the base font at APixels, bold if asked, measured on the image so the numbers
    // match what the engine measures there.
    QFontMetricsF Metrics(double APixels = BasePixels, bool ABold = false) const
    {
        QFont font = Font;
        THtmlBase::SetFontPixelSize(font, APixels, &Image);
        font.setBold(ABold);
        return QFontMetricsF(font, &Image);
    }
    // Reads a run's size back in canvas pixels through the engine's own helper.
    double Px(const QFont& AFont) const { return THtmlBase::FontPixelSize(AFont, &Image); }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TRecordedRun& run : Runs)
            texts << run.Text;
        return texts;
    }
    // Bounds of the pixels that are not white.
    QRect Ink(QRgb AOnly = 0) const
    {
        // With AOnly 0 every non-white pixel counts; otherwise only pixels of exactly that ARGB
        // value, so blended antialiased edges are left out.
        QRect ink;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) {
                const QRgb c = Image.pixel(x, y);
                if (c != 0xFFFFFFFF && (AOnly == 0 || c == AOnly)) ink |= QRect(x, y, 1, 1);
            }
        return ink;
    }

    QImage Image;
    QFont Font;
    THtmlBase Engine;
    std::vector<TRecordedRun> Runs;
};

TEST_F(HtmlBaseTest, WordWrapBreaksAtSpacesAndMeasuresWithoutTheTrailingSpace)
{
    const QFontMetricsF fm = Metrics();
    const double oneWord = fm.horizontalAdvance(QStringLiteral("aaa "));
    const double lineHeight = fm.height() + 1;
    // The rectangle holds "aaa " plus half of "bbb", so "bbb" must move to a second line one line
    // height lower: the font height plus the gap of 1.
    const QRectF rect(10, 20, oneWord + fm.horizontalAdvance(QStringLiteral("bbb")) / 2, 200);

    Draw(QStringLiteral("aaa bbb"), rect);
    ASSERT_EQ(Texts(), QStringList({"aaa ", "bbb"}));
    EXPECT_DOUBLE_EQ(Runs[0].Rect.left(), 10);
    EXPECT_DOUBLE_EQ(Runs[0].Rect.top(), 20);
    // A wrapped line's run box reaches the rectangle's right edge, not the end of its text.
    EXPECT_DOUBLE_EQ(Runs[0].Rect.right(), rect.right());
    EXPECT_DOUBLE_EQ(Runs[0].Rect.bottom(), 20 + lineHeight);
    EXPECT_DOUBLE_EQ(Runs[1].Rect.left(), 10);
    EXPECT_DOUBLE_EQ(Runs[1].Rect.top(), 20 + lineHeight);
    EXPECT_TRUE(Runs[0].WordWrap);
    EXPECT_EQ(Runs[0].Align, TTextAlign::Leading);
    // Draw passes Leading as the vertical alignment, yet each run is handed Center within its line
    // box.
    EXPECT_EQ(Runs[0].VAlign, TTextAlign::Center);

    // Right alignment shows the measured width: the trailing space does not count.
    Runs.clear();
    Draw(QStringLiteral("aaa bbb"), rect, true, TTextAlign::Trailing);
    ASSERT_EQ(Runs.size(), 2u);
    EXPECT_NEAR(Runs[0].Rect.left(), rect.right() - fm.horizontalAdvance(QStringLiteral("aaa")), 1e-9);
    EXPECT_NEAR(Runs[1].Rect.left(), rect.right() - fm.horizontalAdvance(QStringLiteral("bbb")), 1e-9);

    Runs.clear();
    Draw(QStringLiteral("aaa bbb"), rect, true, TTextAlign::Center);
    ASSERT_EQ(Runs.size(), 2u);
    // Centred: 10 plus half of the width left free beside "aaa".
    EXPECT_NEAR(Runs[0].Rect.left(), 10 + (rect.width() - fm.horizontalAdvance(QStringLiteral("aaa"))) / 2,
                1e-9);
}

TEST_F(HtmlBaseTest, LongWordOverflowsAndWithoutWrapTheLineIsOneRun)
{
    // A single word wider than the 30-pixel box is not split; it stays one run that overflows.
    Draw(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QRectF(0, 0, 30, 200));
    EXPECT_EQ(Texts(), QStringList({"abcdefghijklmnopqrstuvwxyz"}));

    Runs.clear();
    // With wrapping off the whole line is one run, even though it is far wider than the box.
    Draw(QStringLiteral("aaa bbb ccc"), QRectF(0, 0, 30, 200), false);
    ASSERT_EQ(Texts(), QStringList({"aaa bbb ccc"}));
    EXPECT_FALSE(Runs[0].WordWrap);
}

TEST_F(HtmlBaseTest, EveryLineEndBreaksAndAnEmptyLineKeepsItsHeight)
{
    const double lineHeight = Metrics().height() + 1;
    // BR in either case, CRLF, LF and CR each end a line; the second break of each pair makes an
    // empty line, so "b" lies two line heights below "a".
    for (const QString& text : {QStringLiteral("a<BR><br>b"), QStringLiteral("a\r\n\r\nb"),
                                QStringLiteral("a\n\nb"), QStringLiteral("a\r\rb")}) {
        SCOPED_TRACE(text.toStdString());
        Runs.clear();
        Draw(text, QRectF(5, 7, 300, 200));
        ASSERT_EQ(Texts(), QStringList({"a", "b"}));
        EXPECT_DOUBLE_EQ(Runs[0].Rect.top(), 7);
        EXPECT_NEAR(Runs[1].Rect.top(), 7 + 2 * lineHeight, 1e-9);
        EXPECT_DOUBLE_EQ(Runs[1].Rect.left(), 5);
    }
}

TEST_F(HtmlBaseTest, FontSizeIsInPixelsOfTheCanvas)
{
    struct Case
    {
        const char* Tag;
        double Pixels;
    };
    // Quoted sizes 1, 3 and 5 give 8, 12 and 16 pixels, and 20 gives 20; an unquoted value, zero,
    // a negative number or a word leave the 16-pixel base, and the lower-case tag with 7 gives 7.
    const Case cases[] = {
        {"<FONT SIZE=\"1\">", 8},   {"<FONT SIZE=\"3\">", 12},   {"<FONT SIZE=\"5\">", 16},
        {"<FONT SIZE=\"20\">", 20}, {"<FONT SIZE=20>", 16},      {"<FONT SIZE=\"0\">", 16},
        {"<FONT SIZE=\"-4\">", 16}, {"<FONT SIZE=\"big\">", 16}, {"<font size=\"7\">", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag);
        Runs.clear();
        Draw(QLatin1String(c.Tag) + QStringLiteral("x</FONT>y"), QRectF(0, 0, 300, 200));
        ASSERT_EQ(Texts(), QStringList({"x", "y"}));
        EXPECT_NEAR(Px(Runs[0].Font), c.Pixels, 1e-9);
        // After </FONT> the second run is back at the base size, and it starts where "x" ends as
        // measured at the tag's size.
        EXPECT_NEAR(Px(Runs[1].Font), BasePixels, 1e-9);
        EXPECT_NEAR(Runs[1].Rect.left(), Metrics(c.Pixels).horizontalAdvance(QStringLiteral("x")), 1e-9);
        // An anchor outside the engine's own size helpers: the run's font, measured on the canvas,
        // is Qt's font of that many pixels.
        QFont byPixels = Font;
        // setPixelSize takes an int, so the table holds only whole sizes.
        byPixels.setPixelSize(int(c.Pixels));
        EXPECT_NEAR(QFontMetricsF(Runs[0].Font, &Image).height(), QFontMetricsF(byPixels, &Image).height(),
                    0.01);
        EXPECT_NEAR(QFontMetricsF(Runs[0].Font, &Image).horizontalAdvance(QStringLiteral("x")),
                    QFontMetricsF(byPixels, &Image).horizontalAdvance(QStringLiteral("x")), 0.01);
    }
}

TEST_F(HtmlBaseTest, FontColourAndFace)
{
    struct Case
    {
        const char* Color;
        quint32 Want;
    };
    // Only '#' with six hex digits, in either case, sets a colour; a name, a short value or
    // non-hex digits give opaque black rather than the base colour.
    const Case cases[] = {{"#ff0000", 0xFFFF0000}, {"#FF0000", 0xFFFF0000}, {"#00aB10", 0xFF00AB10},
                          {"red", 0xFF000000},     {"#12", 0xFF000000},     {"#gg0000", 0xFF000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Color);
        Runs.clear();
        Draw(QStringLiteral("<FONT COLOR=\"%1\">x</FONT>y").arg(QLatin1String(c.Color)),
             QRectF(0, 0, 300, 200));
        ASSERT_EQ(Runs.size(), 2u);
        EXPECT_EQ(Runs[0].Color, c.Want);
        EXPECT_EQ(Runs[1].Color, BaseColor);
    }

    Runs.clear();
    Draw(QStringLiteral("<FONT FACE=\"Liberation Sans\" BGCOLOR=\"#00ff00\">x</FONT>y"),
         QRectF(0, 0, 300, 200));
    ASSERT_EQ(Runs.size(), 2u);
    EXPECT_EQ(Runs[0].Font.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(Runs[0].Color, BaseColor); // BGCOLOR is not COLOR
    EXPECT_EQ(Runs[1].Font.family(), QStringLiteral("DejaVu Sans"));
    // The background lies behind the first run only, as high as the line's text.
    const QFontMetricsF face(Runs[0].Font, &Image);
    const QRect green = Ink(0xFF00FF00);
    EXPECT_EQ(green.left(), 0);
    // Ink works in whole pixels, so the fractional advance and height are compared within 1 pixel.
    EXPECT_NEAR(green.width(), face.horizontalAdvance(QStringLiteral("x")), 1.0);
    EXPECT_NEAR(green.height(), face.height(), 1.0);
}

TEST_F(HtmlBaseTest, EntitiesAreDecodedBeforeTagsAreRead)
{
    // Named letters decode to Unicode and stay together in one run.
    Draw(QStringLiteral("&Eacute;&eacute;&Otilde;"), QRectF(0, 0, 300, 200));
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("\u00C9\u00E9\u00D5")}));

    Runs.clear();
    // The decoded "<B>" is then read as a tag, so the text is one bold run and no '<' shows.
    Draw(QStringLiteral("&lt;B&gt;bold"), QRectF(0, 0, 300, 200));
    ASSERT_EQ(Texts(), QStringList({"bold"}));
    EXPECT_TRUE(Runs[0].Font.bold());

    // "&amp;lt;" survives decoding as "&lt;" and is shown, not read as mark-up.
    Runs.clear();
    Draw(QStringLiteral("1 &amp;lt; 2"), QRectF(0, 0, 300, 200), false);
    EXPECT_EQ(Texts(), QStringList({"1 < 2"}));

    Runs.clear();
    // A tag starting with '#' is not taken as mark-up: its inner text stays in the same run,
    // without the angle brackets.
    Draw(QStringLiteral("a<#b>c"), QRectF(0, 0, 300, 200));
    EXPECT_EQ(Texts(), QStringList({"a#bc"}));
}

TEST_F(HtmlBaseTest, StyleTagsChangeTheRunFont)
{
    Draw(QStringLiteral("<B>b</B><I>i</I><U>u</U><S>s</S>n"), QRectF(0, 0, 300, 200));
    ASSERT_EQ(Texts(), QStringList({"b", "i", "u", "s", "n"}));
    EXPECT_TRUE(Runs[0].Font.bold());
    EXPECT_TRUE(Runs[1].Font.italic());
    EXPECT_TRUE(Runs[2].Font.underline());
    EXPECT_TRUE(Runs[3].Font.strikeOut());
    EXPECT_FALSE(Runs[4].Font.bold() || Runs[4].Font.italic() || Runs[4].Font.underline() ||
                 Runs[4].Font.strikeOut());
    // The bold run is measured bold: the next run starts after its bold width.
    EXPECT_NEAR(Runs[1].Rect.left(), Metrics(BasePixels, true).horizontalAdvance(QStringLiteral("b")), 1e-9);
}

TEST_F(HtmlBaseTest, HiddenTextTakesNoWidthAndUnclosedTagsEndTheText)
{
    // Text between <Z> and </Z> gives no run, and "b" starts right after "a".
    Draw(QStringLiteral("a<Z>hidden text</Z>b"), QRectF(0, 0, 300, 200), false);
    ASSERT_EQ(Texts(), QStringList({"a", "b"}));
    EXPECT_NEAR(Runs[1].Rect.left(), Metrics().horizontalAdvance(QStringLiteral("a")), 1e-9);

    // A '<' with no closing '>' drops everything from it to the end, whether or not text follows
    // the tag name.
    for (const QString& text : {QStringLiteral("abc<B def ghi"), QStringLiteral("abc<B")}) {
        Runs.clear();
        Draw(text, QRectF(0, 0, 300, 200), false);
        EXPECT_EQ(Texts(), QStringList({"abc"})) << text.toStdString();
    }
}

TEST_F(HtmlBaseTest, ListItemsGetBulletsAndAreIndented)
{
    const double lineHeight = Metrics().height() + 1;
    // The rectangle's left is 10: bullets sit at 10 and item text at 22, 12 pixels further in.
    Draw(QStringLiteral("<UL><LI>one<LI>two</UL>after"), QRectF(10, 0, 300, 200));
    ASSERT_EQ(Texts(),
              QStringList({QStringLiteral("\u2022"), "one", QStringLiteral("\u2022"), "two", "after"}));
    // UL ends its own (empty) line; each LI starts a line.
    EXPECT_DOUBLE_EQ(Runs[0].Rect.left(), 10);
    EXPECT_NEAR(Runs[0].Rect.top(), lineHeight, 1e-9);
    EXPECT_DOUBLE_EQ(Runs[1].Rect.left(), 22);
    EXPECT_DOUBLE_EQ(Runs[1].Rect.top(), Runs[0].Rect.top());
    EXPECT_DOUBLE_EQ(Runs[2].Rect.left(), 10);
    EXPECT_NEAR(Runs[2].Rect.top(), 2 * lineHeight, 1e-9);
    EXPECT_DOUBLE_EQ(Runs[3].Rect.left(), 22);
    EXPECT_EQ(Runs[0].Color, BaseColor);
    EXPECT_EQ(Runs[0].Font.family(), QStringLiteral("DejaVu Sans"));
    // After the list the level is 0 again; "after" follows "two" on its line.
    EXPECT_DOUBLE_EQ(Runs[4].Rect.top(), Runs[3].Rect.top());

    // The second level indents by 12 more and uses the other bullet.
    Runs.clear();
    // Two ULs before LI put the item at level 2: bullet "o" at 22 and its text at 34.
    Draw(QStringLiteral("<UL><UL><LI>x</UL></UL>"), QRectF(10, 0, 300, 200));
    ASSERT_EQ(Texts(), QStringList({"o", "x"}));
    EXPECT_DOUBLE_EQ(Runs[0].Rect.left(), 22);
    EXPECT_DOUBLE_EQ(Runs[1].Rect.left(), 34);
}

TEST_F(HtmlBaseTest, SquareBulletsRulesAndErrorMarksAreDrawnOnTheCanvas)
{
    const double lineHeight = Metrics().height() + 1;
    // A green square bullet, a magenta rule and an error zigzag in one centred paragraph.
    Draw(QStringLiteral("<UL><LI TYPE=\"square\" COLOR=\"#00ff00\">x</UL><HR COLOR=\"#ff00ff\"><E>bad</E>"),
         QRectF(10, 0, 300, 200), true, TTextAlign::Center);
    const QRect square = Ink(0xFF00FF00);
    // The square is about 8 by 8 and starts 2 pixels below the top of the item's line, which is
    // the second line because UL ends the first.
    EXPECT_NEAR(square.width(), 8, 1);
    EXPECT_NEAR(square.height(), 8, 1);
    EXPECT_NEAR(square.top(), lineHeight + 2, 1);
    // The square's place is taken by the run's x minus the 12 pixels of the bullet.
    ASSERT_GE(Runs.size(), 1u);
    EXPECT_NEAR(square.left(), Runs[0].Rect.left() - 12, 1.0);
    // A rule spans the whole width, also in a centred paragraph.
    const QRect rule = Ink(0xFFFF00FF);
    EXPECT_EQ(rule.left(), 10);
    // The rectangle runs from x 10 for 300 pixels, so the last painted column is 309.
    EXPECT_EQ(rule.right(), 309);
    EXPECT_TRUE(Ink(0xFFFF0000).isValid()); // the zigzag under "bad"
    // The engine reports that it drew decorations, and their bounds include the square's centre.
    EXPECT_TRUE(Engine.DrewDecorations());
    EXPECT_TRUE(Engine.DecorationBounds().contains(QRectF(square).center()));
}

TEST_F(HtmlBaseTest, LinksShadowAndHighlight)
{
    // The trailing space of "link " stays inside the link run; the SHAD text gives two runs and HI
    // one.
    Draw(QStringLiteral("<A href=\"x\">link </A>n<SHAD>s</SHAD><HI>h</HI>"), QRectF(0, 0, 300, 200));
    ASSERT_EQ(Texts(), QStringList({"link ", "n", "s", "s", "h"}));
    EXPECT_EQ(Runs[0].Color, 0xFF87CEEBu);
    EXPECT_TRUE(Runs[0].Font.underline());
    EXPECT_EQ(Runs[1].Color, BaseColor);
    EXPECT_FALSE(Runs[1].Font.underline());
    // The shadow copy comes first, one pixel right and down, grey, word-wrapped.
    EXPECT_EQ(Runs[2].Color, 0xFFA9A9A9u);
    EXPECT_EQ(Runs[2].Rect, Runs[3].Rect.translated(1, 1));
    EXPECT_TRUE(Runs[2].WordWrap);
    EXPECT_EQ(Runs[3].Color, BaseColor);
    // Highlighted text is drawn white over a background whose pixels match the base blue.
    EXPECT_EQ(Runs[4].Color, 0xFFFFFFFFu);
    EXPECT_TRUE(Ink(0xFF0000FF).isValid()); // the highlight background
}

TEST_F(HtmlBaseTest, SubscriptAndSuperscriptMoveTheRunBox)
{
    const double t = Metrics().height();
    // Line gap 0, so a plain line is exactly t high.
    Draw(QStringLiteral("a<SUB>b</SUB><SUP>c</SUP>"), QRectF(0, 0, 300, 200), true, TTextAlign::Leading, 0);
    ASSERT_EQ(Texts(), QStringList({"a", "b", "c"}));
    // The line grows by a quarter of the text height below and above.
    EXPECT_NEAR(Runs[0].Rect.bottom(), t + t / 4, 1e-9);
    EXPECT_NEAR(Runs[1].Rect.bottom(), t + t / 4 + t / 4, 1e-9);
    EXPECT_NEAR(Runs[2].Rect.bottom(), t, 1e-9);
}

TEST_F(HtmlBaseTest, IndentTagsAndImages)
{
    Draw(QStringLiteral("<IND X=\"50\">x"), QRectF(10, 0, 300, 200));
    ASSERT_EQ(Texts(), QStringList({"x"}));
    // IND X adds 50 to the rectangle's left of 10.
    EXPECT_DOUBLE_EQ(Runs[0].Rect.left(), 60);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dot.png"));
    QImage dot(10, 5, QImage::Format_ARGB32);
    dot.fill(0xFFFF0000);
    ASSERT_TRUE(dot.save(file));
    Runs.clear();
    // The 10 by 5 picture is drawn 20 wide; the missing file draws nothing and takes no width, so
    // "c" follows "b" directly.
    Draw(QStringLiteral("a<IMG SRC=\"file://%1\" WIDTH=\"20\">b<IMG SRC=\"file:///no/such.png\">c").arg(file),
         QRectF(10, 0, 300, 200));
    ASSERT_EQ(Texts(), QStringList({"a", "b", "c"}));
    const double a = Metrics().horizontalAdvance(QStringLiteral("a"));
    EXPECT_NEAR(Runs[1].Rect.left(), 10 + a + 20, 1e-9);
    EXPECT_NEAR(Runs[2].Rect.left(), Runs[1].Rect.left() + Metrics().horizontalAdvance(QStringLiteral("b")),
                1e-9);
    // Only WIDTH given: the height keeps the picture's aspect.
    const QRect red = Ink(0xFFFF0000);
    EXPECT_NEAR(red.left(), 10 + a, 1);
    EXPECT_EQ(red.top(), 0);
    EXPECT_NEAR(red.width(), 20, 1);
    // Height 10 comes from 5 × 20 / 10.
    EXPECT_EQ(red.height(), 10);
}

TEST_F(HtmlBaseTest, EmptyRectangleDrawsNothing)
{
    // Zero width, then zero height: neither the paragraph background nor any run is drawn.
    Draw(QStringLiteral("<P BGCOLOR=\"#ff0000\">text"), QRectF(0, 0, 0, 100));
    Draw(QStringLiteral("<P BGCOLOR=\"#ff0000\">text"), QRectF(0, 0, 100, 0));
    EXPECT_TRUE(Runs.empty());
    EXPECT_FALSE(Ink().isValid());
}

TEST_F(HtmlBaseTest, LinesStopAtTheRectangleBottomAndTheCanvasIsRestored)
{
    const double lineHeight = Metrics().height() + 1;
    QPainter painter(&Image);
    painter.setFont(Font);
    painter.setBrush(QColor::fromRgba(BaseColor));
    painter.setPen(QPen(Qt::green, 3));
    // The rectangle holds 2.5 line heights; "3" would end below its bottom, so only two lines are
    // drawn.
    Engine.HtmlOutEx(painter, QRectF(0, 0, 300, 2.5 * lineHeight),
                     QStringLiteral("<B><FONT COLOR=\"#ff0000\">1<BR>2<BR>3<BR>4"), 1, 0xFF87CEEB, true,
                     TTextAlign::Leading, TTextAlign::Leading);
    EXPECT_EQ(Texts(), QStringList({"1", "2"}));
    // Bold, the red colour and any size change made by the mark-up are undone on the painter, and
    // the pen set here keeps its width.
    EXPECT_FALSE(painter.font().bold());
    EXPECT_NEAR(Px(painter.font()), BasePixels, 1e-9);
    EXPECT_EQ(painter.brush().color().rgba(), BaseColor);
    EXPECT_EQ(painter.pen().widthF(), 3.0);
}

TEST_F(HtmlBaseTest, WithoutHandlerTheCanvasDrawsTheText)
{
    Engine.FOnFillText = nullptr;
    Draw(QStringLiteral("<FONT COLOR=\"#ff0000\">Text</FONT>"), QRectF(20, 30, 300, 200));
    const QRect ink = Ink();
    ASSERT_TRUE(ink.isValid());
    // With no recorder the engine paints the glyphs, and the ink stays within the text's line box.
    EXPECT_GE(ink.left(), 19); // antialiased edge
    EXPECT_GE(ink.top(), 30);
    EXPECT_LE(ink.bottom(), 30 + Metrics().height() + 1);
}

} // namespace
