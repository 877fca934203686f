/*
 * Tests the HTML text painter returned by HtmlText(), which lays out simple HTML in a rectangle
 * and fills it with a QPainter. Each test renders onto a white canvas and finds the ink with Ink.
 * It compares that ink with PathBounds, the outlines the last call left in PathList, so the
 * layout's own size can be checked against what was painted; WordOutline adds an outside anchor
 * from Qt's text outlines. The cases cover alignment, uniform shrinking, wrapping before
 * shrinking, colours and strokes, and decorations. They also check identical pixels at any image
 * DPI and, through a child process of this same program, under other screen settings.
 */
#include "ToolObj.nHtmlText.h"

#include "ChildProcessTest.h"
#include "Sys.NumberFormat.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QImage NewCanvas(QSize ASize, int ADpi)
{
    QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
    // DPI is converted to dots per metre: 96 / 0.0254 gives about 3780.
    image.setDotsPerMeterX(qRound(ADpi / 0.0254));
    image.setDotsPerMeterY(qRound(ADpi / 0.0254));
    // White, so that Ink's default can treat every other pixel as ink.
    image.fill(Qt::white);
    return image;
}

// Defaults: a 20-pixel font, black fill, no stroke and no wrapping.
struct TStyle
{
    double Pixels = 20;
    QBrush Fill = QBrush(Qt::black);
    QPen Stroke = QPen(Qt::NoPen);
    bool WordWrap = false;
};

void Paint(QImage& AImage, const QString& AText, const QRectF& ARect, TTextAlign AH, TTextAlign AV,
           const TStyle& AStyle = TStyle())
{
    QPainter painter(&AImage);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The helper receives the image as its device; the DPI tests below check that the pixels do
    // not depend on the image's resolution.
    THtmlBase::SetFontPixelSize(font, AStyle.Pixels, &AImage);
    painter.setFont(font);
    painter.setBrush(AStyle.Fill);
    painter.setPen(AStyle.Stroke);
    // Each call replaces the shared PathList that PathBounds reads.
    HtmlText().FillHtmlText(painter, ARect, AText, AStyle.WordWrap, 1.0f, AH, AV);
}

QImage Render(const QString& AText, const QRectF& ARect, TTextAlign AH, TTextAlign AV,
              const TStyle& AStyle = TStyle(), QSize ASize = QSize(600, 300), int ADpi = 96)
{
    QImage image = NewCanvas(ASize, ADpi);
    Paint(image, AText, ARect, AH, AV, AStyle);
    return image;
}

// Bounds of the pixels that satisfy APick (by default: every pixel that is not white).
QRect Ink(const QImage& AImage, const std::function<bool(QRgb)>& APick = nullptr)
{
    QRect ink;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QRgb c = AImage.pixel(x, y);
            // Each matching pixel widens the bounds; with no match the QRect stays invalid, which
            // the tests take to mean nothing was painted.
            if (APick ? APick(c) : c != 0xFFFFFFFF) ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

bool Reddish(QRgb c)
{
    // Strongly red, with the two other channels kept low.
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool Greenish(QRgb c)
{
    return qGreen(c) > 180 && qRed(c) < 90 && qBlue(c) < 90;
}
bool Bluish(QRgb c)
{
    return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90;
}

// The union of the last call's run outlines, in layout coordinates.
QRectF PathBounds()
{
    QRectF bounds;
    // Reads the shared result of the last call, so it must come right after the Render it
    // describes.
    for (const TPathItem& item : HtmlText().PathList())
        bounds |= item.PathData.boundingRect();
    return bounds;
}

bool SamePixels(const QImage& A, const QImage& B)
{
    // Both images are converted to one format, so images of different formats are compared by
    // their pixels.
    const QImage a = A.convertToFormat(QImage::Format_ARGB32);
    const QImage b = B.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0) return false;
    return true;
}

// "Hello" in DejaVu Sans of 20 pixels as Qt outlines it, without the engine's size helpers.
QRectF WordOutline()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    QPainterPath path;
    // The baseline is at y 0, so the box lies mostly above 0; only its width and height are used.
    path.addText(0, 0, font, QStringLiteral("Hello"));
    return path.boundingRect();
}

TEST(HtmlText, ShortTextKeepsItsSizeAndIsPlacedByTheAlignments)
{
    const QRectF box(50, 40, 400, 200);
    const TTextAlign aligns[] = {TTextAlign::Leading, TTextAlign::Center, TTextAlign::Trailing};
    for (TTextAlign h : aligns)
        for (TTextAlign v : aligns) {
            SCOPED_TRACE(testing::Message() << int(h) << "/" << int(v));
            const QRect ink = Ink(Render(QStringLiteral("Hello"), box, h, v));
            // The natural size of the layout; near equality with the ink shows that short text is
            // not scaled.
            const QRectF natural = PathBounds();
            ASSERT_TRUE(ink.isValid());
            EXPECT_NEAR(ink.width(), natural.width(), 1.5);
            EXPECT_NEAR(ink.height(), natural.height(), 1.5);
            // An anchor outside the engine: the ink is as large as Qt's own outline of the word
            // in a font of 20 pixels.
            EXPECT_NEAR(ink.width(), WordOutline().width(), 1.5);
            EXPECT_NEAR(ink.height(), WordOutline().height(), 1.5);
            const auto place = [](TTextAlign a, double inkStart, double inkEnd, double boxStart,
                                  double boxEnd) {
                // Leading puts the ink at the box start, Trailing at the end minus the ink's
                // length, and Center halfway: in the box 50..450, ink 100 wide starts at 200.
                const double want = a == TTextAlign::Leading ? boxStart
                                    : a == TTextAlign::Trailing
                                        ? boxEnd - (inkEnd - inkStart)
                                        : (boxStart + boxEnd - (inkEnd - inkStart)) / 2;
                EXPECT_NEAR(inkStart, want, 1.0);
            };
            // QRect's right and bottom are inclusive, hence the + 1.
            place(h, ink.left(), ink.right() + 1, box.left(), box.right());
            place(v, ink.top(), ink.bottom() + 1, box.top(), box.bottom());
        }
}

TEST(HtmlText, LargeTextIsShrunkUniformlyToFit)
{
    struct Case
    {
        QString Text;
        QRectF Box;
        bool WidthLimits;
    };
    const Case cases[] = {
        {QStringLiteral("A fairly long line of text for a small box"), QRectF(20, 20, 120, 60), true},
        {QStringLiteral("1<BR>2<BR>3<BR>4<BR>5"), QRectF(20, 20, 200, 40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const QImage image = Render(c.Text, c.Box, TTextAlign::Center, TTextAlign::Center);
        const QRectF natural = PathBounds();
        // The smaller ratio decides: the long line is limited by the width of 120, the five lines
        // by the height of 40.
        const double scale = std::min(c.Box.width() / natural.width(), c.Box.height() / natural.height());
        ASSERT_LT(scale, 1.0);
        const QRect ink = Ink(image);
        // One pixel of slack on each side allows for anti-aliasing.
        EXPECT_TRUE(c.Box.adjusted(-1, -1, 1, 1).contains(QRectF(ink)));
        EXPECT_NEAR(ink.width(), natural.width() * scale, 2.0);
        EXPECT_NEAR(ink.height(), natural.height() * scale, 2.0);
        if (c.WidthLimits)
            EXPECT_NEAR(ink.width(), c.Box.width(), 2.0);
        else
            EXPECT_NEAR(ink.height(), c.Box.height(), 2.0);
    }
}

TEST(HtmlText, WordWrapComesBeforeShrinking)
{
    TStyle wrap;
    wrap.WordWrap = true;
    const QString text = QStringLiteral("alpha beta gamma delta epsilon");
    const QRect tall =
        Ink(Render(text, QRectF(0, 0, 130, 290), TTextAlign::Leading, TTextAlign::Leading, wrap));
    const QRectF natural = PathBounds();
    // Wrapping keeps every line within the width of 130.
    EXPECT_LE(tall.right(), 130);
    EXPECT_NEAR(tall.height(), natural.height(), 1.5); // wrapped, not shrunk
    EXPECT_GT(tall.height(), 60);                      // several lines

    const QRect low =
        Ink(Render(text, QRectF(0, 0, 130, 40), TTextAlign::Leading, TTextAlign::Leading, wrap));
    EXPECT_LE(low.bottom(), 41);
    // In the 40-high box the wrapped lines no longer fit and are shrunk together, so the block is
    // narrower as well.
    EXPECT_LT(low.width(), tall.width()); // the wrapped lines shrunk as a whole
}

TEST(HtmlText, RunsKeepTheirColoursAndTheStrokeOutlinesTheGlyphs)
{
    const QImage colours =
        Render(QStringLiteral("<FONT COLOR=\"#ff0000\">Red</FONT> <FONT COLOR=\"#0000ff\">Blue</FONT>"),
               QRectF(0, 0, 600, 300), TTextAlign::Leading, TTextAlign::Leading);
    const QRect red = Ink(colours, Reddish);
    const QRect blue = Ink(colours, Bluish);
    ASSERT_TRUE(red.isValid() && blue.isValid());
    // The red run is painted left of the blue one, each in its own colour.
    EXPECT_LT(red.right(), blue.left());

    TStyle stroked;
    // A red pen on white glyphs, so any red pixel can only come from the stroke.
    stroked.Stroke = QPen(QColor(0xFF, 0, 0), 2);
    stroked.Fill = QBrush(Qt::white);
    EXPECT_TRUE(Ink(Render(QStringLiteral("Outline"), QRectF(0, 0, 600, 300), TTextAlign::Leading,
                           TTextAlign::Leading, stroked),
                    Reddish)
                    .isValid());

    TStyle transparent;
    transparent.Stroke = QPen(QColor(0xFF, 0, 0, 0), 2);
    // A fully transparent pen must paint exactly like no pen.
    EXPECT_TRUE(SamePixels(
        Render(QStringLiteral("Fill"), QRectF(0, 0, 600, 300), TTextAlign::Leading, TTextAlign::Leading,
               transparent),
        Render(QStringLiteral("Fill"), QRectF(0, 0, 600, 300), TTextAlign::Leading, TTextAlign::Leading)));
}

TEST(HtmlText, EachCallPaintsOnlyItsOwnText)
{
    Render(QStringLiteral("one two three"), QRectF(0, 0, 600, 300), TTextAlign::Leading, TTextAlign::Leading);
    EXPECT_GE(HtmlText().PathList().size(), 1u);
    const QRect x =
        Ink(Render(QStringLiteral("x"), QRectF(0, 0, 600, 300), TTextAlign::Leading, TTextAlign::Leading));
    // The second call replaced the first call's outlines instead of adding to them.
    EXPECT_EQ(HtmlText().PathList().size(), 1u);
    EXPECT_LT(x.width(), 20);

    // A box of zero width paints nothing and leaves no outlines; empty text paints nothing either.
    EXPECT_FALSE(
        Ink(Render(QStringLiteral("x"), QRectF(0, 0, 0, 300), TTextAlign::Leading, TTextAlign::Leading))
            .isValid());
    EXPECT_TRUE(HtmlText().PathList().empty());
    EXPECT_FALSE(
        Ink(Render(QString(), QRectF(0, 0, 600, 300), TTextAlign::Leading, TTextAlign::Leading)).isValid());
}

TEST(HtmlText, DecorationsMoveAndShrinkWithTheTextAndStayInside)
{
    const QRectF box(100, 50, 120, 60);
    // A background colour, two bullet kinds and a rule, all aligned to the bottom right of a small
    // box.
    const QImage image = Render(QStringLiteral("<BODY BGTOPLEFT BGCOLOR=\"#ffff00\"><UL>"
                                               "<LI TYPE=\"SQUARE\" COLOR=\"#00ff00\">first item of the list"
                                               "<LI TYPE=\"CIRCLE\" COLOR=\"#00ff00\">second item</UL>"
                                               "<HR COLOR=\"#ff00ff\">"),
                                box, TTextAlign::Trailing, TTextAlign::Trailing);
    const QRect all = Ink(image);
    // Everything, decorations included, stays within the box once shrunk.
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QRectF(all)));
    EXPECT_TRUE(Ink(image, Greenish).isValid());
    // The opaque yellow background reached the canvas.
    EXPECT_TRUE(Ink(image, [](QRgb c) { return c == 0xFFFFFF00; }).isValid());

    // At scale 1 the bullet is placed with its line, not where the layout started.
    const QImage centred = Render(QStringLiteral("<UL><LI TYPE=\"SQUARE\" COLOR=\"#00ff00\">item</UL>"),
                                  QRectF(0, 0, 600, 300), TTextAlign::Center, TTextAlign::Center);
    const QRect bullet = Ink(centred, Greenish);
    const QRect text = Ink(centred, [](QRgb c) { return qGray(c) < 100; });
    ASSERT_TRUE(bullet.isValid() && text.isValid());
    EXPECT_LT(bullet.right(), text.left());
    // 12 pixels from bullet to text, 8 of them the square, and the glyph's own side bearing.
    EXPECT_GE(text.left() - bullet.right(), 3);
    EXPECT_LE(text.left() - bullet.right(), 9);
    // The bullet lies within 8 pixels of the text vertically, so it sits on its own line.
    EXPECT_GE(bullet.top(), text.top() - 8);
    EXPECT_LE(bullet.bottom(), text.bottom() + 8);
}

// What the device checks below render: fractional sizes, styles, colours, a stroke, shrinking.
QImage RenderSample(int ADpi)
{
    // A fractional font size, a half-transparent stroke of 0.5 pixel and wrapping in a small box.
    TStyle style;
    style.Pixels = 17.5;
    style.Stroke = QPen(QColor(0, 0, 0x80, 0x80), 0.5);
    style.WordWrap = true;
    return Render(
        QStringLiteral("Anna <B>M&uuml;ller</B><BR><FONT SIZE=\"13\" COLOR=\"#c00000\">Class 7b</FONT> "
                       "<I>2024</I> <U>and a few more words</U>"),
        QRectF(10, 10, 180, 60), TTextAlign::Center, TTextAlign::Center, style, QSize(200, 80), ADpi);
}

TEST(HtmlText, SamePixelsAtAnyDeviceDpi)
{
    const QImage at96 = RenderSample(96);
    EXPECT_TRUE(Ink(at96).isValid());
    // Every resolution must give exactly the same pixels as 96 DPI.
    for (int dpi : {72, 150, 300, 600}) {
        SCOPED_TRACE(dpi);
        EXPECT_TRUE(SamePixels(RenderSample(dpi), at96));
    }
}

// Environment variable that tells the child test where to write its PNG.
const char* const SampleFileVariable = "VEMITRA_HTMLTEXT_SAMPLE_PNG";

// The half of the next test that runs in a child process with another screen; only there does
// it exist.
CHILD_PROCESS_TEST(HtmlTextScreen, ChildRendersTheSample, SampleFileVariable)
{
    const QString file = qEnvironmentVariable(SampleFileVariable);
    QImage sample = RenderSample(96);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The screen's device pixel ratio and logical DPI go into the PNG's text, so the parent can
    // tell that the settings reached the child.
    sample.setText(QStringLiteral("Screen"), FormatGeneral(screen->devicePixelRatio()) + QLatin1Char('@') +
                                                 FormatGeneral(screen->logicalDotsPerInchY()));
    ASSERT_TRUE(sample.save(file));
}

TEST(HtmlTextScreen, SamePixelsOnAnyScreen)
{
    const QImage want = RenderSample(96);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sample.png"));
    struct Case
    {
        QStringList Environment;
        QString Screen; // device pixel ratio @ logical DPI, to show the setting took
    };
    // QT_SCALE_FACTOR doubles the device pixel ratio; the second case turns scaling off and sets a
    // font DPI of 150.
    const Case cases[] = {
        {{"QT_SCALE_FACTOR=2"}, "2@96"},
        {{"QT_ENABLE_HIGHDPI_SCALING=0", "QT_FONT_DPI=150"}, "1@150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Environment.join(QLatin1Char(' ')).toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& setting : c.Environment)
            environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        environment.insert(QLatin1String(SampleFileVariable), file);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same test program, filtered to the child test, with the changed environment.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HtmlTextScreen.ChildRendersTheSample")});
        // Waits up to 60 seconds; the merged output is printed if the exit code is not 0.
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        const QImage got(file);
        ASSERT_FALSE(got.isNull());
        EXPECT_EQ(got.text(QStringLiteral("Screen")), c.Screen);
        // The child's picture must match the one rendered here at 96 DPI.
        EXPECT_TRUE(SamePixels(got, want));
        // Removed so the next case cannot read a stale file.
        QFile::remove(file);
    }
}

} // namespace
