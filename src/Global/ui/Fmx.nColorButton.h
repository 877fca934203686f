#pragma once
// A push button that shows a colour (over a checkerboard, as the colour box does). It only shows
// the colour: what a click does (ask for another colour through the dialog helper) is its form's
// business, so that the question goes through the presenter seam like every other one.

#include <QPushButton>

class TnColorButton : public QPushButton
{
public:
    explicit TnColorButton(QWidget* AParent = nullptr);

    // 0xAARRGGBB.
    quint32 Color() const { return FColor; }
    // Shows the colour; no signal is emitted.
    void SetColor(quint32 AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    quint32 FColor = 0xFF000000;
};
