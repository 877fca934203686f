// The HTML label: the status mark-up shown in its colours and wrapped to its width, and left
// alone by the product-name rewording of plain labels.
#include "Fmx.nHtmlLabel.h"
#include "ToolClass.nFMXTools.h"
#include "ToolClass.nHtmlMarkup.h"

#include <QImage>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Compares only the red, green and blue bytes: the alpha byte is masked off on both sides, so a
// pixel's transparency never stops it from counting.
int CountPixels(const QImage& AImage, QRgb AColor)
{
    int count = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if ((AImage.pixel(x, y) & 0xFFFFFF) == (AColor & 0xFFFFFF)) ++count;
    return count;
}

} // namespace

TEST(nHtmlLabel, ShowsTheMarkupInItsColoursAndDataLiterally)
{
    TnHtmlLabel label;
    // The style sheet paints black behind white text. WA_StyledBackground makes the black actually
    // get drawn, so white and red runs can be told from the background.
    label.setStyleSheet(QStringLiteral("background-color: #000000; color: #FFFFFF;"));
    label.setAttribute(Qt::WA_StyledBackground);
    label.SetText(QStringLiteral("<FONT size=\"20\" color=\"#FF0000\">RED</FONT><BR>") +
                  nHtmlMarkup::Escape(QStringLiteral("<B>x & y")));
    // <BR> becomes a line break in the plain text, and the escaped part comes back as its literal
    // characters rather than as a bold tag.
    EXPECT_EQ(label.PlainText(), QStringLiteral("RED\n<B>x & y"));
    // Sizing to heightForWidth(300) keeps both lines inside the grab.
    label.resize(300, label.heightForWidth(300));
    const QImage picture = label.grab().toImage();
    EXPECT_GT(CountPixels(picture, qRgb(255, 0, 0)), 20) << "the red run was not drawn in red";
    EXPECT_GT(CountPixels(picture, qRgb(255, 255, 255)), 5)
        << "the plain run was not drawn in the label's colour";
}

TEST(nHtmlLabel, WrapsToItsWidth)
{
    TnHtmlLabel label;
    label.SetText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    const int wide = label.heightForWidth(2000);
    const int narrow = label.heightForWidth(60);
    EXPECT_GT(wide, 0);
    // With twelve words, a width of 60 forces several lines, so the height must exceed three times
    // the one-line height measured at 2000.
    EXPECT_GT(narrow, 3 * wide);
    EXPECT_TRUE(label.hasHeightForWidth());
}

TEST(nHtmlLabel, TheProductNameRewordingPassesItBy)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* status = new TnHtmlLabel;
    status->SetText(QStringLiteral("<B>Lodix jobname</B>"));
    layout->addWidget(status);
    // The rewording walks every control on the form, but the HTML label's text, tags included,
    // must come out exactly as set.
    nFMXTools::ReplaceControlsText(&form, QStringLiteral("Lodix"), QStringLiteral("Vemitra"));
    EXPECT_EQ(status->Text(), QStringLiteral("<B>Lodix jobname</B>"));
}
