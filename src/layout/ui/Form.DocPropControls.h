#pragma once
// The property form's controls and the table that ties each of them to the item value it edits.
// Only the form's own source files include this.

#include "Form.DocProp.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TnCheckGroupPicker;
class TnColorButton;
class TnExpander;

// The area that takes picture files dragged from the desktop: it accepts them as a link and
// hands the dropped local files on.
class TPropDropArea : public QFrame
{
public:
    explicit TPropDropArea(QWidget* AParent = nullptr);

    std::function<void(const QStringList& AFileNames)> OnFilesDropped;

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
};

// One row of the form's table: how a control shows the item's value and how it writes it back.
struct TFormDocProp::TBinding
{
    // Empty when another row of the table fills this control.
    std::function<void(const TDocItem& AItem)> Fill;
    // False when the control holds no valid value; nothing is written then.
    std::function<bool(TDocItem& AItem)> Apply;
};

struct TFormDocProp::TControls
{
    // The table, by control, and the controls in the order they are filled.
    QHash<const QObject*, TBinding> Bindings;
    QList<QObject*> Order;

    // Common.
    QWidget* LayoutPropCommon = nullptr;
    QWidget* LayoutCommon = nullptr;
    QDoubleSpinBox* SpinEditPositionX = nullptr;
    QDoubleSpinBox* SpinEditPositionY = nullptr;
    QDoubleSpinBox* SpinEditWidth = nullptr;
    QDoubleSpinBox* SpinEditHeight = nullptr;
    QComboBox* ComboBoxEditLevel = nullptr;
    QTabWidget* TabControlProp = nullptr;

    // Tab pages.
    QWidget* TabItemText = nullptr;
    QWidget* TabItemCode = nullptr;
    QWidget* TabItemFile = nullptr;
    QWidget* TabItemMode = nullptr;
    QWidget* TabItemFill = nullptr;
    QWidget* TabItemStroke = nullptr;
    QWidget* TabItemCorners = nullptr;
    QWidget* TabItemEffects = nullptr;

    // Targets of the placeholder buttons.
    QPlainTextEdit* MemoText = nullptr;
    QPlainTextEdit* MemoCodeText = nullptr;
    QLineEdit* EditImageFilename = nullptr;
    QPushButton* ButtonTextInsertPlaceholder = nullptr;
    QPushButton* ButtonCodeInsertPlaceholder = nullptr;
    QPushButton* ButtonImageInsertPlaceholder = nullptr;
    QPushButton* ButtonImageFilenameBrowse = nullptr;
    TPropDropArea* RectangleImageDrop = nullptr;

    // The picture placement panels that depend on the paint mode.
    QComboBox* ComboBoxImagePaintMode = nullptr;
    QWidget* LayoutImageMode1 = nullptr;
    QWidget* LayoutImageMode2 = nullptr;

    // The four controls of each brush.
    struct TBrushSet
    {
        QComboBox* Type = nullptr;
        TnColorButton* Color1 = nullptr;
        TnColorButton* Color2 = nullptr;
        QSpinBox* Angle = nullptr;
    };
    TBrushSet Fill;
    TBrushSet Stroke;

    // The effect expanders, each open exactly while checked.
    QList<TnExpander*> Expanders;
    TnExpander* ExpanderEffectContrast = nullptr;
    TnExpander* ExpanderEffectBevel = nullptr;
    TnExpander* ExpanderEffectGaussianBlur = nullptr;
};

// The building blocks of the table (Form.DocPropControls.cpp).
namespace DocPropBuild {

using TControls = TFormDocProp::TControls;
using TFill = std::function<void(const TDocItem&)>;
using TApply = std::function<bool(TDocItem&)>;

template <typename W> W* Named(W* AWidget, const char* AName)
{
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
}

// The items of a strict comma text ("Gradient Linear" stays one item).
QStringList Choices(const char* ACommaText);
QComboBox* NewChoice(const char* AName, const char* AChoices);
QDoubleSpinBox* NewFloatBox(const char* AName, double AMin, double AMax, double AStep, int ADecimals);
QSpinBox* NewIntBox(const char* AName, int AMin, int AMax, int AStep = 1);
QPushButton* NewButton(const char* AName, const QString& AText);
TnColorButton* NewColorButton(const char* AName);
// A tab page whose rows are label and control pairs.
QFormLayout* NewPage(QTabWidget* ATabs, QWidget*& APage, const char* AName, const QString& ATitle);
// A panel of rows inside a page (the picture placement panels, an expander's content).
QFormLayout* NewRows(QWidget* AParent);
// A memo and its "Insert Placeholder..." button as rows of a page.
void NewMemoRows(QFormLayout* AForm, QPlainTextEdit*& AMemo, const char* AMemoName, QPushButton*& AButton,
                 const char* AButtonName);
// An effect's expander, listed among the expanders that UpdateGUI opens by their check.
TnExpander* NewExpander(TControls& C, const char* AName, const QString& AText);
// The type choice, both colours and the angle of a brush as rows of a page.
TControls::TBrushSet NewBrushRows(QFormLayout* AForm, const char* AType, const char* AColor1,
                                  const char* AColor2, const char* AAngle);

// A row of the table; controls are filled in the order their rows were added.
void Bind(TControls& C, QObject* AControl, TFill AFill, TApply AApply);
// The item's value and how it is written; kept out of template deduction, so that lambdas fit.
template <typename T> struct TValueAccess
{
    using TGet = std::function<T(const TDocItem&)>;
    using TSet = std::function<void(TDocItem&, T)>;
};

// A control that shows one value of the item as it is and writes it back as it is.
template <typename TWidget, typename TShown, typename T>
void BindValue(TControls& C, TWidget* AControl, void (TWidget::*AShow)(TShown), T (TWidget::*ARead)() const,
               typename TValueAccess<T>::TGet AGet, typename TValueAccess<T>::TSet ASet)
{
    Bind(
        C, AControl, [AControl, AShow, AGet](const TDocItem& I) { (AControl->*AShow)(AGet(I)); },
        [AControl, ARead, ASet](TDocItem& I) {
            ASet(I, (AControl->*ARead)());
            return true;
        });
}

void BindFloat(TControls& C, QDoubleSpinBox* ABox, TValueAccess<double>::TGet AGet,
               TValueAccess<double>::TSet ASet);
void BindInt(TControls& C, QSpinBox* ABox, TValueAccess<int>::TGet AGet, TValueAccess<int>::TSet ASet);
void BindCheck(TControls& C, QAbstractButton* AButton, TValueAccess<bool>::TGet AGet,
               TValueAccess<bool>::TSet ASet);
void BindColor(TControls& C, TnColorButton* AButton, TValueAccess<quint32>::TGet AGet,
               TValueAccess<quint32>::TSet ASet);
// A choice whose index is the ordinal of the item's value; a value the choice does not offer
// shows no selection, and no selection writes nothing.
void BindIndex(TControls& C, QComboBox* ACombo, TValueAccess<int>::TGet AGet, TValueAccess<int>::TSet ASet);
// Rows for a field of one of the item's records (TextSettings, ImageSettings, Stroke): an
// enumeration by its ordinal, a number, a switch.
template <typename TRecord, typename T>
void BindIndexOf(TControls& C, QComboBox* ACombo, TRecord TDocItem::*ARecord, T TRecord::*AField)
{
    BindIndex(
        C, ACombo, [ARecord, AField](const TDocItem& I) { return int((I.*ARecord).*AField); },
        [ARecord, AField](TDocItem& I, int AValue) { (I.*ARecord).*AField = static_cast<T>(AValue); });
}
template <typename TRecord>
void BindFloatOf(TControls& C, QDoubleSpinBox* ABox, TRecord TDocItem::*ARecord, float TRecord::*AField)
{
    BindFloat(
        C, ABox, [ARecord, AField](const TDocItem& I) { return (I.*ARecord).*AField; },
        [ARecord, AField](TDocItem& I, double AValue) { (I.*ARecord).*AField = float(AValue); });
}
template <typename TRecord>
void BindCheckOf(TControls& C, QAbstractButton* AButton, TRecord TDocItem::*ARecord, bool TRecord::*AField)
{
    BindCheck(
        C, AButton, [ARecord, AField](const TDocItem& I) { return (I.*ARecord).*AField; },
        [ARecord, AField](TDocItem& I, bool AValue) { (I.*ARecord).*AField = AValue; });
}
// Item text as a memo shows it: the memo's lines joined by line breaks.
void BindMemo(TControls& C, QPlainTextEdit* AMemo);
// The effect settings by name: floats, whole numbers, percent of a fraction, switches, colours.
void BindMiscFloat(TControls& C, QDoubleSpinBox* ABox, const QString& AName);
void BindMiscInt(TControls& C, QSpinBox* ABox, const QString& AName);
void BindMiscPercent(TControls& C, QSpinBox* ABox, const QString& AName);
void BindMiscSwitch(TControls& C, TnExpander* AExpander, const QString& AName);
void BindMiscColor(TControls& C, TnColorButton* AButton, const QString& AName);
// The four controls of the fill or the stroke brush; each writes what its own change decides
// (BrushFromControls).
void BindBrush(TControls& C, const TControls::TBrushSet& ASet, bool AStroke);
void BindFontStyle(TControls& C, QAbstractButton* AButton, TDocFontStyle AStyle);

} // namespace DocPropBuild
