// The status mark-up as Qt rich text, read back through Qt's own rich-text reader: which text
// comes out in which size, colour and style.
#include "ToolClass.nHtmlMarkup.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One stretch of text that has a single character format, as Qt's reader split it. Default member
// values mark a property the fragment does not set.
struct TRun
{
    QString Text;
    bool Bold = false;
    bool Underline = false;
    bool Sub = false;
    double Points = 0; // 0: the document's own size
    QString Color;     // empty: the document's own colour
};

// Converts the mark-up with nHtmlMarkup::ToRichText, lets QTextDocument parse it, and collects one
// TRun for every fragment of every block in document order. When APlain is given, it receives the
// raw text.
std::vector<TRun> Runs(const QString& AMarkup, QString* APlain = nullptr)
{
    QTextDocument document;
    // A fixed default font gives the document one known size. Fragments that set no size of their
    // own then report 0 below rather than this size.
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    document.setHtml(nHtmlMarkup::ToRichText(AMarkup));
    // Raw text keeps line breaks (U+2028) and no-break spaces apart from the rest.
    if (APlain) *APlain = document.toRawText();
    std::vector<TRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            TRun run;
            run.Text = fragment.text();
            // Any weight from QFont::Bold upward counts as bold, so heavier weights also pass.
            run.Bold = format.fontWeight() >= QFont::Bold;
            run.Underline = format.fontUnderline();
            run.Sub = format.verticalAlignment() == QTextCharFormat::AlignSubScript;
            // Only an explicitly set point size is recorded, so a run with 0 took the document's
            // own size.
            run.Points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0;
            // A colour is recorded only when the fragment sets a foreground. Upper-casing the hex
            // name lets "#ff0000" in the mark-up match "#FF0000" in the checks.
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                run.Color = format.foreground().color().name(QColor::HexRgb).toUpper();
            runs.push_back(run);
        }
    return runs;
}

// The run that holds AText.
TRun RunWith(const std::vector<TRun>& ARuns, const QString& AText)
{
    // The first run that contains AText wins, so the texts looked for must not appear in an
    // earlier run.
    for (const TRun& run : ARuns)
        if (run.Text.contains(AText)) return run;
    // ADD_FAILURE is non-fatal, so the helper can still return a default run and the calling test
    // carries on.
    ADD_FAILURE() << "no run holds \"" << AText.toStdString() << "\"";
    return TRun();
}

} // namespace

TEST(nHtmlMarkup, TheMainCaptionShowsTheJobSmallGreyAndLowered)
{
    QString plain;
    const auto runs =
        Runs(QStringLiteral("Select and create jobs <FONT size=\"9\" color=\"#909090\"><SUB> 2022-08-12 ABC "
                            "School</SUB></FONT>"),
             &plain);
    // simplified() folds the blanks around the subscript, so the check compares the words only.
    EXPECT_EQ(plain.simplified(), QStringLiteral("Select and create jobs 2022-08-12 ABC School"));
    const TRun caption = RunWith(runs, QStringLiteral("Select"));
    // The caption outside the FONT tag keeps the document's size and colour and is not lowered.
    EXPECT_EQ(caption.Points, 0);
    EXPECT_TRUE(caption.Color.isEmpty());
    EXPECT_FALSE(caption.Sub);
    const TRun job = RunWith(runs, QStringLiteral("ABC School"));
    EXPECT_EQ(job.Points, 9);
    EXPECT_EQ(job.Color, QStringLiteral("#909090"));
    EXPECT_TRUE(job.Sub);
}

// Sizes 1 to 5 give 8 to 16 points in steps of two, so 3 gives 12. The values 6 and 20 are taken
// as points as they stand. Tag and attribute names match in any case.
TEST(nHtmlMarkup, FontSizesAreLayoutTextSizesInPoints)
{
    struct TCase
    {
        const char* Tag;
        double Points;
    } cases[] = {
        {"<FONT size=\"1\">", 8},
        {"<FONT size=\"2\">", 10},
        {"<FONT size=\"3\">", 12},
        {"<FONT size=\"4\">", 14},
        {"<FONT size=\"5\">", 16},
        {"<FONT size=\"20\">", 20},
        {"<FONT size=\"6\">", 6},
        {"<font SIZE=\"14\">", 14},
        // Without quotes, zero or not a number: the size does not change.
        {"<FONT size=3>", 0},
        {"<FONT size=\"0\">", 0},
        {"<FONT size=\"x\">", 0},
    };
    for (const TCase& c : cases) {
        // Every tag wraps the same word, so RunWith always finds the run that the tag formatted.
        const auto runs = Runs(QLatin1String(c.Tag) + QStringLiteral("text</FONT>"));
        EXPECT_EQ(RunWith(runs, QStringLiteral("text")).Points, c.Points) << c.Tag;
    }
}

// Nested FONT tags each set their colour, and each closing tag restores the colour that was in
// effect before its opener.
TEST(nHtmlMarkup, ColoursAreHexOnlyAndFontCloseReturnsToTheColourBefore)
{
    auto runs =
        Runs(QStringLiteral("<FONT color=\"#ff0000\">red<FONT color=\"#00FF00\">green</FONT>back</FONT>own"));
    EXPECT_EQ(RunWith(runs, QStringLiteral("red")).Color, QStringLiteral("#FF0000"));
    EXPECT_EQ(RunWith(runs, QStringLiteral("green")).Color, QStringLiteral("#00FF00"));
    EXPECT_EQ(RunWith(runs, QStringLiteral("back")).Color, QStringLiteral("#FF0000"));
    // A colour name is no colour of the mark-up.
    runs = Runs(QStringLiteral("<FONT color=\"red\">named</FONT>"));
    EXPECT_TRUE(RunWith(runs, QStringLiteral("named")).Color.isEmpty());
}

// Closing tags at the start that have no opener are ignored. A bold closed before its font still
// ends both the bold and the font.
TEST(nHtmlMarkup, ClosersInAnyOrderAndWithoutOpenerAreTolerated)
{
    // The job panel's heading closes bold before its font, and every entry starts with a closer.
    const auto runs =
        Runs(QStringLiteral("</FONT></B></SUB></U><B><FONT size=\"12\" color=\"#909090\">Photos</B></FONT>"
                            "<FONT size=\"14\">&nbsp;<BR></FONT><U>must</U> plain"));
    const TRun heading = RunWith(runs, QStringLiteral("Photos"));
    EXPECT_TRUE(heading.Bold);
    EXPECT_EQ(heading.Points, 12);
    EXPECT_EQ(heading.Color, QStringLiteral("#909090"));
    const TRun must = RunWith(runs, QStringLiteral("must"));
    EXPECT_TRUE(must.Underline);
    EXPECT_FALSE(must.Bold);
    // After all closers, plain text falls back to the document's size, colour and weight, and
    // loses the underline.
    const TRun plain = RunWith(runs, QStringLiteral("plain"));
    EXPECT_FALSE(plain.Underline);
    EXPECT_FALSE(plain.Bold);
    EXPECT_EQ(plain.Points, 0);
    EXPECT_TRUE(plain.Color.isEmpty());
}

TEST(nHtmlMarkup, BreaksNoBreakSpacesAndLiteralCharacters)
{
    QString plain;
    Runs(QStringLiteral("a<BR>b&nbsp;c<br>x & z > w &amp; &lt;B&gt;<P>kept"), &plain);
    // BR becomes U+2028 and &nbsp; becomes U+00A0. A lone "&" or ">" stays as text, and &amp;,
    // &lt; and &gt; decode. The unknown P tag vanishes without leaving a break.
    EXPECT_EQ(plain, QStringLiteral("a\u2028b\u00A0c\u2028x & z > w & <B>kept"));
    // Between "<" and ">" is a tag, known or not: data text must be escaped.
    Runs(QStringLiteral("x < y > z"), &plain);
    // The text " y " between the brackets is taken as a tag and dropped. The blanks left on either
    // side collapse into one under HTML whitespace rules.
    EXPECT_EQ(plain, QStringLiteral("x z"));
    // A "<" without ">" is text to the end.
    Runs(QStringLiteral("<B>bold</B> and <unfinished"), &plain);
    // The text after an unclosed "<" is kept, including the "<" itself.
    EXPECT_EQ(plain, QStringLiteral("bold and <unfinished"));
}

// Data text passed through Escape shows verbatim and takes no effect: the tags and the entity-like
// characters inside it format nothing.
TEST(nHtmlMarkup, EscapedDataShowsAsItIsWithoutTakingEffect)
{
    const QString name = QStringLiteral("<B>x</B> & \"Co\" <BR><FONT size=\"20\">");
    QString plain;
    const auto runs = Runs(QStringLiteral("<FONT color=\"#FFFFFF\">") + nHtmlMarkup::Escape(name) +
                               QStringLiteral("</FONT>"),
                           &plain);
    EXPECT_EQ(plain, name);
    // A single fragment means nothing in the escaped name split the run or changed its format.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].Bold);
    EXPECT_EQ(runs[0].Points, 0);
}

TEST(nHtmlMarkup, TheTemplateHelpTextKeepsHeadingsAndBodiesApart)
{
    // The template screen's help entries after their marks were replaced.
    const QString heading = QStringLiteral("<B><FONT size=\"12\" color=\"#909090\">");
    const QString headingEnd = QStringLiteral("</B></FONT><BR>");
    const QString body = QStringLiteral("</FONT><FONT size=\"12\" color=\"#FFFFFF\">");
    const QString bodyEnd = QStringLiteral("</FONT><BR>");
    // The expected string has a line break (U+2028) after every heading and body, because each
    // ends in BR. The extra BR between the two entries gives two breaks in a row.
    const QString text = heading + QStringLiteral("Format") + headingEnd + body +
                         QStringLiteral("Ouput file format, \".jpg\" normally used.") + bodyEnd +
                         QStringLiteral("<BR>") + heading + QStringLiteral("Image loops") + headingEnd +
                         body +
                         QStringLiteral("the appropriate image loop checkboxes <U>must</U> be checked.") +
                         bodyEnd + body + QStringLiteral("Same for [GroupPhotoLoop].") + bodyEnd;
    QString plain;
    const auto runs = Runs(text, &plain);
    EXPECT_EQ(plain, QStringLiteral(
                         "Format\u2028Ouput file format, \".jpg\" normally used.\u2028\u2028Image "
                         "loops\u2028the appropriate image loop checkboxes must be checked.\u2028Same for "
                         "[GroupPhotoLoop].\u2028"));
    // Both headings must be bold, grey and 12 points, even though each closes B before FONT.
    for (const char* title : {"Format", "Image loops"}) {
        const TRun run = RunWith(runs, QLatin1String(title));
        EXPECT_TRUE(run.Bold) << title;
        EXPECT_EQ(run.Color, QStringLiteral("#909090")) << title;
        EXPECT_EQ(run.Points, 12) << title;
    }
    const TRun bodyRun = RunWith(runs, QStringLiteral("normally used"));
    EXPECT_FALSE(bodyRun.Bold);
    EXPECT_EQ(bodyRun.Color, QStringLiteral("#FFFFFF"));
    // The underlined word keeps the body's colour, and the underline ends at </U>.
    EXPECT_TRUE(RunWith(runs, QStringLiteral("must")).Underline);
    EXPECT_EQ(RunWith(runs, QStringLiteral("must")).Color, QStringLiteral("#FFFFFF"));
    EXPECT_FALSE(RunWith(runs, QStringLiteral("be checked")).Underline);
}
