/*
 * Builds and runs the template screen: a grid of the job's templates, a preview designer with a
 * document of its own, and a scrolling panel of output settings for the selected row. Selecting a
 * row runs GridTemplatesSelChanged, which loads that row's layout into the preview and copies the
 * entry's settings into the controls through ToGui. Every control change then goes back through
 * ControlChange and FromGui into the same entry, and FToGuiActive keeps ToGui's own writes from
 * echoing back. Without a job (FMatJob null) the grid has no rows, the preview shows a blank page
 * and the settings stay hidden.
 */
#include "Form.Template.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Fmx.nHtmlLabel.h"
#include "Form.DocEdit.h"
#include "Form.Main.h"
#include "Obj.DocTree.h"
#include "Obj.MatJob.h"
#include "Sys.DockLayout.h"
#include "Sys.Errors.h"
#include "ToolClass.nFMXTools.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>

namespace {

// The screenCaption property is what sets these captions apart from the setting labels, which get
// none; the label has no parent until a layout takes it.
QLabel* NewCaption(const QString& AText)
{
    auto* label = new QLabel(AText);
    label->setProperty("screenCaption", true);
    return label;
}

// With an empty AItems the current index stays -1, and ReadControls would pass that on.
QComboBox* NewComboBox(const char* AName, const QStringList& AItems)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(AName));
    combo->addItems(AItems);
    combo->setCurrentIndex(0);
    return combo;
}

// Every notice of this screen goes through this one OK message on gDlg.
void Inform(const QString& AText)
{
    gDlg->MsgOK(AText).Show();
}

} // namespace

// The controls come first because the designer's layout is moved into FLayoutDocEdit, which
// BuildControls creates.
TFormTemplate::TFormTemplate(TFormMain& AFormMain) : TFormScreen(AFormMain)
{
    BuildControls();
    FFormDocEdit = std::make_unique<TFormDocEdit>();
    FFormDocEdit->Init(TFormMain::StyleBookDark(), QStringLiteral("toolbutton"));
    FFormDocEdit->SetMode(TDocEditMode::PreviewWithZoom);
    nFMXTools::ChangeParent(FFormDocEdit->LayoutDocEdit(), FLayoutDocEdit, TAlignLayout::Client);
    FDocTree = std::make_unique<TDocTree>();
    FFormDocEdit->SetDocTree(FDocTree.get());
    // A template shows its placeholders as they were typed.
    FFormDocEdit->SetReplacePlaceHolders(false);
}

// SetDocTree(nullptr) comes first, so that the designer no longer points at the document when the
// document is freed; the designer goes last.
TFormTemplate::~TFormTemplate()
{
    FFormDocEdit->SetDocTree(nullptr);
    FDocTree.reset();
    FFormDocEdit.reset();
}

// The form's layout is the action's parent and frees it. Each trigger calls AHandler on this form,
// wrapped in Guarded, and with this form as the context object the connection ends with the form.
QAction* TFormTemplate::NewAction(const char* AName, const QString& AText, const QString& AHint,
                                  void (TFormTemplate::*AHandler)())
{
    auto* action = new QAction(AText, LayoutForm());
    action->setObjectName(QLatin1String(AName));
    action->setToolTip(AHint);
    QObject::connect(action, &QAction::triggered, this,
                     [this, AHandler] { Guarded([this, AHandler] { (this->*AHandler)(); }); });
    return action;
}

// Builds three docked columns on the form: the template list with its buttons on the left, the
// export settings on the right, and the preview filling the rest.
void TFormTemplate::BuildControls()
{
    auto* dock = new TDockLayout(LayoutForm());

    // The template list with its commands.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("LayoutTemplates"));
    list->setFixedWidth(380);
    auto* listDock = new TDockLayout(list);
    listDock->AddWidget(NewCaption(QStringLiteral("Templates")), TAlignLayout::Top, QMargins(0, 0, 0, 8));
    // ButtonText, when not empty, replaces ActionText on the button, and Hint is the tooltip of
    // both the action and the button.
    struct TCommand
    {
        const char* Button;
        const char* Action;
        QString ButtonText;
        QString ActionText;
        QString Hint;
        void (TFormTemplate::*Handler)();
    };
    // Shown top to bottom in this order: Add just under the grid, Discard changes at the bottom.
    const TCommand commands[] = {
        {"ButtonAdd", "ActionAddTemplate", QString(), QStringLiteral("Add template..."),
         QStringLiteral("Select template file and add it to job"), &TFormTemplate::ActionAddTemplateExecute},
        {"ButtonRemove", "ActionRemoveTemplate", QString(), QStringLiteral("Remove selected template..."),
         QString(), &TFormTemplate::ActionRemoveTemplateExecute},
        {"ButtonEdit", "ActionEditTemplate", QString(), QStringLiteral("Edit selected template..."),
         QString(), &TFormTemplate::ActionEditTemplateExecute},
        {"ButtonCancel", "ActionDiscardChanges", QStringLiteral("Discard changes to list and settings..."),
         QStringLiteral("Discard changes..."), QStringLiteral("Discard changes made to the template list"),
         &TFormTemplate::ActionDiscardChangesExecute},
    };
    // Bottom-aligned controls stack upwards: the last command is added first.
    for (auto it = std::rbegin(commands); it != std::rend(commands); ++it) {
        QAction* action = NewAction(it->Action, it->ActionText, it->Hint, it->Handler);
        auto* button = new QPushButton(it->ButtonText.isEmpty() ? it->ActionText : it->ButtonText);
        button->setObjectName(QLatin1String(it->Button));
        button->setToolTip(it->Hint);
        button->setFixedHeight(24);
        button->setProperty(nFMXTools::StyleLookupProperty, QStringLiteral("tintedbutton"));
        button->setProperty("tint", QStringLiteral("#6485C3"));
        // The button only triggers the action, so a click and a trigger run the same handler once.
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        listDock->AddWidget(button, TAlignLayout::Bottom, QMargins(0, 8, 0, 0));
    }
    // The rows are read-only and are selected whole, one at a time, so the first selected row
    // SelectedRow reads is the only one.
    FGridTemplates = new QTableWidget(0, 2);
    FGridTemplates->setObjectName(QStringLiteral("GridTemplates"));
    FGridTemplates->setHorizontalHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Path")});
    FGridTemplates->verticalHeader()->hide();
    FGridTemplates->setColumnWidth(0, list->width());
    FGridTemplates->setColumnWidth(1, 320);
    FGridTemplates->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGridTemplates->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGridTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    FGridTemplates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGridTemplates->setTabKeyNavigation(false);
    // Fires for the operator's clicks and for SelectRow alike; UpdateGUI blocks it while it
    // rebuilds the rows.
    QObject::connect(FGridTemplates->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { Guarded([this] { GridTemplatesSelChanged(); }); });
    listDock->AddWidget(FGridTemplates, TAlignLayout::Client);
    dock->AddWidget(list, TAlignLayout::Left, QMargins(0, 0, 16, 0));

    dock->AddWidget(BuildSettings(), TAlignLayout::Right, QMargins(16, 0, 0, 0));

    auto* preview = new QWidget;
    preview->setObjectName(QStringLiteral("LayoutPreview"));
    auto* previewDock = new TDockLayout(preview);
    previewDock->AddWidget(NewCaption(QStringLiteral("Preview")), TAlignLayout::Top, QMargins(0, 0, 0, 8));
    // Given an empty dock layout of its own so that the constructor can move the designer's layout
    // into it.
    FLayoutDocEdit = new QWidget;
    FLayoutDocEdit->setObjectName(QStringLiteral("LayoutDocEdit"));
    new TDockLayout(FLayoutDocEdit);
    previewDock->AddWidget(FLayoutDocEdit, TAlignLayout::Client);
    dock->AddWidget(preview, TAlignLayout::Client);
}

// Builds the right column (a caption over a scroll area with a label and control per setting, then
// the help text) and returns it for BuildControls to dock.
QWidget* TFormTemplate::BuildSettings()
{
    auto* settings = new QWidget;
    settings->setObjectName(QStringLiteral("LayoutSettings"));
    settings->setFixedWidth(300);
    auto* settingsDock = new TDockLayout(settings);
    settingsDock->AddWidget(NewCaption(QStringLiteral("Export settings")), TAlignLayout::Top,
                            QMargins(0, 0, 0, 8));
    // The settings and their help scroll: the help's height must not set the window's height.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("LayoutBatchOutputSettings"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("LayoutBatchOutputContent"));
    auto* batchDock = new TDockLayout(content);
    scroll->setWidget(content);
    // Hiding, showing or disabling this one scroll area acts on every setting and the help at
    // once.
    FLayoutBatchOutputSettings = scroll;
    settingsDock->AddWidget(scroll, TAlignLayout::Client);

    // Each row is a plain-text label above its control, both docked to the top in call order; a
    // null AControl gives a label alone.
    const auto addRow = [batchDock](const QString& ALabel, QWidget* AControl) {
        auto* label = new QLabel(ALabel);
        label->setTextFormat(Qt::PlainText);
        batchDock->AddWidget(label, TAlignLayout::Top, QMargins(0, 4, 0, 2));
        if (AControl) batchDock->AddWidget(AControl, TAlignLayout::Top, QMargins(0, 0, 0, 4));
    };
    FEditOutputAlbum = new QLineEdit;
    FEditOutputAlbum->setObjectName(QStringLiteral("EditOutputAlbum"));
    addRow(QStringLiteral("Album name"), FEditOutputAlbum);
    // The lists come from TTemplateRules, and only item indexes pass between the controls and the
    // rules, so the lists' order is what those indexes mean.
    FComboBoxOutputFormat = NewComboBox("ComboBoxOutputFormat", TTemplateRules::Formats());
    addRow(QStringLiteral("Format"), FComboBoxOutputFormat);
    FComboBoxOutputImageType = NewComboBox("ComboBoxOutputImageType", TTemplateRules::ImageTypes());
    addRow(QStringLiteral("Image type"), FComboBoxOutputImageType);
    FComboBoxOutputIsComposite = NewComboBox("ComboBoxOutputIsComposite", TTemplateRules::CompositeItems());
    addRow(QStringLiteral("Rodozorizo"), FComboBoxOutputIsComposite);
    FCheckBoxLoopGroupPhoto = new QCheckBox(QStringLiteral("Group photo"));
    FCheckBoxLoopGroupPhoto->setObjectName(QStringLiteral("CheckBoxLoopGroupPhoto"));
    FCheckBoxLoopIndivPhoto = new QCheckBox(QStringLiteral("Individual photo"));
    FCheckBoxLoopIndivPhoto->setObjectName(QStringLiteral("CheckBoxLoopIndivPhoto"));
    // The second check box goes under the same label, with no label of its own.
    addRow(QStringLiteral("Image loops"), FCheckBoxLoopGroupPhoto);
    batchDock->AddWidget(FCheckBoxLoopIndivPhoto, TAlignLayout::Top, QMargins(0, 0, 0, 8));
    FTextExportInfos = new TnHtmlLabel;
    FTextExportInfos->setObjectName(QStringLiteral("TextExportInfos"));
    FTextExportInfos->SetText(TTemplateRules::HelpText());
    batchDock->AddWidget(FTextExportInfos, TAlignLayout::Top, QMargins(0, 8, 0, 0));

    // One handler for all six controls writes every control back into the selected entry. It also
    // runs on the changes WriteControls makes, which FromGui skips while FToGuiActive is set.
    const auto changed = [this] { Guarded([this] { ControlChange(); }); };
    QObject::connect(FEditOutputAlbum, &QLineEdit::textChanged, this, changed);
    for (QComboBox* combo : {FComboBoxOutputFormat, FComboBoxOutputImageType, FComboBoxOutputIsComposite})
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* check : {FCheckBoxLoopGroupPhoto, FCheckBoxLoopIndivPhoto})
        QObject::connect(check, &QCheckBox::toggled, this, changed);
    // Stays hidden until ToGui gets a selected row.
    FLayoutBatchOutputSettings->hide();
    return settings;
}

void TFormTemplate::Prepare(TMatJob& AMatJob)
{
    TFormScreen::Prepare(AMatJob);
    GridTemplatesSelChanged();
    FFormDocEdit->BestFit();
    FToGuiActive = false;
}

void TFormTemplate::UpdateGUI()
{
    // Taken before the rebuild, which always ends without a selection; only a lost selection needs
    // the preview and settings brought along.
    const bool hadSelection = SelectedRow() >= 0;
    {
        const QSignalBlocker blocker(FGridTemplates->selectionModel());
        FGridTemplates->clearSelection();
        FGridTemplates->setRowCount(0);
        // Without a job the grid gets zero rows, so the loop never reads through the null pointer.
        const TTmpList* templates = FMatJob ? &FMatJob->TmpList() : nullptr;
        FGridTemplates->setRowCount(templates ? templates->Count() : 0);
        for (int row = 0; row < FGridTemplates->rowCount(); ++row) {
            const QString file = templates->GetFilenameWithAbsPath(row);
            FGridTemplates->setItem(row, 0, new QTableWidgetItem(nPath::ExtractFileNameWithoutExt(file)));
            FGridTemplates->setItem(row, 1, new QTableWidgetItem(nPath::ExtractFilePath(file, true)));
        }
    }
    FGridTemplates->viewport()->update();
    // The rows were made anew without a selection: the preview and the settings follow.
    if (hadSelection) GridTemplatesSelChanged();
    // The caption goes up to the main window after every rebuild.
    FormMain().UpdateGUI(Caption);
}

int TFormTemplate::SelectedRow() const
{
    const QModelIndexList rows = FGridTemplates->selectionModel()->selectedRows();
    // An empty selection gives -1, the value every handler checks for.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFormTemplate::SelectRow(int ARow)
{
    // Selecting fires selectionChanged and so GridTemplatesSelChanged; scrolling is skipped when
    // the row has no item.
    FGridTemplates->selectRow(ARow);
    if (QTableWidgetItem* item = FGridTemplates->item(ARow, 0)) FGridTemplates->scrollToItem(item);
}

// Loads the selected template's layout into the preview, or a blank page when nothing is selected
// or there is no job, refits, and then shows or hides the settings. A layout that fails to load
// still leaves its settings shown. The notice is queued with a zero timeout on the form's layout.
void TFormTemplate::GridTemplatesSelChanged()
{
    const int row = SelectedRow();
    FLayoutBatchOutputSettings->setEnabled(row >= 0);
    if (row < 0 || !FMatJob) {
        FDocTree->ClearWithNewPage();
    } else {
        const QString file = FMatJob->TmpList().GetFilenameWithAbsPath(row);
        // Said once the click has returned, so that the grid never waits in the middle of it.
        if (!TTemplateRules::LoadLayout(*FDocTree, file))
            QTimer::singleShot(0, LayoutForm(),
                               [file] { Guarded([file] { Inform(TemplateTexts::NotALayout(file)); }); });
    }
    FFormDocEdit->BestFit();
    // With no job, -1 hides the settings even when a row is selected.
    ToGui(FMatJob ? row : -1);
}

// Copies the entry at ATmpIndex into the controls. Without FToGuiActive, the album's setText would
// fire ControlChange first, and FromGui would write the previous template's format, image type and
// loop flags, still in the other controls, into this entry. A negative index only hides the
// settings.
void TFormTemplate::ToGui(int ATmpIndex)
{
    if (ATmpIndex < 0) {
        FLayoutBatchOutputSettings->hide();
        return;
    }
    FLayoutBatchOutputSettings->show();
    FToGuiActive = true;
    WriteControls(TTemplateRules::ToControls(*FMatJob->TmpList()[ATmpIndex]));
    FToGuiActive = false;
}

void TFormTemplate::FromGui(int ATmpIndex)
{
    // Skipped for no row, while ToGui is writing the controls, and without a job.
    if (ATmpIndex < 0 || FToGuiActive || !FMatJob) return;
    TTemplateRules::FromControls(ReadControls(), *FMatJob->TmpList()[ATmpIndex]);
}

void TFormTemplate::ControlChange()
{
    FromGui(SelectedRow());
}

// The combo boxes give raw item indexes, which TTemplateRules::FromControls maps back to values.
TTemplateControls TFormTemplate::ReadControls() const
{
    TTemplateControls controls;
    controls.Album = FEditOutputAlbum->text();
    controls.Format = FComboBoxOutputFormat->currentIndex();
    controls.ImageType = FComboBoxOutputImageType->currentIndex();
    controls.Composite = FComboBoxOutputIsComposite->currentIndex();
    controls.LoopGroup = FCheckBoxLoopGroupPhoto->isChecked();
    controls.LoopIndiv = FCheckBoxLoopIndivPhoto->isChecked();
    return controls;
}

void TFormTemplate::WriteControls(const TTemplateControls& AControls)
{
    FEditOutputAlbum->setText(AControls.Album);
    FComboBoxOutputFormat->setCurrentIndex(AControls.Format);
    FComboBoxOutputImageType->setCurrentIndex(AControls.ImageType);
    FComboBoxOutputIsComposite->setCurrentIndex(AControls.Composite);
    FCheckBoxLoopGroupPhoto->setChecked(AControls.LoopGroup);
    FCheckBoxLoopIndivPhoto->setChecked(AControls.LoopIndiv);
}

// Each step can end the add with the list unchanged: the file dialog, the duplicate check, a trial
// load into a scratch document, and the copy questions and copy into the job folder. The new entry
// is made only after all of them.
void TFormTemplate::ActionAddTemplateExecute()
{
    if (!FMatJob) return;
    TnDlg& dlg = *gDlg;
    if (!dlg.FileOpen(TemplateTexts::AddTitle, QString(),
                      nPath::Combine(nPath::GetSharedDocumentsPath(), QStringLiteral("Tessora")),
                      TemplateTexts::AddFilter, TemplateTexts::AddDefaultExt))
        return;
    const QString chosen = dlg.ResultStr;
    TTmpList& templates = FMatJob->TmpList();
    // A hit refuses the file before anything is copied or asked.
    if (templates.ItemIndexOfFilenameNoPath(chosen) >= 0) {
        Inform(TemplateTexts::DoubleTemplate);
        return;
    }
    // Only a layout this program can read becomes a template: anything else would fail later,
    // in every preview and export of the job.
    {
        // The scratch document lives only for this block; the preview's own document is not
        // touched.
        TDocTree scratch;
        if (!TTemplateRules::LoadLayout(scratch, chosen)) {
            Inform(TemplateTexts::NotALayoutToAdd(nPath::ExtractFileName(chosen)));
            return;
        }
    }

    const QString target = TTemplateRules::Target(FMatJob->FolderJob(), chosen);
    const TTemplateRules::TCopy copy = TTemplateRules::CopyNeeded(chosen, target);
    // Any result but None asks the copy question, Replace also asks to overwrite, and Same asks
    // but copies nothing; with None the target path is used as it is.
    if (copy != TTemplateRules::TCopy::None) {
        if (!gDlg->MsgNoYes(TemplateTexts::CopyQuestion).Show()) return;
        if (copy == TTemplateRules::TCopy::Replace &&
            !gDlg->MsgNoYes(TemplateTexts::ReplaceQuestion(nPath::ExtractFileName(target))).Show())
            return;
        if (copy != TTemplateRules::TCopy::Same) {
            try {
                nFile::FileCopy(chosen, target, true, true);
            } catch (const Exception& AError) {
                Inform(TemplateTexts::CopyFailed(target, AError.Message()));
                return;
            }
        }
    }

    // If reading the page info throws, the first format of the list is used, so the new entry
    // always has a format to show.
    QString format;
    try {
        TMatJob::ExtractPageInfo(target, format);
    } catch (const Exception&) {
        format = TTemplateRules::Formats().first();
    }
    // The entry is made with an empty name and then given the target's absolute path.
    const int index = templates.AddTemplate(QString(), true);
    templates.SetFilenameWithAbsPath(index, target);
    // UpdateGUI rebuilds with the new row and no selection. SelectRow then fires the selection
    // handler, which loads the preview and fills the controls from the new entry.
    UpdateGUI();
    SelectRow(index);
    // Each control's change writes every control into the new entry, as the operator's would.
    FEditOutputAlbum->setText(nPath::ExtractFileNameWithoutExt(target));
    FComboBoxOutputFormat->setCurrentIndex(TTemplateRules::ItemIndex(TTemplateRules::Formats(), format));
    FComboBoxOutputIsComposite->setCurrentIndex(0);
    FCheckBoxLoopGroupPhoto->setChecked(true);
    FCheckBoxLoopIndivPhoto->setChecked(true);
    // A control whose value does not change fires no signal. For example, if both loop boxes were
    // already checked, setChecked(true) emits nothing, so this last FromGui stores them.
    FromGui(index);
}

void TFormTemplate::ActionRemoveTemplateExecute()
{
    // Asks before looking at the selection, so a cancel stops here whether or not a row is
    // selected.
    if (!gDlg->MsgCancelOK(TemplateTexts::RemoveQuestion).Show()) return;
    const int row = SelectedRow();
    if (row < 0 || !FMatJob) return;
    // The file stays in the job folder; adding it again from there needs no copy.
    FMatJob->TmpList().Delete(row);
    // Fires the selection handler at once, with row -1, which blanks the preview and hides the
    // settings. UpdateGUI then sees no earlier selection.
    FGridTemplates->clearSelection();
    UpdateGUI();
}

// Opens the selected template in the designer dialog and, only after a save, reloads the preview
// from the file. It then sets the format from the layout's page info and stores every control into
// the entry.
void TFormTemplate::ActionEditTemplateExecute()
{
    const int row = SelectedRow();
    if (row < 0 || !FMatJob) return;
    const QString file = FMatJob->TmpList().GetFilenameWithAbsPath(row);
    if (!EditLayout(file)) return;
    if (!TTemplateRules::LoadLayout(*FDocTree, file)) Inform(TemplateTexts::NotALayout(file));
    FFormDocEdit->BestFit();
    QString format;
    TMatJob::ExtractPageInfo(file, format);
    FComboBoxOutputFormat->setCurrentIndex(TTemplateRules::ItemIndex(TTemplateRules::Formats(), format));
    // Needed when the format index did not change, since setCurrentIndex then fires no signal.
    FromGui(row);
}

// Edits the file in a second designer with its own document, embedded in a message dialog; true
// only when SaveToFile succeeded.
bool TFormTemplate::EditLayout(const QString& AFileName)
{
    TDocTree doc;
    TFormDocEdit designer;
    designer.Init(TFormMain::StyleBookDark(), QStringLiteral("toolbutton"));
    designer.SetDocTree(&doc);
    designer.SetMode(TDocEditMode::FullNoFileMenu);
    // Declared after the designer and the document, the guard runs first on every return, so the
    // designer is detached before either of them is destroyed.
    const auto detach = qScopeGuard([&designer] { designer.SetDocTree(nullptr); });
    QString reason;
    if (!TTemplateRules::LoadLayout(doc, AFileName, &reason)) {
        Inform(TemplateTexts::CannotEdit(AFileName, reason));
        return false;
    }
    designer.BestFit();

    TnDlg& dlg = *gDlg;
    // Escape and the window's frame give mrIgnore, which the close handler below treats as neither
    // save nor discard.
    dlg.Msg(TemplateTexts::EditDialog)
        .Embed(designer.LayoutDocEdit(), 1, 1, 1, 1)
        .ButtonOK(TemplateTexts::EditSave, 180)
        .ButtonCancel(TemplateTexts::EditDiscard, 180)
        .SizeToMainForm(100)
        .AllowResize()
        .KeepEnter()
        .EscapeResult(mrIgnore);
    bool saved = false;
    // Pressing Escape after moving an item gives mrIgnore with CanUndo true, so the dialog stays
    // open. The same Escape on an untouched document closes it.
    dlg.AllowClose([&](TnDlgEx& ADlg) {
        // A value still being typed is a change like any other.
        designer.CommitTyped();
        // The answer that asks to close: a button's, or Ignore for Escape and the window's frame.
        const TModalResult how = ADlg.ModalResult();
        if (how == mrCancel || !doc.CanUndo()) return true;
        // Changes go only by "Discard changes and close"; a failed save keeps them in the dialog.
        if (how != mrOk) return false;
        QString why;
        try {
            saved = doc.SaveToFile(AFileName);
        } catch (const Exception& AError) {
            why = AError.Message();
        }
        if (!saved) {
            // The failure is shown in a separate dialog object, since dlg is the one being closed.
            TnDlg message(gDlg);
            message.MsgOK(TemplateTexts::SaveFailed(AFileName, why)).Show();
        }
        return saved;
    });
    dlg.Show();
    // The handler holds this call's locals.
    dlg.SetOnAllowClose(nullptr);
    // Only the save path sets this, so closing without changes or by discarding returns false, and
    // the caller reloads nothing.
    return saved;
}

void TFormTemplate::ActionDiscardChangesExecute()
{
    // The main form decides and restores; a false result leaves the grid as it is.
    if (!FormMain().DiscardChanges(true)) return;
    UpdateGUI();
}
