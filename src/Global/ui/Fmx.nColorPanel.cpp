/*
 * Implements a colour box that paints a 0xAARRGGBB colour over a checkerboard, and a colour panel
 * that keeps its colour both as that value and as separate hue, saturation, brightness and alpha.
 * SetColor splits an incoming colour into those parts without calling OnChange. A left press
 * chooses the area being dragged, and each press or move goes through PickAt: it updates one part,
 * rebuilds the colour in UpdateColorFromHsv, passes it to the linked box and calls OnChange. The
 * three areas are worked out again from the current size on every paint and hit test.
 */
#include "Fmx.nColorPanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// These are pixel sizes: the width of the hue and opacity strips, and the gap between them and the
// square.
constexpr int StripWidth = 14;
constexpr int Gap = 4;

// Fills the rectangle with white, then greys every other 6-pixel cell; cells at the right and
// bottom edges are cut to the rectangle.
void PaintCheckerboard(QPainter& APainter, const QRect& ARect)
{
    constexpr int cell = 6;
    APainter.fillRect(ARect, Qt::white);
    for (int y = ARect.top(); y <= ARect.bottom(); y += cell)
        for (int x = ARect.left(); x <= ARect.right(); x += cell)
            if (((x - ARect.left()) / cell + (y - ARect.top()) / cell) % 2 == 1)
                APainter.fillRect(QRect(x, y, cell, cell).intersected(ARect), QColor(0xCC, 0xCC, 0xCC));
}

} // namespace

TnColorBox::TnColorBox(QWidget* AParent) : QWidget(AParent)
{
    setMinimumHeight(24);
}

void TnColorBox::SetColor(quint32 AValue)
{
    FColor = AValue;
    update();
}

void TnColorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintCheckerboard(painter, rect());
    painter.fillRect(rect(), QColor::fromRgba(FColor));
    painter.setPen(QColor(0xA9, 0xA9, 0xA9));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TnColorPanel::TnColorPanel(QWidget* AParent) : QWidget(AParent)
{
    setMinimumSize(64, 64);
    setFocusPolicy(Qt::NoFocus);
}

void TnColorPanel::SetColor(quint32 AValue)
{
    FColor = AValue;
    const QColor color = QColor::fromRgba(AValue);
    float h = 0, s = 0, v = 0, a = 0;
    color.getHsvF(&h, &s, &v, &a);
    if (h >= 0) // -1 for greys: keep the hue the user had
        FHue = h;
    FSaturation = s;
    FValue = v;
    // Alpha is read from the raw value as 0..255, not from the fraction that getHsvF returns.
    FAlpha = qAlpha(AValue);
    if (FColorBox) FColorBox->SetColor(FColor);
    update();
}

void TnColorPanel::SetColorBox(TnColorBox* AValue)
{
    FColorBox = AValue;
    if (AValue) AValue->SetColor(FColor);
}

QRect TnColorPanel::SaturationArea() const
{
    // The square gets whatever the strips and the gap leave, but at least 1 pixel each way; a
    // 100x100 panel, for example, gives an 82x82 square.
    return QRect(0, 0, std::max(1, width() - StripWidth - Gap), std::max(1, height() - StripWidth - Gap));
}

QRect TnColorPanel::HueArea() const
{
    const QRect sat = SaturationArea();
    // The hue strip starts one gap to the right of the square and matches its height; for a
    // 100x100 panel it spans x 86..99.
    return QRect(sat.right() + 1 + Gap, 0, StripWidth, sat.height());
}

QRect TnColorPanel::AlphaArea() const
{
    const QRect sat = SaturationArea();
    return QRect(0, sat.bottom() + 1 + Gap, sat.width(), StripWidth);
}

void TnColorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect sat = SaturationArea();
    const QRect hue = HueArea();
    const QRect alpha = AlphaArea();

    // Saturation runs left to right, brightness bottom to top.
    QLinearGradient horizontal(sat.topLeft(), sat.topRight());
    horizontal.setColorAt(0, Qt::white);
    horizontal.setColorAt(1, QColor::fromHsvF(FHue, 1, 1));
    painter.fillRect(sat, horizontal);
    QLinearGradient vertical(sat.topLeft(), sat.bottomLeft());
    vertical.setColorAt(0, QColor(0, 0, 0, 0));
    vertical.setColorAt(1, Qt::black);
    painter.fillRect(sat, vertical);

    QLinearGradient hues(hue.topLeft(), hue.bottomLeft());
    // The seven stops sit at sixths of the strip; the last one uses hue 0 again, so the strip ends
    // on the same colour it starts with.
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsvF(i == 6 ? 0 : i / 6.0f, 1, 1));
    painter.fillRect(hue, hues);

    PaintCheckerboard(painter, alpha);
    // The opacity strip fades the current colour from fully clear to fully opaque, whatever alpha
    // the colour itself has.
    QColor opaque = QColor::fromRgba(FColor);
    opaque.setAlpha(255);
    QColor clear = opaque;
    clear.setAlpha(0);
    QLinearGradient alphas(alpha.topLeft(), alpha.topRight());
    alphas.setColorAt(0, clear);
    alphas.setColorAt(1, opaque);
    painter.fillRect(alpha, alphas);

    // Markers of the current position in each area.
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // Saturation maps to x and inverted brightness to y, over the square's last pixel index, so
    // brightness 1 is drawn on the top row.
    const QPoint satPos(sat.left() + qRound(FSaturation * (sat.width() - 1)),
                        sat.top() + qRound((1 - FValue) * (sat.height() - 1)));
    painter.drawEllipse(satPos, 4, 4);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(satPos, 5, 5);
    const int hueY = hue.top() + qRound(FHue * (hue.height() - 1));
    painter.drawRect(hue.left(), hueY - 1, hue.width() - 1, 2);
    const int alphaX = alpha.left() + qRound(FAlpha / 255.0 * (alpha.width() - 1));
    painter.drawRect(alphaX - 1, alpha.top(), 2, alpha.height() - 1);
}

void TnColorPanel::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton) return;
    const QPoint pos = AEvent->position().toPoint();
    if (SaturationArea().contains(pos))
        FDrag = TDragPart::Saturation;
    else if (HueArea().contains(pos))
        FDrag = TDragPart::Hue;
    else if (AlphaArea().contains(pos))
        FDrag = TDragPart::Alpha;
    else
        FDrag = TDragPart::None;
    // A press outside all three areas sets FDrag to None, so PickAt changes nothing and the moves
    // that follow are ignored.
    PickAt(pos);
}

void TnColorPanel::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (FDrag != TDragPart::None) PickAt(AEvent->position().toPoint());
}

void TnColorPanel::mouseReleaseEvent(QMouseEvent*)
{
    FDrag = TDragPart::None;
}

void TnColorPanel::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The panel stays square: its width follows its height.
    if (width() != height()) setFixedWidth(height());
}

void TnColorPanel::PickAt(const QPoint& APos)
{
    // Maps a coordinate to 0..1 across a length in pixels, clamped so that a drag outside the area
    // stops at its edge; for example, x 41 in an 82-wide square gives 41/81, about 0.506.
    auto fraction = [](int AValue, int AStart, int ALength) {
        return std::clamp(float(AValue - AStart) / float(std::max(1, ALength - 1)), 0.0f, 1.0f);
    };
    switch (FDrag) {
    case TDragPart::None:
        return;
    case TDragPart::Saturation: {
        const QRect sat = SaturationArea();
        FSaturation = fraction(APos.x(), sat.left(), sat.width());
        FValue = 1 - fraction(APos.y(), sat.top(), sat.height());
        break;
    }
    case TDragPart::Hue: {
        const QRect hue = HueArea();
        // The hue is capped just below 1, the top of the hue range.
        FHue = std::min(fraction(APos.y(), hue.top(), hue.height()), 0.9999f);
        break;
    }
    case TDragPart::Alpha: {
        const QRect alpha = AlphaArea();
        // Alpha is stored as 0..255: the right end gives 255, and x 41 in an 82-wide strip gives
        // qRound(41/81*255) = 129.
        FAlpha = qRound(fraction(APos.x(), alpha.left(), alpha.width()) * 255);
        break;
    }
    }
    UpdateColorFromHsv();
    if (OnChange) OnChange();
}

void TnColorPanel::UpdateColorFromHsv()
{
    // Builds the colour from the stored parts, so a hue kept while the colour was grey is used
    // again as soon as saturation returns.
    QColor color = QColor::fromHsvF(FHue, FSaturation, FValue);
    color.setAlpha(FAlpha);
    FColor = color.rgba();
    if (FColorBox) FColorBox->SetColor(FColor);
    update();
}
