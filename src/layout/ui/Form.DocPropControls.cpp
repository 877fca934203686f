// The building blocks of the property form's table: controls made with their names, ranges and
// choices, and the rows that tie a control to the item value it edits. The table itself is in
// Form.DocPropTabs.cpp.

#include "Form.DocPropControls.h"

#include "Fmx.nCheckGroupPicker.h"
#include "Fmx.nColorButton.h"
#include "Fmx.nExpander.h"
#include "Obj.DocItem.h"
#include "Sys.StringList.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>

// ---------------------------------------------------------------------------------------------
// TPropDropArea

TPropDropArea::TPropDropArea(QWidget* AParent) : QFrame(AParent)
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

// Accepts only drags that carry URLs; a drag without any is left unaccepted, so the area refuses
// it. The link action is offered instead of a copy or a move.
void TPropDropArea::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (!AEvent->mimeData()->hasUrls()) return;
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
}

// The same test runs again at each move of the pointer over the area, so the offered action stays
// a link the whole time the drag is over it.
void TPropDropArea::dragMoveEvent(QDragMoveEvent* AEvent)
{
    if (!AEvent->mimeData()->hasUrls()) return;
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
}

// Only local files are handed on, and URLs that are not local files are dropped without notice. If
// every URL is remote, the handler still runs, with an empty list. The drop is accepted before the
// handler runs, so it is also accepted when no handler is set.
void TPropDropArea::dropEvent(QDropEvent* AEvent)
{
    QStringList files;
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    for (const QUrl& url : urls)
        if (url.isLocalFile()) files << url.toLocalFile();
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
    if (OnFilesDropped) OnFilesDropped(files);
}

// ---------------------------------------------------------------------------------------------
// Building blocks

namespace DocPropBuild {

// Strict delimiting splits only at commas, so a choice may contain spaces. The text is read as
// Latin-1, so choices must stay within it.
QStringList Choices(const char* ACommaText)
{
    TStringList list;
    list.SetStrictDelimiter(true);
    list.SetCommaText(QString::fromLatin1(ACommaText));
    return list.ToStringList();
}

// The items' positions are the indices BindIndex and BindIndexOf treat as ordinals, so the order
// of the comma text must follow the order of the value it edits.
QComboBox* NewChoice(const char* AName, const char* AChoices)
{
    auto* combo = Named(new QComboBox, AName);
    combo->addItems(Choices(AChoices));
    return combo;
}

QDoubleSpinBox* NewFloatBox(const char* AName, double AMin, double AMax, double AStep, int ADecimals)
{
    auto* box = Named(new QDoubleSpinBox, AName);
    // The value changes when the typing is committed, not with each key.
    box->setKeyboardTracking(false);
    // Decimals are set before the range because changing them later rounds the range and the value
    // already set.
    box->setDecimals(ADecimals);
    box->setRange(AMin, AMax);
    box->setSingleStep(AStep);
    return box;
}

// Keyboard tracking is off here too, so a typed number becomes the box's value only when it is
// committed, not digit by digit.
QSpinBox* NewIntBox(const char* AName, int AMin, int AMax, int AStep)
{
    auto* box = Named(new QSpinBox, AName);
    box->setKeyboardTracking(false);
    box->setRange(AMin, AMax);
    box->setSingleStep(AStep);
    return box;
}

QPushButton* NewButton(const char* AName, const QString& AText)
{
    return Named(new QPushButton(AText), AName);
}

TnColorButton* NewColorButton(const char* AName)
{
    return Named(new TnColorButton, AName);
}

// The page is returned through APage so that the caller stores it in TControls before any rows are
// added. Pages become tabs in the order this is called.
QFormLayout* NewPage(QTabWidget* ATabs, QWidget*& APage, const char* AName, const QString& ATitle)
{
    APage = Named(new QWidget, AName);
    auto* form = new QFormLayout(APage);
    form->setContentsMargins(6, 6, 6, 6);
    ATabs->addTab(APage, ATitle);
    return form;
}

// No margins, so a nested panel's rows line up with the rows of the page around it.
QFormLayout* NewRows(QWidget* AParent)
{
    auto* form = new QFormLayout(AParent);
    form->setContentsMargins(0, 0, 0, 0);
    return form;
}

// The button is added as the row right under its memo, so each "Insert Placeholder..." sits below
// the text it inserts into.
void NewMemoRows(QFormLayout* AForm, QPlainTextEdit*& AMemo, const char* AMemoName, QPushButton*& AButton,
                 const char* AButtonName)
{
    AMemo = Named(new QPlainTextEdit, AMemoName);
    AMemo->setFixedHeight(90);
    // Fixed, not just capped: a capped expanding row spreads the page's other rows apart.
    AMemo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AForm->addRow(AMemo);
    AButton = NewButton(AButtonName, QStringLiteral("Insert Placeholder..."));
    AForm->addRow(AButton);
}

// The order of the calls is the order in which the expanders appear, because the effects page adds
// them by walking Expanders.
TnExpander* NewExpander(TControls& C, const char* AName, const QString& AText)
{
    auto* expander = Named(new TnExpander, AName);
    expander->SetText(AText);
    C.Expanders << expander;
    return expander;
}

// The hash finds a control's row when that control changes. Order keeps the order in which rows
// were added, which is the order in which controls are filled. AFill may be empty for a control
// that another row fills.
void Bind(TControls& C, QObject* AControl, TFill AFill, TApply AApply)
{
    C.Bindings.insert(AControl, TFormDocProp::TBinding{std::move(AFill), std::move(AApply)});
    C.Order << AControl;
}

// The box's double goes through ASet; a setter that takes a float gets it narrowed.
void BindFloat(TControls& C, QDoubleSpinBox* ABox, TValueAccess<double>::TGet AGet,
               TValueAccess<double>::TSet ASet)
{
    BindValue(C, ABox, &QDoubleSpinBox::setValue, &QDoubleSpinBox::value, std::move(AGet), std::move(ASet));
}

void BindInt(TControls& C, QSpinBox* ABox, TValueAccess<int>::TGet AGet, TValueAccess<int>::TSet ASet)
{
    BindValue(C, ABox, &QSpinBox::setValue, &QSpinBox::value, std::move(AGet), std::move(ASet));
}

void BindCheck(TControls& C, QAbstractButton* AButton, TValueAccess<bool>::TGet AGet,
               TValueAccess<bool>::TSet ASet)
{
    BindValue(C, AButton, &QAbstractButton::setChecked, &QAbstractButton::isChecked, std::move(AGet),
              std::move(ASet));
}

void BindColor(TControls& C, TnColorButton* AButton, TValueAccess<quint32>::TGet AGet,
               TValueAccess<quint32>::TSet ASet)
{
    BindValue(C, AButton, &TnColorButton::SetColor, &TnColorButton::Color, std::move(AGet), std::move(ASet));
}

// Example: a choice with 3 items and an item value of 3 fails index < count, so the choice shows
// no selection (-1) instead of a wrong item.
void BindIndex(TControls& C, QComboBox* ACombo, TValueAccess<int>::TGet AGet, TValueAccess<int>::TSet ASet)
{
    Bind(
        C, ACombo,
        [ACombo, AGet](const TDocItem& I) {
            const int index = AGet(I);
            ACombo->setCurrentIndex(index < ACombo->count() ? index : -1);
        },
        [ACombo, ASet](TDocItem& I) {
            // No selection means false, so nothing is written into any item.
            if (ACombo->currentIndex() < 0) return false;
            ASet(I, ACombo->currentIndex());
            return true;
        });
}

// Item text may hold "\r\n", while the memo gives back "\n". The fill compares the text after
// converting it, and Apply writes the memo's "\n" text, so a CRLF text becomes LF the first time
// it is written.
void BindMemo(TControls& C, QPlainTextEdit* AMemo)
{
    Bind(
        C, AMemo,
        [AMemo](const TDocItem& I) {
            QString shown = I.Text();
            shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // Refilling an unchanged memo would throw the caret back to the start.
            if (AMemo->toPlainText() != shown) AMemo->setPlainText(shown);
        },
        [AMemo](TDocItem& I) {
            I.SetText(AMemo->toPlainText());
            return true;
        });
}

void BindMiscFloat(TControls& C, QDoubleSpinBox* ABox, const QString& AName)
{
    BindFloat(
        C, ABox, [AName](const TDocItem& I) { return I.MiscSettings.GetValueFloat(AName); },
        [AName](TDocItem& I, float AValue) { I.MiscSettings.SetValueFloat(AName, AValue); });
}

void BindMiscInt(TControls& C, QSpinBox* ABox, const QString& AName)
{
    BindInt(
        C, ABox, [AName](const TDocItem& I) { return I.MiscSettings.GetValueInt(AName); },
        [AName](TDocItem& I, int AValue) { I.MiscSettings.SetValueInt(AName, AValue); });
}

// The setting is stored as a fraction and shown as a whole percent: FractionToPercent fills the
// box, and PercentToFraction turns the box's value back into a fraction.
void BindMiscPercent(TControls& C, QSpinBox* ABox, const QString& AName)
{
    BindInt(
        C, ABox,
        [AName](const TDocItem& I) { return FractionToPercent(I.MiscSettings.GetValueFloat(AName)); },
        [AName](TDocItem& I, int AValue) { I.MiscSettings.SetValueFloat(AName, PercentToFraction(AValue)); });
}

// The expander's check is the switch, and UpdateGUI opens or closes the expander by that check.
// The template arguments are given outright instead of being deduced from the member pointers.
void BindMiscSwitch(TControls& C, TnExpander* AExpander, const QString& AName)
{
    BindValue<TnExpander, bool, bool>(
        C, AExpander, &TnExpander::SetIsChecked, &TnExpander::IsChecked,
        [AName](const TDocItem& I) { return I.MiscSettings.GetValueBool(AName); },
        [AName](TDocItem& I, bool AValue) { I.MiscSettings.SetValueBool(AName, AValue); });
}

void BindMiscColor(TControls& C, TnColorButton* AButton, const QString& AName)
{
    BindColor(
        C, AButton, [AName](const TDocItem& I) { return I.MiscSettings.GetValueColor(AName); },
        [AName](TDocItem& I, quint32 AValue) { I.MiscSettings.SetValueColor(AName, AValue); });
}

const TDocBrush& BrushOf(const TDocItem& AItem, bool AStroke)
{
    // The stroke is cast to its TDocBrush base so both branches of the conditional have one type.
    // The result is a reference into AItem, valid only while the item lives.
    return AStroke ? static_cast<const TDocBrush&>(AItem.Stroke) : AItem.Fill;
}

TDocBrush& BrushOf(TDocItem& AItem, bool AStroke)
{
    return AStroke ? static_cast<TDocBrush&>(AItem.Stroke) : AItem.Fill;
}

// apply builds one writer per control. Each writer reads all four controls and tells
// BrushFromControls which one changed. The set is captured by value, and it holds only widget
// pointers.
void BindBrush(TControls& C, const TControls::TBrushSet& ASet, bool AStroke)
{
    const auto apply = [ASet, AStroke](TBrushControl AChanged) {
        return [ASet, AStroke, AChanged](TDocItem& I) {
            // The whole brush as it is shown goes to BrushFromControls, not just the control that
            // changed.
            TBrushControls controls;
            controls.TypeIndex = ASet.Type->currentIndex();
            controls.Color1 = ASet.Color1->Color();
            controls.Color2 = ASet.Color2->Color();
            controls.Angle = ASet.Angle->value();
            BrushFromControls(BrushOf(I, AStroke), controls, AChanged);
            return true;
        };
    };
    // The type's row shows all four controls; the other three only write.
    Bind(
        C, ASet.Type,
        [ASet, AStroke](const TDocItem& I) {
            const TBrushControls shown = BrushToControls(BrushOf(I, AStroke));
            ASet.Type->setCurrentIndex(shown.TypeIndex);
            ASet.Color1->SetColor(shown.Color1);
            ASet.Color2->SetColor(shown.Color2);
            ASet.Angle->setValue(shown.Angle);
        },
        apply(TBrushControl::Type));
    Bind(C, ASet.Color1, nullptr, apply(TBrushControl::Color1));
    Bind(C, ASet.Color2, nullptr, apply(TBrushControl::Color2));
    Bind(C, ASet.Angle, nullptr, apply(TBrushControl::Angle));
}

// Each button switches one flag of the style set and keeps the others: turning Bold off leaves
// Italic as it was.
void BindFontStyle(TControls& C, QAbstractButton* AButton, TDocFontStyle AStyle)
{
    BindCheck(
        C, AButton, [AStyle](const TDocItem& I) { return I.TextSettings.Style.Contains(AStyle); },
        [AStyle](TDocItem& I, bool AOn) {
            if (AOn)
                I.TextSettings.Style.Include(AStyle);
            else
                I.TextSettings.Style.Exclude(AStyle);
        });
}

// The type choice's positions are the TypeIndex that BrushToControls and BrushFromControls use.
// The angle box uses the default step of 1.
TControls::TBrushSet NewBrushRows(QFormLayout* AForm, const char* AType, const char* AColor1,
                                  const char* AColor2, const char* AAngle)
{
    TControls::TBrushSet set;
    set.Type = NewChoice(AType, "None,Solid,Gradient Linear,Gradient Radial");
    set.Color1 = NewColorButton(AColor1);
    set.Color2 = NewColorButton(AColor2);
    set.Angle = NewIntBox(AAngle, -359, 359);
    AForm->addRow(QStringLiteral("Fill"), set.Type);
    AForm->addRow(QStringLiteral("Color"), set.Color1);
    AForm->addRow(QStringLiteral("Gradient Color"), set.Color2);
    AForm->addRow(QStringLiteral("Gradient Angle"), set.Angle);
    return set;
}

} // namespace DocPropBuild
