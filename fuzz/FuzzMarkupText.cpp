// Fuzz target for the mark-up text engine and its renderer, which draw every text item of a
// layout; the text comes from layout files and from participant data. The first input byte picks
// the horizontal and vertical alignment, word wrap and the box; the rest, read as UTF-8, is the
// text. Properties: the engine leaves the canvas's font, brush and pen as they were, and what the
// renderer paints lies inside the box.

#include "FuzzSupport.h"
#include "ToolObj.HtmlBase.h"
#include "ToolObj.nHtmlText.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

// The anti-aliased edge and the outline's half width may reach this far past the box.
constexpr int kEdge = 2;

const TTextAlign kAligns[] = {TTextAlign::Leading, TTextAlign::Center, TTextAlign::Trailing};

QImage& Canvas()
{
    static QImage image(240, 120, QImage::Format_ARGB32_Premultiplied);
    return image;
}

QFont ItemFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    THtmlBase::SetFontPixelSize(font, 14, &Canvas());
    return font;
}

void Prepare(QPainter& APainter, const QFont& AFont)
{
    APainter.setFont(AFont);
    APainter.setBrush(QColor(Qt::black));
    APainter.setPen(QPen(QColor(Qt::red), 0.5));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::StartGuiApplication();
    Canvas().setDotsPerMeterX(3780);
    Canvas().setDotsPerMeterY(3780);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    uint8_t selector = 0;
    QByteArray bytes;
    if (!Fuzz::Split(AData, ASize, &selector, &bytes)) return 0;
    const QString text = QString::fromUtf8(bytes);
    const TTextAlign h = kAligns[selector % 3];
    const TTextAlign v = kAligns[(selector / 3) % 3];
    const bool wrap = (selector / 9) % 2 == 0;
    const QRectF box = (selector / 18) % 2 == 0 ? QRectF(10, 10, 200, 90) : QRectF(5, 5, 40, 12);
    const QFont font = ItemFont();
    QImage& image = Canvas();

    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Prepare(painter, font);
        THtmlBase engine;
        engine.HtmlOutEx(painter, box, text, 1, 0xFF0000FF, wrap, h, v);
        Fuzz::Check(painter.font() == font, "the engine changed the canvas's font");
        Fuzz::Check(painter.brush().color() == QColor(Qt::black), "the engine changed the canvas's brush");
        Fuzz::Check(painter.pen().color() == QColor(Qt::red), "the engine changed the canvas's pen");
    }

    // The renderer shrinks what does not fit: nothing of it lands outside the box.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Prepare(painter, font);
        HtmlText().FillHtmlText(painter, box, text, wrap, 0.8f, h, v);
    }
    const QRect inside = box.toAlignedRect().adjusted(-kEdge, -kEdge, kEdge, kEdge);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y))
                Fuzz::Check(image.pixel(x, y) == 0xFFFFFFFFu, "the renderer painted outside the box");
    return 0;
}
