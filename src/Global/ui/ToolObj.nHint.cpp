/*
 * Shows a text in a bound label. A text set through SetTextTimed is cleared once, after the
 * timer's interval. While catching is on, an application-wide event filter turns tool tips into
 * the program-wide hint's text instead of popups.
 */
#include "ToolObj.nHint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

TnHint::TnHint(QObject* AParent) : QObject(AParent)
{
    FTimer.setInterval(10000);
    connect(&FTimer, &QTimer::timeout, this, &TnHint::TimerTimer);
}

TnHint::~TnHint()
{
    // Removes the application filter so that events stop reaching a destroyed object.
    SetCatchApplicationHints(false);
}

void TnHint::SetText(const QString& AValue)
{
    FText = AValue;
    if (!FHintTextControl) return;
    FHintTextControl->setText(FText);
    if (FAutoHide) FHintTextControl->setFixedHeight(FText.isEmpty() ? 0 : FTextHeightSave);
}

void TnHint::SetTextTimed(const QString& AValue)
{
    SetText(AValue);
    // A running timer is kept, so the text clears one interval after the first timed text, even if
    // another one followed.
    if (!FTimer.isActive()) FTimer.start();
}

void TnHint::ClearText()
{
    SetText(QString());
}

void TnHint::SetCatchApplicationHints(bool AValue)
{
    if (AValue == FCatchApplicationHints) return;
    FCatchApplicationHints = AValue;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (AValue)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }
}

QLabel* TnHint::HintTextControl() const
{
    return FHintTextControl;
}

void TnHint::SetHintTextControl(QLabel* AValue)
{
    FHintTextControl = AValue;
    if (AValue) FTextHeightSave = AValue->height();
}

bool TnHint::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ToolTip) {
        if (auto* widget = qobject_cast<QWidget*>(AWatched)) {
            // The tip goes to gHint, which need not be this object; returning true swallows the
            // event, so no popup appears.
            gHint()->SetText(widget->toolTip());
            QToolTip::hideText();
            return true;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TnHint::TimerTimer()
{
    SetText(QString());
    FTimer.stop();
}

TnHint* gHint()
{
    static QPointer<TnHint> instance;
    if (!instance) instance = new TnHint(QCoreApplication::instance());
    return instance;
}
