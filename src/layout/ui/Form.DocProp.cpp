#include "Form.DocProp.h"

#include "Fmx.nCheckGroupPicker.h"
#include "Fmx.nColorButton.h"
#include "Fmx.nExpander.h"
#include "Form.DocPropControls.h"
#include "Obj.DocItem.h"
#include "Obj.DocTree.h"
#include "Obj.DocTreeDlg.h"
#include "Sys.EventGuard.h"
#include "ToolClass.nFMXTools.h"
#include "ToolObj.nDlg.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The tab page of each group that has one, in the order the groups are checked.
constexpr TPropGroup TabGroups[] = {TPropGroup::Text,      TPropGroup::Code,  TPropGroup::ImageFile,
                                    TPropGroup::ImageMode, TPropGroup::Fill,  TPropGroup::Stroke,
                                    TPropGroup::Corners,   TPropGroup::Shadow};

} // namespace

TFormDocProp::TFormDocProp(QWidget* AParent)
    : QObject(AParent), FDlg(std::make_unique<TnDlg>()), FControls(std::make_unique<TControls>()),
      FForm(std::make_unique<QWidget>())
{
    FForm->setObjectName(QStringLiteral("FormDocProp"));
    CreateControls();
    ConnectChanges();
    ShowGroups(FPropGroups);
    UpdateGUI();
}

TFormDocProp::~TFormDocProp()
{
    // The panel lives wherever the designer put it; it is this form's all the same.
    FItem = nullptr;
    FDocItem = nullptr;
    OnPropChanged = nullptr;
    delete FLayoutDocControlProp.data();
}

void TFormDocProp::Init(const QString& AStyleBook, const QString& AButtonStyleLookup)
{
    FDlg->SetStyleBook(AStyleBook);
    FForm->setStyleSheet(AStyleBook);
    if (FLayoutDocControlProp) nFMXTools::FormSetStyle(FLayoutDocControlProp, AStyleBook, AButtonStyleLookup);
}

QString TFormDocProp::StyleBook() const
{
    return FDlg->StyleBook();
}

QWidget* TFormDocProp::ButtonImageFilenameBrowse() const
{
    return FControls->ButtonImageFilenameBrowse;
}

QWidget* TFormDocProp::RectangleImageDrop() const
{
    return FControls->RectangleImageDrop;
}

const TDocItem* TFormDocProp::PageItem() const
{
    return FDocTree ? FDocTree->DocItems(FDocTree->Page()) : nullptr;
}

void TFormDocProp::SetItem(PItem AValue)
{
    if (AValue == FItem && AValue != nullptr) return;
    // Typing not committed before the item changed belonged to the item that is gone.
    FTyped.clear();
    FItem = AValue;
    FDocItem = FDocTree && AValue ? FDocTree->DocItems(AValue) : nullptr;
    if (!FDocItem) FItem = nullptr;
    PrepareGUI();
}

void TFormDocProp::PrepareGUI()
{
    const TPropGroups groups = FDocItem ? PropGroupsOfKind(FDocItem->Kind) : TPropGroups();
    if (groups != FPropGroups) SetPropGroups(groups);
}

void TFormDocProp::SetPropGroups(TPropGroups AValue)
{
    FPropGroups = AValue;
    ShowGroups(AValue);
}

void TFormDocProp::ShowGroups(TPropGroups AValue)
{
    QWidget* panel = FLayoutDocControlProp;
    if (!panel) return;
    panel->setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([panel] { panel->setUpdatesEnabled(true); });

    FControls->LayoutCommon->setVisible(AValue.Contains(TPropGroup::Common));
    QTabWidget* tabs = FControls->TabControlProp;
    // Tabs shown, hidden and made active here are no choice of the user's.
    const QSignalBlocker blocker(tabs);
    QWidget* firstVisible = nullptr;
    for (const TPropGroup group : TabGroups) {
        QWidget* page = TabOfGroup(group);
        const bool visible = AValue.Contains(group);
        tabs->setTabVisible(tabs->indexOf(page), visible);
        if (visible && !firstVisible) firstVisible = page;
    }
    QWidget* active = FLastVisibleTabItem && tabs->isTabVisible(tabs->indexOf(FLastVisibleTabItem))
                          ? FLastVisibleTabItem.data()
                          : firstVisible;
    if (active) tabs->setCurrentWidget(active);
    tabs->setVisible(firstVisible != nullptr);
}

QWidget* TFormDocProp::TabOfGroup(TPropGroup AGroup) const
{
    switch (AGroup) {
    case TPropGroup::Text:
        return FControls->TabItemText;
    case TPropGroup::Code:
        return FControls->TabItemCode;
    case TPropGroup::ImageFile:
        return FControls->TabItemFile;
    case TPropGroup::ImageMode:
        return FControls->TabItemMode;
    case TPropGroup::Fill:
        return FControls->TabItemFill;
    case TPropGroup::Stroke:
        return FControls->TabItemStroke;
    case TPropGroup::Corners:
        return FControls->TabItemCorners;
    case TPropGroup::Shadow:
        return FControls->TabItemEffects;
    case TPropGroup::All:
    case TPropGroup::None:
    case TPropGroup::Common:
        break;
    }
    return nullptr;
}

void TFormDocProp::TabChanged(int AIndex)
{
    FLastVisibleTabItem = FControls->TabControlProp->widget(AIndex);
}

void TFormDocProp::ToGUI(TPropGroups)
{
    if (FFromGUIActive || FToGUIActive || !FDocItem || !FDocTree || FItem != FDocTree->FocusedItem() ||
        !FLayoutDocControlProp)
        return;
    // The fields show the item as it is now: typing that nobody committed is gone.
    FTyped.clear();
    FToGUIActive = true;
    {
        const auto done = qScopeGuard([this] { FToGUIActive = false; });
        for (QObject* control : std::as_const(FControls->Order)) {
            try {
                const TBinding& binding = FControls->Bindings[control];
                if (binding.Fill) binding.Fill(*FDocItem);
            } catch (const std::exception&) {
                // A stored value this control cannot show (a damaged effect setting): the control
                // keeps what it shows, the others are still filled.
            }
        }
    }
    UpdateGUI();
}

void TFormDocProp::FromGUI(QObject* ASender)
{
    if (FToGUIActive || FFromGUIActive || !FDocItem || !FDocTree || !FLayoutDocControlProp) return;
    const auto binding = FControls->Bindings.constFind(ASender);
    if (binding == FControls->Bindings.constEnd()) return;
    FTyped.remove(ASender);
    // What was typed in another field goes first, to the items it was typed for.
    CommitTyped();
    if (!FDocItem || !FDocTree) return;
    FFromGUIActive = true;
    Guarded([this, &binding] {
        const auto done = qScopeGuard([this] { FFromGUIActive = false; });
        bool valid = true;
        // Only the items; the page keeps its values even beside a selected item.
        FDocTree->Enumerate(
            [this, &binding, &valid](PItem APItem) {
                if (TDocItem* item = FDocTree->DocItems(APItem)) valid = binding->Apply(*item);
                return valid;
            },
            {TEnumOption::SelectedOnly, TEnumOption::SkipPage});
        if (valid && OnPropChanged) OnPropChanged(*this);
    });
    // The field shows what was stored: a refused text gives way to the item's value, a length to
    // its whole pixels.
    Refill(ASender);
    UpdateGUI();
}

void TFormDocProp::Refill(QObject* AControl)
{
    const auto binding = FControls->Bindings.constFind(AControl);
    if (binding == FControls->Bindings.constEnd() || !binding->Fill || !FDocItem || FToGUIActive) return;
    FToGUIActive = true;
    const auto done = qScopeGuard([this] { FToGUIActive = false; });
    try {
        binding->Fill(*FDocItem);
    } catch (const std::exception&) {
        // As in ToGUI: a stored value the control cannot show leaves the control as it is.
    }
}

void TFormDocProp::CommitTyped()
{
    // Copied: writing a value refreshes the form.
    const QList<QObject*> typed = FTyped.values();
    for (QObject* control : typed)
        Commit(control);
}

void TFormDocProp::Commit(QObject* AControl)
{
    if (!FTyped.remove(AControl)) return;
    // A spin box checks its text itself and writes a changed value through its change signal; a
    // text that is no number gives the box its value back.
    if (auto* box = qobject_cast<QAbstractSpinBox*>(AControl))
        box->interpretText();
    else
        FromGUI(AControl);
}

void TFormDocProp::Typed(QObject* AControl)
{
    if (FToGUIActive) return;
    const bool first = FTyped.isEmpty();
    FTyped.insert(AControl);
    if (first && OnTyping) OnTyping();
}

void TFormDocProp::ConnectTyping(QObject* AControl)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(AControl)) {
        // Enter is a line break in a memo: its text is committed when the focus leaves.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { Typed(memo); });
        memo->installEventFilter(this);
        return;
    }
    // The line edit itself, or the one inside a spin box or an editable choice.
    auto* edit = qobject_cast<QLineEdit*>(AControl);
    if (!edit) edit = AControl->findChild<QLineEdit*>();
    if (!edit) return;
    connect(edit, &QLineEdit::textEdited, this, [this, AControl] { Typed(AControl); });
    if (auto* box = qobject_cast<QAbstractSpinBox*>(AControl))
        connect(box, &QAbstractSpinBox::editingFinished, this, [this, box] { Commit(box); });
    else
        connect(edit, &QLineEdit::editingFinished, this, [this, AControl] { Commit(AControl); });
}

bool TFormDocProp::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FocusOut) Commit(AWatched);
    return QObject::eventFilter(AWatched, AEvent);
}

void TFormDocProp::UpdateGUI()
{
    if (!FLayoutDocControlProp) return;
    const int paintMode = FControls->ComboBoxImagePaintMode->currentIndex();
    const bool aligned =
        paintMode == int(TDocImagePaintMode::Inside) || paintMode == int(TDocImagePaintMode::Outside);
    FControls->LayoutImageMode1->setVisible(aligned);
    FControls->LayoutImageMode2->setVisible(paintMode == int(TDocImagePaintMode::Scaled));
    for (TnExpander* expander : std::as_const(FControls->Expanders))
        expander->SetIsExpanded(expander->IsChecked());
}

void TFormDocProp::ConnectChanges()
{
    for (QObject* control : std::as_const(FControls->Order)) {
        const auto changed = [this, control] { FromGUI(control); };
        if (auto* expander = dynamic_cast<TnExpander*>(control)) {
            expander->OnCheckChange = changed;
        } else if (auto* picker = dynamic_cast<TnCheckGroupPicker*>(control)) {
            picker->OnChange = changed;
        } else if (auto* colorButton = dynamic_cast<TnColorButton*>(control)) {
            connect(colorButton, &QPushButton::clicked, this,
                    [this, colorButton] { Guarded([this, colorButton] { ColorButtonClick(colorButton); }); });
        } else if (auto* fontPicker = dynamic_cast<QFontComboBox*>(control)) {
            // The font changes by a choice from the list or a name committed by Enter or Tab.
            connect(fontPicker, &QFontComboBox::currentFontChanged, this, changed);
            ConnectTyping(fontPicker);
        } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
            if (combo->isEditable()) {
                connect(combo, &QComboBox::textActivated, this, changed);
                ConnectTyping(combo);
            } else {
                connect(combo, &QComboBox::currentIndexChanged, this, changed);
            }
        } else if (auto* floatBox = dynamic_cast<QDoubleSpinBox*>(control)) {
            // Typing does not change the value (no keyboard tracking): a step, Enter or the focus
            // leaving does.
            connect(floatBox, &QDoubleSpinBox::valueChanged, this, changed);
            ConnectTyping(floatBox);
        } else if (auto* intBox = dynamic_cast<QSpinBox*>(control)) {
            connect(intBox, &QSpinBox::valueChanged, this, changed);
            ConnectTyping(intBox);
        } else if (dynamic_cast<QLineEdit*>(control) || dynamic_cast<QPlainTextEdit*>(control)) {
            ConnectTyping(control);
        } else if (auto* button = dynamic_cast<QAbstractButton*>(control)) {
            connect(button, &QAbstractButton::toggled, this, changed);
        }
    }
    for (QPushButton* button :
         {FControls->ButtonTextInsertPlaceholder, FControls->ButtonCodeInsertPlaceholder, FControls->ButtonImageInsertPlaceholder})
        connect(button, &QPushButton::clicked, this,
                [this, button] { Guarded([this, button] { InsertPlaceholderClick(button); }); });
    connect(FControls->ButtonImageFilenameBrowse, &QPushButton::clicked, this,
            [this] { Guarded([this] { BrowseImageFileClick(); }); });
    FControls->RectangleImageDrop->OnFilesDropped = [this](const QStringList& AFileNames) {
        Guarded([this, &AFileNames] { ImageFilesDropped(AFileNames); });
    };
    connect(FControls->TabControlProp, &QTabWidget::currentChanged, this, [this](int AIndex) { TabChanged(AIndex); });
}

void TFormDocProp::ColorButtonClick(TnColorButton* AButton)
{
    // The value being typed goes in before the dialog comes.
    CommitTyped();
    if (!FDlg->MsgCancelOK(QStringLiteral("Change color|")).InputColor(AButton->Color()).Show()) return;
    AButton->SetColor(FDlg->ResultColor());
    FromGUI(AButton);
}

void TFormDocProp::InsertPlaceholderClick(QObject* AButton)
{
    // The value being typed goes in before the dialog comes.
    CommitTyped();
    if (!FDocTree) return;
    const QString placeholder = TDocTreeDlg::ShowPlaceHolderDialog(*FDocTree, StyleBook());
    if (placeholder.isEmpty()) return;
    // A placeholder chosen from the list is committed at once, with what was typed around it.
    QWidget* target = nullptr;
    if (AButton == FControls->ButtonImageInsertPlaceholder) {
        nFMXTools::InsertText(FControls->EditImageFilename, placeholder);
        target = FControls->EditImageFilename;
    } else if (AButton == FControls->ButtonTextInsertPlaceholder) {
        nFMXTools::InsertText(FControls->MemoText, placeholder);
        target = FControls->MemoText;
    } else if (AButton == FControls->ButtonCodeInsertPlaceholder) {
        nFMXTools::InsertText(FControls->MemoCodeText, placeholder);
        target = FControls->MemoCodeText;
    }
    if (target) FromGUI(target);
}

void TFormDocProp::BrowseImageFileClick()
{
    // The value being typed goes in before the dialog comes.
    CommitTyped();
    // Both letter cases, so that the chooser offers "PHOTO.JPG" where its filter is strict.
    const QString filter = QStringLiteral("Image Files (*.jpg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG");
    if (!FDlg->FileOpen(QStringLiteral("Select Image File"), FControls->EditImageFilename->text(), filter,
                        QStringLiteral(".jpg")))
        return;
    SetImageFilename(FDlg->ResultStr);
}

void TFormDocProp::ImageFilesDropped(const QStringList& AFileNames)
{
    const QString fileName = FirstDroppableImageFile(AFileNames);
    if (!fileName.isEmpty()) SetImageFilename(fileName);
}

void TFormDocProp::SetImageFilename(const QString& AFileName)
{
    FControls->EditImageFilename->setText(AFileName);
    FromGUI(FControls->EditImageFilename);
}
