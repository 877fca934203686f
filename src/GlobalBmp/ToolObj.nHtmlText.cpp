#include "ToolObj.nHtmlText.h"

#include "Sys.RectFit.h"

#include <QFontMetricsF>
#include <QTransform>
#include <memory>

namespace {

constexpr quint32 LinkColor = 0xFF87CEEB;
constexpr int LineGap = 1;
// The engine never stops for lack of height: the box's height only decides the shrinking.
constexpr double LayoutHeight = 65535;

// Saves the painter's state now and restores it at the end of the scope, also on an exception.
auto SavedState(QPainter& APainter)
{
    APainter.save();
    auto restore = [](QPainter* p) { p->restore(); };
    return std::unique_ptr<QPainter, decltype(restore)>(&APainter, restore);
}

} // namespace

void THtmlText::FillHtmlText(QPainter& ACanvas, const QRectF& ARectDst, const QString& AText, bool AWordWrap,
                             float AOpacity, TTextAlign ATextAlignH, TTextAlign ATextAlignV)
{
    FPathList.clear();
    if (!(ARectDst.width() > 0 && ARectDst.height() > 0) || !ACanvas.isActive()) return;
    const QRectF layoutRect(ARectDst.left(), ARectDst.top(), ARectDst.width(), LayoutHeight);
    const auto layOut = [&](THtmlBase& AEngine) {
        AEngine.HtmlOutEx(ACanvas, layoutRect, AText, LineGap, LinkColor, AWordWrap, ATextAlignH,
                          ATextAlignV);
    };

    // First the runs are collected in layout coordinates; what the engine draws itself is clipped
    // away here, because its place is only known once the runs are.
    QRectF bounds;
    bool decorated = false;
    {
        const auto state = SavedState(ACanvas);
        ACanvas.setClipRect(QRectF(), Qt::ReplaceClip);
        THtmlBase engine;
        engine.FOnFillText = [this](QPainter& canvas, const QRectF& rect, const QString& run, bool, float,
                                    TFillTextFlags, TTextAlign,
                                    TTextAlign vAlign) { FillTextToPath(canvas, rect, run, vAlign); };
        layOut(engine);
        engine.FOnFillText = nullptr;
        bounds = engine.DecorationBounds();
        decorated = engine.DrewDecorations();
    }
    for (const TPathItem& item : FPathList)
        if (!item.PathData.isEmpty()) bounds |= item.PathData.boundingRect();
    if (bounds.isNull()) return;

    double scale = 1;
    if (bounds.width() > ARectDst.width() || bounds.height() > ARectDst.height()) {
        double ratio = 0;
        FitRect(QRectF(QPointF(0, 0), bounds.size()), QRectF(QPointF(0, 0), ARectDst.size()), &ratio);
        if (ratio > 0) scale = 1 / ratio;
    }
    QTransform transform;
    transform.translate(
        ARectDst.left() + TextAlignOffset(ATextAlignH, ARectDst.width() - bounds.width() * scale),
        ARectDst.top() + TextAlignOffset(ATextAlignV, ARectDst.height() - bounds.height() * scale));
    transform.scale(scale, scale);
    transform.translate(-bounds.left(), -bounds.top());

    const auto state = SavedState(ACanvas);
    ACanvas.setRenderHint(QPainter::Antialiasing);
    if (decorated) {
        // The same layout once more, now drawing its backgrounds, bullets, rules and images where
        // the runs go; the runs themselves are already paths.
        const auto decorationState = SavedState(ACanvas);
        ACanvas.setClipRect(ARectDst, Qt::IntersectClip);
        ACanvas.setTransform(transform, true);
        THtmlBase engine;
        engine.FOnFillText = [](QPainter&, const QRectF&, const QString&, bool, float, TFillTextFlags,
                                TTextAlign, TTextAlign) {};
        layOut(engine);
    }
    ACanvas.setOpacity(AOpacity);
    for (const TPathItem& item : FPathList) {
        if (item.PathData.isEmpty()) continue;
        const QPainterPath path = transform.map(item.PathData);
        ACanvas.fillPath(path, item.Fill);
        if (item.Stroke.style() != Qt::NoPen) ACanvas.strokePath(path, item.Stroke);
    }
}

void THtmlText::FillTextToPath(QPainter& ACanvas, const QRectF& ARect, const QString& AText,
                               TTextAlign AVTextAlign)
{
    TPathItem& item = FPathList.emplace_back();
    const QFont font(ACanvas.font(), ACanvas.device());
    const QFontMetricsF metrics(font, ACanvas.device());
    const double textHeight = metrics.height();
    const double top = ARect.top() + TextAlignOffset(AVTextAlign, ARect.height() - textHeight);
    // addText puts the baseline at the point; the run's box starts at its top-left corner.
    item.PathData.addText(ARect.left(), top + metrics.ascent(), font, AText);
    item.Stroke = ACanvas.pen();
    item.Fill = ACanvas.brush();
}

THtmlText& HtmlText()
{
    static THtmlText instance;
    return instance;
}
