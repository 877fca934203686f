/*
 * Shows one control in a scroll view at a zoom. The scene holds FLayoutParent, the page box in
 * scroll-content pixels, and FScaledLayout inside it, scaled by the zoom, which holds the control
 * at page pixels. Realign derives the box position, the scale and the scene rect from the
 * control's size, the zoom and the viewport. SetControl, SetControlScale, resizes and the
 * control's own geometry changes all go through Realign, and BeginUpdate/EndUpdate put it off.
 * FKeepCentred records a centring done by a zoom change, so that later resizes centre again until
 * the user scrolls.
 */
#include "Fmx.nControlViewer.h"

#include "Sys.NumberFormat.h"

#include <QGraphicsRectItem>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

TnControlViewer::TnControlViewer(QWidget* AParent) : QGraphicsView(AParent)
{
    FScene = new QGraphicsScene(this);
    setScene(FScene);
    setFrameShape(QFrame::NoFrame);
    // With top-left alignment, centring comes only from the scene rect that TViewerGeometry
    // computes.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setBackgroundBrush(Qt::white);

    // This placeholder size is replaced by the first Realign.
    FLayoutParent = new QGraphicsRectItem(0, 0, 500, 500);
    FLayoutParent->setPen(Qt::NoPen);
    FLayoutParent->setBrush(Qt::white);
    // The box takes no presses, so presses on it reach the view and can pan.
    FLayoutParent->setAcceptedMouseButtons(Qt::NoButton);
    FScene->addItem(FLayoutParent);

    FScaledLayout = new QGraphicsRectItem(FLayoutParent);
    FScaledLayout->setPen(Qt::NoPen);
    FScaledLayout->setBrush(Qt::NoBrush);
    // The item paints nothing; it only carries the scale for the control.
    FScaledLayout->setFlag(QGraphicsItem::ItemHasNoContents);
    FScaledLayout->setAcceptedMouseButtons(Qt::NoButton);

    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { FKeepCentred = false; });

    // Lays out the empty page box from the start.
    SetControl(nullptr);
}

TnControlViewer::~TnControlViewer()
{
    // The control is not ours: keep the scene from deleting it with its items.
    if (FControl) {
        // The scene deletes its items when it is destroyed.
        FControl->setParentItem(nullptr);
        FScene->removeItem(FControl);
    }
}

void TnControlViewer::SetControl(QGraphicsWidget* AControl)
{
    // Showing the same control again keeps its parent and its resize connection.
    if (FControl && FControl != AControl) {
        disconnect(FControlResized);
        FControl->setParentItem(nullptr);
        FScene->removeItem(FControl);
    }
    FControl = AControl;
    if (AControl && AControl->parentItem() != FScaledLayout) {
        AControl->setParentItem(FScaledLayout);
        AControl->setPos(0, 0);
        // Any later resize of the control realigns the page box.
        FControlResized = connect(AControl, &QGraphicsWidget::geometryChanged, this, [this] { Realign(); });
    }
    // The zoom is set back to 1 before fitting; if BestFit finds no scale, the control stays at 1.
    FControlScale = 1;
    Realign();
    BestFit(true);
}

void TnControlViewer::SetControlScale(float AValue)
{
    const float value = TViewerGeometry::ClampScale(AValue, FAllowedScaleMin, FAllowedScaleMax);
    // An unchanged zoom neither realigns nor re-centres.
    if (TViewerGeometry::SameScale(value, FControlScale)) return;
    FControlScale = value;
    Realign();
    CenterView();
}

void TnControlViewer::BestFit(bool AAllowEnlarge)
{
    // The area without scroll bars: a fitted page needs none, so this is the area it gets.
    const std::optional<float> scale =
        TViewerGeometry::BestFitScale(UnscaledSize(), maximumViewportSize(), AAllowEnlarge);
    // With no fitted scale, the zoom stays as it is.
    if (scale) SetControlScale(*scale);
}

quint32 TnControlViewer::BackgroundColor() const
{
    return backgroundBrush().color().rgba();
}

void TnControlViewer::SetBackgroundColor(quint32 AValue)
{
    setBackgroundBrush(QColor::fromRgba(AValue));
}

void TnControlViewer::BeginUpdate()
{
    ++FUpdateCount;
}

void TnControlViewer::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing at 0.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Realign();
}

QSizeF TnControlViewer::UnscaledSize() const
{
    if (FControl) return FControl->size();
    return QSizeF(TViewerGeometry::EmptyPageSide, TViewerGeometry::EmptyPageSide);
}

void TnControlViewer::Realign()
{
    if (FUpdateCount > 0) return;
    const QSizeF page = UnscaledSize();
    const QSizeF visible = viewport()->size();
    const QRectF box = TViewerGeometry::PageBox(page, FControlScale, visible);
    // The sizes are compared before the box is changed, so the callback fires only on a real size
    // change.
    const bool resized = box.size() != FLayoutParent->rect().size();
    FLayoutParent->setPos(box.topLeft());
    FLayoutParent->setRect(0, 0, box.width(), box.height());
    FScaledLayout->setRect(0, 0, page.width(), page.height());
    // Scaling the inner item leaves its children in unscaled page coordinates.
    FScaledLayout->setScale(FControlScale);
    setSceneRect(TViewerGeometry::ContentRect(box, visible));
    if (resized && OnLayoutParentResize) OnLayoutParentResize();
}

void TnControlViewer::CenterView()
{
    FKeepCentred = true;
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

void TnControlViewer::resizeEvent(QResizeEvent* AEvent)
{
    // Realigned before the base handler, so the scroll ranges fit the new size.
    Realign();
    QGraphicsView::resizeEvent(AEvent);
    // Scroll bars come and go only after a zoom change has centred the view; the view stays
    // centred until the user scrolls.
    if (FKeepCentred) CenterView();
}

void TnControlViewer::StartPanning(QMouseEvent* AEvent)
{
    FMouse = AEvent->position();
    // Only a left press that no item accepted pans; any other press just records where the mouse
    // is.
    FPanning = !AEvent->isAccepted() && AEvent->button() == Qt::LeftButton;
    if (FPanning) AEvent->accept();
}

void TnControlViewer::mousePressEvent(QMouseEvent* AEvent)
{
    QGraphicsView::mousePressEvent(AEvent);
    StartPanning(AEvent);
}

void TnControlViewer::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (FPanning) {
        // With MouseMoving off, a panning press still swallows the moves, and they never reach the
        // base handler.
        if (!FMouseMoving) return;
        if (AEvent->buttons() & Qt::LeftButton) {
            FKeepCentred = false;
            const QPointF delta = AEvent->position() - FMouse;
            // A drag 10 pixels to the right lowers the scroll value by 10, so the content follows
            // the mouse.
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - RoundToInt(delta.x()));
            verticalScrollBar()->setValue(verticalScrollBar()->value() - RoundToInt(delta.y()));
            // The stored position is renewed each time, so the next delta measures only the new
            // movement.
            FMouse = AEvent->position();
        }
    }
    QGraphicsView::mouseMoveEvent(AEvent);
}

void TnControlViewer::mouseReleaseEvent(QMouseEvent* AEvent)
{
    FPanning = false;
    QGraphicsView::mouseReleaseEvent(AEvent);
}

void TnControlViewer::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    QGraphicsView::mouseDoubleClickEvent(AEvent);
    // This is read before StartPanning, which may itself accept the event.
    const bool taken = AEvent->isAccepted();
    StartPanning(AEvent);
    // A double click on the background fits the page again.
    if (!taken && FMouseBestFit) BestFit(true);
}

void TnControlViewer::wheelEvent(QWheelEvent* AEvent)
{
    const int delta = AEvent->angleDelta().y();
    // Without mouse zoom, or for a purely horizontal wheel, the wheel scrolls the view.
    if (!FMouseScaling || delta == 0) {
        FKeepCentred = false;
        QGraphicsView::wheelEvent(AEvent);
        return;
    }
    SetControlScale(TViewerGeometry::WheelScale(FControlScale, delta));
    AEvent->accept();
}
