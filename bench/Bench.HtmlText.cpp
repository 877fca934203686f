// Every text of every exported card goes through the mark-up renderer, so its speed bounds the
// export: one card's four texts laid out and filled into a 300-DPI picture.
#include "Bench.GuiApplication.h"
#include "ToolObj.nHtmlText.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// One text item of the card: mark-up, box in card pixels, font size in pixels, alignments and
// wrapping.
struct TCardText
{
    QString Markup;
    QRectF Box;
    double Pixels;
    TTextAlign AlignH;
    TTextAlign AlignV;
    bool WordWrap;
};

} // namespace

static void BM_HtmlTextCardAt300Dpi(benchmark::State& state)
{
    EnsureGuiApplication();
    QImage card(1011, 638, QImage::Format_ARGB32_Premultiplied); // 85.6 x 54 mm
    // 11811 dots per metre is 300 DPI (300 / 0.0254 ≈ 11811), so font pixel sizes set against this
    // image match a 300-DPI card.
    card.setDotsPerMeterX(11811);
    card.setDotsPerMeterY(11811);
    const TCardText texts[] = {
        {QStringLiteral(
             "<B>Anna-Katharina</B> <FONT COLOR=\"#c00000\">M&uuml;ller-L&uuml;denscheidt</FONT> 7b"),
         QRectF(380, 60, 600, 110), 58, TTextAlign::Leading, TTextAlign::Center, true},
        {QStringLiteral("Gymnasium am Stadtpark, Schuljahr 2024/2025, Klasse 7b"), QRectF(380, 190, 600, 90),
         38, TTextAlign::Leading, TTextAlign::Leading, true},
        {QStringLiteral("<I>g&uuml;ltig bis</I> 31.07.2025<BR><FONT SIZE=\"44\">Ausweis Nr. 000123</FONT>"),
         QRectF(380, 300, 600, 120), 36, TTextAlign::Leading, TTextAlign::Center, false},
        {QStringLiteral("Musterstrasse 12, 12345 Musterstadt, Telefon 01234 567890"),
         QRectF(30, 560, 950, 50), 32, TTextAlign::Center, TTextAlign::Center, false},
    };
    // One font is reused for all texts, and its pixel size is set again for each text before it
    // goes to the painter.
    QFont font(QStringLiteral("DejaVu Sans"));
    for (auto _ : state) {
        // Each pass starts from a white card, so every iteration draws the same picture.
        card.fill(Qt::white);
        // The painter is made inside the loop, so painting ends at the end of every pass.
        QPainter painter(&card);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        for (const TCardText& text : texts) {
            THtmlBase::SetFontPixelSize(font, text.Pixels, &card);
            painter.setFont(font);
            HtmlText().FillHtmlText(painter, text.Box, text.Markup, text.WordWrap, 1.0f, text.AlignH,
                                    text.AlignV);
        }
    }
    // One item is one whole card of four texts.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("cards");
}
BENCHMARK(BM_HtmlTextCardAt300Dpi)->Unit(benchmark::kMillisecond);
