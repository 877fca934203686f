#pragma once
// Mouse and wheel input for graphics views in tests, sent straight to the viewport as the window
// system would deliver it (positions in viewport pixels).

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QWheelEvent>

namespace ViewerMouse {

inline bool Send(QGraphicsView& AView, QEvent::Type AType, const QPointF& APos, Qt::MouseButton AButton,
                 Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift)
{
    QWidget* viewport = AView.viewport();
    QMouseEvent event(AType, APos, viewport->mapToGlobal(APos), AButton, AButtons, AShift);
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

inline bool Press(QGraphicsView& AView, const QPointF& APos, Qt::KeyboardModifiers AShift = Qt::NoModifier,
                  Qt::MouseButton AButton = Qt::LeftButton)
{
    return Send(AView, QEvent::MouseButtonPress, APos, AButton, AButton, AShift);
}

// A move with the left button held, or with no button (a hover) when AButtons is NoButton.
inline void Move(QGraphicsView& AView, const QPointF& APos, Qt::KeyboardModifiers AShift = Qt::NoModifier,
                 Qt::MouseButtons AButtons = Qt::LeftButton)
{
    Send(AView, QEvent::MouseMove, APos, Qt::NoButton, AButtons, AShift);
}

inline void Hover(QGraphicsView& AView, const QPointF& APos)
{
    Move(AView, APos, Qt::NoModifier, Qt::NoButton);
}

inline void Release(QGraphicsView& AView, const QPointF& APos, Qt::KeyboardModifiers AShift = Qt::NoModifier,
                    Qt::MouseButton AButton = Qt::LeftButton)
{
    Send(AView, QEvent::MouseButtonRelease, APos, AButton, Qt::NoButton, AShift);
}

// Press at AFrom, one move to ATo, release there.
inline void Drag(QGraphicsView& AView, const QPointF& AFrom, const QPointF& ATo,
                 Qt::KeyboardModifiers AShift = Qt::NoModifier)
{
    Press(AView, AFrom, AShift);
    Move(AView, ATo, AShift);
    Release(AView, ATo, AShift);
}

inline void DoubleClick(QGraphicsView& AView, const QPointF& APos)
{
    Press(AView, APos);
    Release(AView, APos);
    Send(AView, QEvent::MouseButtonDblClick, APos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Release(AView, APos);
}

// ANotches of 120 angle units each (positive: away from the user).
inline void Wheel(QGraphicsView& AView, const QPointF& APos, int ANotches)
{
    QWidget* viewport = AView.viewport();
    QWheelEvent event(APos, viewport->mapToGlobal(APos), QPoint(), QPoint(0, 120 * ANotches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace ViewerMouse
