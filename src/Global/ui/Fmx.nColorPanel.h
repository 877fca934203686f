#pragma once
// The colour picker's two controls: a colour box that shows a colour (over a checkerboard, so
// that transparency shows), and a colour panel that picks one: a saturation/brightness square,
// a hue strip at its right and an opacity strip under it.

#include <QPointer>
#include <QWidget>
#include <functional>

class TnColorBox : public QWidget
{
public:
    explicit TnColorBox(QWidget* AParent = nullptr);

    quint32 Color() const { return FColor; }
    void SetColor(quint32 AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    quint32 FColor = 0xFFFFFFFF;
};

class TnColorPanel : public QWidget
{
public:
    explicit TnColorPanel(QWidget* AParent = nullptr);

    quint32 Color() const { return FColor; }
    // Shows the colour; OnChange is not called.
    void SetColor(quint32 AValue);
    // A box that always shows the panel's colour (not owned).
    void SetColorBox(TnColorBox* AValue);
    // Called when the user picked a colour.
    std::function<void()> OnChange;

    // The three picking areas for the current size.
    QRect SaturationArea() const;
    QRect HueArea() const;
    QRect AlphaArea() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    enum class TDragPart { None, Saturation, Hue, Alpha };
    void PickAt(const QPoint& APos);
    void UpdateColorFromHsv();

    quint32 FColor = 0xFFFFFFFF;
    // Kept apart from the colour so that the hue survives grey and black.
    float FHue = 0;
    float FSaturation = 0;
    float FValue = 1;
    int FAlpha = 255;
    TDragPart FDrag = TDragPart::None;
    QPointer<TnColorBox> FColorBox;
};
