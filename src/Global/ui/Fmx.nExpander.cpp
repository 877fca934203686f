/*
 * Builds the expander's header (arrow button, check box and plain-text caption) above a content
 * widget. ShowExpanded keeps the content's visibility and the arrow's direction in step with
 * FExpanded. A click on the arrow flips the state and then calls OnExpandedChange. A toggle of the
 * check box reaches OnCheckChange only when it does not come from SetIsChecked, which sets
 * FSettingCheck around its change.
 */
#include "Fmx.nExpander.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TnExpander::TnExpander(QWidget* AParent) : QWidget(AParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FHeader = new QWidget(this);
    FHeader->setObjectName(QStringLiteral("Header"));
    auto* header = new QHBoxLayout(FHeader);
    header->setContentsMargins(2, 2, 2, 2);
    FExpandButton = new QToolButton(FHeader);
    FExpandButton->setObjectName(QStringLiteral("ExpandButton"));
    FExpandButton->setAutoRaise(true);
    FCheckBox = new QCheckBox(FHeader);
    FCheckBox->setObjectName(QStringLiteral("CheckBox"));
    FLabel = new QLabel(FHeader);
    // With plain text, a caption that contains mark-up characters is shown exactly as written.
    FLabel->setTextFormat(Qt::PlainText);
    header->addWidget(FExpandButton);
    header->addWidget(FCheckBox);
    header->addWidget(FLabel, 1);
    layout->addWidget(FHeader);

    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("Content"));
    layout->addWidget(FContent);

    QObject::connect(FExpandButton, &QToolButton::clicked, this, [this] {
        SetIsExpanded(!FExpanded);
        if (OnExpandedChange) OnExpandedChange();
    });
    QObject::connect(FCheckBox, &QCheckBox::toggled, this, [this] {
        if (!FSettingCheck && OnCheckChange) OnCheckChange();
    });
    // Brings the arrow and the content in line with the starting expanded state before the widget
    // is first shown.
    ShowExpanded();
}

QString TnExpander::Text() const
{
    return FLabel->text();
}

void TnExpander::SetText(const QString& AValue)
{
    FLabel->setText(AValue);
}

bool TnExpander::ShowCheck() const
{
    // isHidden, not isVisible, so the answer follows the setting even while the expander itself is
    // off screen.
    return !FCheckBox->isHidden();
}

void TnExpander::SetShowCheck(bool AValue)
{
    FCheckBox->setVisible(AValue);
}

bool TnExpander::IsChecked() const
{
    return FCheckBox->isChecked();
}

void TnExpander::SetIsChecked(bool AValue)
{
    FSettingCheck = true;
    FCheckBox->setChecked(AValue);
    FSettingCheck = false;
}

void TnExpander::SetIsExpanded(bool AValue)
{
    // Repeated calls with the same state return here without touching the arrow or the content.
    if (FExpanded == AValue) return;
    FExpanded = AValue;
    ShowExpanded();
}

void TnExpander::ShowExpanded()
{
    FExpandButton->setArrowType(FExpanded ? Qt::DownArrow : Qt::RightArrow);
    FContent->setVisible(FExpanded);
}
