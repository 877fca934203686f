#pragma once
// A hint line: a text shown in a bound label, optionally collapsing the label while the text is
// empty, optionally cleared by a timer, and optionally fed with the tool tips of the whole
// application (which then no longer pop up).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;

class TnHint : public QObject
{
    Q_OBJECT
public:
    explicit TnHint(QObject* AParent = nullptr);
    ~TnHint() override;

    QString Text() const { return FText; }
    // Shows the text in the bound label; with AutoHide an empty text collapses the label to
    // height 0 and a non-empty one gives it back the height it had when it was bound.
    void SetText(const QString& AValue);
    // SetText, then starts the clear timer (a running one is not restarted).
    void SetTextTimed(const QString& AValue);
    void ClearText();

    // The clear timer's interval in milliseconds (10000 by default).
    int TimerInterval() const { return FTimer.interval(); }
    void SetTimerInterval(int AValue) { FTimer.setInterval(AValue); }

    // While on, every tool tip the application would pop up becomes the program-wide hint
    // (gHint) instead.
    bool CatchApplicationHints() const { return FCatchApplicationHints; }
    void SetCatchApplicationHints(bool AValue);

    QLabel* HintTextControl() const;
    // Binds the label (null: none) and remembers its current height.
    void SetHintTextControl(QLabel* AValue);

    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool AValue) { FAutoHide = AValue; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void TimerTimer();

    QPointer<QLabel> FHintTextControl;
    QString FText;
    QTimer FTimer;
    bool FCatchApplicationHints = false;
    int FTextHeightSave = 0;
    bool FAutoHide = false;
};

// The program-wide hint line, made on first use and freed with the application.
TnHint* gHint();
