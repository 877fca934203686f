#pragma once
// A collapsible panel: a header line with an arrow that opens and closes the panel, an optional
// check box and a caption, and under it the content that the panel shows while it is expanded.
// The check box only records a choice; whoever uses the expander decides what it means (the
// property form keeps an effect's panel open exactly while the effect is switched on).

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

class TnExpander : public QWidget
{
public:
    explicit TnExpander(QWidget* AParent = nullptr);

    // The header's caption.
    QString Text() const;
    void SetText(const QString& AValue);

    // Whether the header carries the check box (it does by default).
    bool ShowCheck() const;
    void SetShowCheck(bool AValue);
    bool IsChecked() const;
    // Shows the state; OnCheckChange is not called.
    void SetIsChecked(bool AValue);

    bool IsExpanded() const { return FExpanded; }
    // Opens or closes the panel; OnExpandedChange is not called.
    void SetIsExpanded(bool AValue);

    // The panel's content area; controls put here show only while the expander is expanded.
    QWidget* Content() const { return FContent; }
    QCheckBox* CheckBox() const { return FCheckBox; }
    QToolButton* ExpandButton() const { return FExpandButton; }

    // The user checked or unchecked the header's box.
    std::function<void()> OnCheckChange;
    // The user opened or closed the panel with the arrow.
    std::function<void()> OnExpandedChange;

private:
    void ShowExpanded();

    QWidget* FHeader = nullptr;
    QToolButton* FExpandButton = nullptr;
    QCheckBox* FCheckBox = nullptr;
    QLabel* FLabel = nullptr;
    QWidget* FContent = nullptr;
    bool FExpanded = true;
    bool FSettingCheck = false;
};
