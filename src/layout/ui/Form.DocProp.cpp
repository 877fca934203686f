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
    UpdateGUI();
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
            connect(fontPicker, &QFontComboBox::currentFontChanged, this, changed);
        } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
            if (combo->isEditable())
                connect(combo, &QComboBox::editTextChanged, this, changed);
            else
                connect(combo, &QComboBox::currentIndexChanged, this, changed);
        } else if (auto* floatBox = dynamic_cast<QDoubleSpinBox*>(control)) {
            connect(floatBox, &QDoubleSpinBox::valueChanged, this, changed);
        } else if (auto* intBox = dynamic_cast<QSpinBox*>(control)) {
            connect(intBox, &QSpinBox::valueChanged, this, changed);
        } else if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
            connect(edit, &QLineEdit::textChanged, this, changed);
        } else if (auto* memo = dynamic_cast<QPlainTextEdit*>(control)) {
            connect(memo, &QPlainTextEdit::textChanged, this, changed);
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
    if (!FDlg->MsgCancelOK(QStringLiteral("Change color|")).InputColor(AButton->Color()).Show()) return;
    AButton->SetColor(FDlg->ResultColor());
    FromGUI(AButton);
}

void TFormDocProp::InsertPlaceholderClick(QObject* AButton)
{
    if (!FDocTree) return;
    const QString placeholder = TDocTreeDlg::ShowPlaceHolderDialog(*FDocTree, StyleBook());
    if (placeholder.isEmpty()) return;
    // The target's change signal applies the new text.
    if (AButton == FControls->ButtonImageInsertPlaceholder)
        nFMXTools::InsertText(FControls->EditImageFilename, placeholder);
    else if (AButton == FControls->ButtonTextInsertPlaceholder)
        nFMXTools::InsertText(FControls->MemoText, placeholder);
    else if (AButton == FControls->ButtonCodeInsertPlaceholder)
        nFMXTools::InsertText(FControls->MemoCodeText, placeholder);
}

void TFormDocProp::BrowseImageFileClick()
{
    // Both letter cases, so that the chooser offers "PHOTO.JPG" where its filter is strict.
    const QString filter = QStringLiteral("Image Files (*.jpg;*.png)|*.jpg;*.jpeg;*.png;*.JPG;*.JPEG;*.PNG");
    if (!FDlg->FileOpen(QStringLiteral("Select Image File"), FControls->EditImageFilename->text(), filter,
                        QStringLiteral(".jpg")))
        return;
    FControls->EditImageFilename->setText(FDlg->ResultStr);
}

void TFormDocProp::ImageFilesDropped(const QStringList& AFileNames)
{
    const QString fileName = FirstDroppableImageFile(AFileNames);
    if (!fileName.isEmpty()) FControls->EditImageFilename->setText(fileName);
}
