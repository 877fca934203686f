/*
 * Paints a colour swatch on a push button: first the normal button face, then a checkerboard, then
 * the colour over it. A partly transparent colour lets the squares show through.
 */
#include "Fmx.nColorButton.h"

#include <QPainter>

TnColorButton::TnColorButton(QWidget* AParent) : QPushButton(AParent)
{
    setMinimumSize(32, 20);
}

void TnColorButton::SetColor(quint32 AValue)
{
    if (FColor == AValue) return;
    FColor = AValue;
    update();
}

void TnColorButton::paintEvent(QPaintEvent* AEvent)
{
    QPushButton::paintEvent(AEvent);
    QPainter painter(this);
    // The swatch is inset 5 pixels at the sides and 4 at the top and bottom; a button too small
    // for that gets no swatch.
    const QRect swatch = rect().adjusted(5, 4, -5, -4);
    if (swatch.width() <= 0 || swatch.height() <= 0) return;
    // The checkerboard makes a transparent colour visible as such.
    const int cell = 4;
    for (int y = swatch.top(); y <= swatch.bottom(); y += cell)
        for (int x = swatch.left(); x <= swatch.right(); x += cell) {
            const bool dark = ((x - swatch.left()) / cell + (y - swatch.top()) / cell) % 2 != 0;
            painter.fillRect(QRect(x, y, cell, cell).intersected(swatch),
                             dark ? QColor(0xC0C0C0) : Qt::white);
        }
    painter.fillRect(swatch, QColor::fromRgba(FColor));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
