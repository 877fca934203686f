/*
 * Shows the preview screen: five lists of the job's merge cursor on the left, and on the right a
 * template designer that shows the current output and can edit it. Prepare binds each grid to a
 * model over one of the job's filtered lists and hooks the lists' callbacks. A selection made by
 * the user moves the list through MoveCursor, which asks about unsaved edits of the output and
 * refreshes the preview once the outermost move ends. Moves made by the lists themselves are
 * mirrored back into the grids by SyncView with signals blocked, so they do not loop back.
 * Corrections are saved, reset or cleared through FPreviewDoc. The CSV dialog edits and writes the
 * participant table and, after a save, prepares the cursor again.
 */
#include "Form.Preview.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Form.CsvEdit.h"
#include "Form.DocEdit.h"
#include "Form.Main.h"
#include "Obj.CsvList.h"
#include "Obj.DocTree.h"
#include "Obj.FilteredListModel.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "Rules.Export.h"
#include "Sys.DockLayout.h"
#include "Sys.StringList.h"
#include "ToolClass.Api.h"
#include "ToolClass.nFMXTools.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>

namespace {

// The dynamic property lets the style sheet select these labels.
QLabel* NewCaption(const QString& AText)
{
    auto* label = new QLabel(AText);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("screenCaption", true);
    return label;
}

// Indexed by the enum's value (size_t(grid)), so its order must follow TPreviewGrid, as FGrids and
// FModels do.
const char* const GridNames[PreviewGridCount] = {"GridTmp", "GridGroup", "GridIndiv", "GridGroupPhoto",
                                                 "GridIndivPhoto"};

// The order of every loop over the grids, and so also the order of the list sections from top to
// bottom.
constexpr TPreviewGrid AllGrids[PreviewGridCount] = {TPreviewGrid::Tmp, TPreviewGrid::Group,
                                                     TPreviewGrid::Indiv, TPreviewGrid::GroupPhoto,
                                                     TPreviewGrid::IndivPhoto};

// Asked before the editor's table replaces a participant table that another program saved while
// the editor was open. Keeping the file is the default: Enter, Escape and the window's frame
// answer "No"; only a click on "Yes" replaces it.
bool ConfirmReplaceChangedCsv(const QString& AFileName)
{
    TnDlg dlg(gDlg);
    const bool keep = dlg.Msg(PreviewTexts::CsvChangedOutside(AFileName))
                          .ButtonOK(QStringLiteral("No"))
                          .ButtonCancel(QStringLiteral("Yes"))
                          .EscapeResult(mrOk)
                          .Show();
    // Show gives true for the OK button labelled "No" and for Escape; inverting it makes the
    // result true only after a click on "Yes", which means replace.
    return !keep;
}

} // namespace

TFormPreview::TFormPreview(TFormMain& AFormMain) : TFormScreen(AFormMain)
{
    BuildControls();
    // Made after BuildControls because the designer is docked into FLayoutDocEdit, which that call
    // creates.
    FFormDocEdit = std::make_unique<TFormDocEdit>();
    FFormDocEdit->Init(TFormMain::StyleBookDark(), QStringLiteral("toolbutton"));
    nFMXTools::ChangeParent(FFormDocEdit->LayoutDocEdit(), FLayoutDocEdit, TAlignLayout::Client);
    FDocTree = std::make_unique<TDocTree>();
    // The designer is given its document before it is told to replace placeholders.
    FFormDocEdit->SetDocTree(FDocTree.get());
    FFormDocEdit->SetReplacePlaceHolders(true);
    // Its first change, at creation, puts the designer into PreviewWithZoom; the combo stays
    // hidden, the editing toggle switches the designer from then on.
    QObject::connect(FComboBoxEditLevel, &QComboBox::currentIndexChanged, this,
                     [this] { Guarded([this] { ComboBoxEditLevelChange(); }); });
    FComboBoxEditLevel->addItems(TPreviewRules::EditLevels());
    FComboBoxEditLevel->setCurrentIndex(0);
}

TFormPreview::~TFormPreview()
{
    // The lists' callbacks capture this, so they are cleared before the screen is freed in case
    // the job's lists outlive it.
    if (FMatJob) {
        FMatJob->Lists().OnItemIndexChange = nullptr;
        FMatJob->Lists().OnAfterFill = nullptr;
    }
    // The designer is unhooked from the document first, then the document is freed, then the
    // designer.
    FFormDocEdit->SetDocTree(nullptr);
    FDocTree.reset();
    FFormDocEdit.reset();
}

// --- Controls

QPushButton* TFormPreview::NewButton(const char* AName, const QString& AText, const QString& ATint,
                                     void (TFormPreview::*AHandler)())
{
    // With a null AHandler the button stays unconnected, as the hidden "Change photos..." button
    // does.
    auto* button = new QPushButton(AText);
    button->setObjectName(QLatin1String(AName));
    button->setFixedHeight(24);
    button->setProperty(nFMXTools::StyleLookupProperty, QStringLiteral("tintedbutton"));
    button->setProperty("tint", ATint);
    if (AHandler)
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, AHandler] { Guarded([this, AHandler] { (this->*AHandler)(); }); });
    return button;
}

void TFormPreview::BuildControls()
{
    auto* dock = new TDockLayout(LayoutForm());
    dock->AddWidget(BuildLists(), TAlignLayout::Left, QMargins(0, 0, 16, 0));
    dock->AddWidget(BuildPreview(), TAlignLayout::Client);
}

QWidget* TFormPreview::BuildLists()
{
    auto* lists = new QWidget;
    lists->setObjectName(QStringLiteral("LayoutLists"));
    lists->setFixedWidth(300);
    auto* listsDock = new TDockLayout(lists);
    // Bottom-aligned controls stack upwards: the lower button comes first.
    listsDock->AddWidget(NewButton("ButtonCsvEdit", QStringLiteral("Edit csv data..."),
                                   QStringLiteral("#909090"), &TFormPreview::ButtonCsvEditClick),
                         TAlignLayout::Bottom, QMargins(0, 8, 0, 0));
    listsDock->AddWidget(NewButton("ButtonNext", QStringLiteral("Preview next"), QStringLiteral("#6485C3"),
                                   &TFormPreview::ButtonNextClick),
                         TAlignLayout::Bottom, QMargins(0, 8, 0, 0));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("SplitterLists"));
    // Non-collapsible sections, so no list can be dragged down to zero height.
    splitter->setChildrenCollapsible(false);
    for (const TPreviewGrid grid : AllGrids) {
        auto* section = new QWidget;
        auto* sectionDock = new TDockLayout(section);
        auto* captionRow = new QWidget;
        auto* captionDock = new TDockLayout(captionRow);
        // Only the two photo grids get a "..." button, whose menu holds one item that opens the
        // selected photo of that grid in the external editor.
        const bool photos = grid == TPreviewGrid::GroupPhoto || grid == TPreviewGrid::IndivPhoto;
        if (photos) {
            const bool group = grid == TPreviewGrid::GroupPhoto;
            auto* popup = new QPushButton(QStringLiteral("..."));
            popup->setObjectName(group ? QStringLiteral("ButtonGroupPhotoPopup")
                                       : QStringLiteral("ButtonIndivPhotoPopup"));
            popup->setProperty(nFMXTools::StyleLookupProperty, QStringLiteral("toolbutton"));
            popup->setFixedSize(32, 20);
            // The menu is a child of its button and is freed with it.
            auto* menu = new QMenu(popup);
            menu->setObjectName(group ? QStringLiteral("PopupMenuGroupPhoto")
                                      : QStringLiteral("PopupMenuIndivPhoto"));
            QAction* item = menu->addAction(QStringLiteral("Edit selected with external editor..."));
            item->setObjectName(group ? QStringLiteral("MenuItemEditGroupPhoto")
                                      : QStringLiteral("MenuItemEditIndivPhoto"));
            QObject::connect(item, &QAction::triggered, this, [this, group] {
                Guarded(
                    [this, group] { group ? MenuItemEditGroupPhotoClick() : MenuItemEditIndivPhotoClick(); });
            });
            QObject::connect(popup, &QPushButton::clicked, this, [popup, menu] {
                Guarded([popup, menu] { nFMXTools::ShowPopupMenu(popup, menu); });
            });
            (group ? FPopupMenuGroupPhoto : FPopupMenuIndivPhoto) = menu;
            captionDock->AddWidget(popup, TAlignLayout::Right);
        }
        captionDock->AddWidget(NewCaption(TPreviewRules::GridCaption(grid)), TAlignLayout::Client);
        captionRow->setFixedHeight(24);
        sectionDock->AddWidget(captionRow, TAlignLayout::Top, QMargins(0, 4, 0, 4));

        auto* view = new QTableView;
        view->setObjectName(QLatin1String(GridNames[size_t(grid)]));
        view->horizontalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(22);
        view->setShowGrid(false);
        // Whole rows, one at a time, never edited in place: a selection change only moves the
        // list's cursor.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setTabKeyNavigation(false);
        view->setWordWrap(false);
        sectionDock->AddWidget(view, TAlignLayout::Client);
        // Kept by enum value so that Grid(grid) finds the view again.
        FGrids[size_t(grid)] = view;
        splitter->addWidget(section);
    }
    listsDock->AddWidget(splitter, TAlignLayout::Client);
    return lists;
}

QWidget* TFormPreview::BuildPreview()
{
    auto* preview = new QWidget;
    preview->setObjectName(QStringLiteral("LayoutPreview"));
    auto* previewDock = new TDockLayout(preview);
    previewDock->AddWidget(NewCaption(QStringLiteral("Preview")), TAlignLayout::Top, QMargins(0, 4, 0, 8));

    auto* navigation = new QWidget;
    navigation->setObjectName(QStringLiteral("LayoutNavigation"));
    navigation->setFixedHeight(24);
    auto* navigationDock = new TDockLayout(navigation);
    FButtonEditTemplate = NewButton("ButtonEditTemplate", QString(), QStringLiteral("#6485C3"),
                                    &TFormPreview::ButtonEditTemplateClick);
    FButtonEditTemplate->setCheckable(true);
    // The button starts unchecked, so it shows the text for "not editing".
    FButtonEditTemplate->setText(TPreviewRules::EditToggle(false, QString()).Text);
    FButtonSaveImage = NewButton("ButtonSaveImage", QStringLiteral("Save Image"), QStringLiteral("#6485C3"),
                                 &TFormPreview::ButtonSaveImageClick);
    FButtonEditOK = NewButton("ButtonEditOK", QStringLiteral("Save changes"), QStringLiteral("#52B250"),
                              &TFormPreview::ButtonEditOKClick);
    FButtonEditReset = NewButton("ButtonEditReset", QStringLiteral("Reset changes"),
                                 QStringLiteral("#7B7B7B"), &TFormPreview::ButtonEditResetClick);
    FButtonEditClearAll = NewButton("ButtonEditClearAll", QStringLiteral("Clear all changes..."),
                                    QStringLiteral("#CB525D"), &TFormPreview::ButtonEditClearAllClick);
    for (QPushButton* button : {FButtonEditTemplate, FButtonSaveImage, FButtonEditOK, FButtonEditReset}) {
        button->setFixedWidth(140);
        navigationDock->AddWidget(button, TAlignLayout::Left, QMargins(0, 0, 8, 0));
    }
    FButtonEditClearAll->setFixedWidth(160);
    navigationDock->AddWidget(FButtonEditClearAll, TAlignLayout::Right);
    // The editing buttons appear only once the editing toggle shows them
    // (ButtonEditTemplateClick).
    for (QPushButton* button : {FButtonEditOK, FButtonEditReset, FButtonEditClearAll})
        button->hide();
    previewDock->AddWidget(navigation, TAlignLayout::Bottom, QMargins(0, 8, 0, 0));

    // Kept from the form's first version and never shown.
    FLayoutHidden = new QWidget;
    FLayoutHidden->setObjectName(QStringLiteral("LayoutHidden"));
    auto* hiddenDock = new TDockLayout(FLayoutHidden);
    auto* changePhotos = NewButton("ButtonChangePhotos", QStringLiteral("Change photos..."),
                                   QStringLiteral("#909090"), nullptr);
    changePhotos->hide();
    hiddenDock->AddWidget(changePhotos, TAlignLayout::Left);
    auto* levelLabel = new QLabel(QStringLiteral("Enable editing"));
    hiddenDock->AddWidget(levelLabel, TAlignLayout::Left);
    FComboBoxEditLevel = new QComboBox;
    FComboBoxEditLevel->setObjectName(QStringLiteral("ComboBoxEditLevel"));
    hiddenDock->AddWidget(FComboBoxEditLevel, TAlignLayout::Client);
    FLayoutHidden->hide();
    // Though never shown, it still holds the combo whose first change sets the designer's mode in
    // the constructor.
    previewDock->AddWidget(FLayoutHidden, TAlignLayout::Bottom);

    FLayoutDocEdit = new QWidget;
    FLayoutDocEdit->setObjectName(QStringLiteral("LayoutDocEdit"));
    // Gives the area a dock layout for the designer that the constructor docks into it as client.
    new TDockLayout(FLayoutDocEdit);
    previewDock->AddWidget(FLayoutDocEdit, TAlignLayout::Client);
    return preview;
}

// --- The lists and the cursor

TFilteredList& TFormPreview::List(TPreviewGrid AGrid) const
{
    // IndivPhoto leaves the switch; it, and any value outside the enum, gets the individual photo
    // list.
    TFilteredLists& lists = FMatJob->Lists();
    switch (AGrid) {
    case TPreviewGrid::Tmp:
        return lists.TmpList();
    case TPreviewGrid::Group:
        return lists.GroupList();
    case TPreviewGrid::Indiv:
        return lists.IndivList();
    case TPreviewGrid::GroupPhoto:
        return lists.GroupPhotoList();
    case TPreviewGrid::IndivPhoto:
        break;
    }
    return lists.IndivPhotoList();
}

TPreviewGrid TFormPreview::GridOf(const TFilteredList& AList) const
{
    // Compares addresses, so only the very list objects of the job's TFilteredLists are found; any
    // other list throws.
    for (const TPreviewGrid grid : AllGrids)
        if (&List(grid) == &AList) return grid;
    throw EArgumentError(QStringLiteral("The list is none of the merge cursor's."));
}

void TFormPreview::Prepare(TMatJob& AMatJob)
{
    TFormScreen::Prepare(AMatJob);
    for (const TPreviewGrid grid : AllGrids) {
        TFilteredListModel* model = FModels[size_t(grid)];
        // A grid that already shows the same list keeps its model and its connection, so preparing
        // again for the same job (after a CSV save) adds no second connection.
        if (model && &model->List() == &List(grid)) continue;
        QTableView* view = Grid(grid);
        QItemSelectionModel* selection = view->selectionModel();
        FModels[size_t(grid)] = new TFilteredListModel(List(grid), grid, view);
        view->setModel(FModels[size_t(grid)]);
        // setModel gives the view a new selection model but does not free the old one, so it is
        // deleted here; the old model goes only after the view no longer uses it, and the old
        // connection goes with its selection model.
        delete selection;
        delete model;
        // Queued: the list first finishes its own handling of the click or key, which may select
        // more than once (a key selects the new current row, then the row under it again), so
        // that a move the user refuses is put back for good and the question never comes in
        // the middle of the list's mouse or key handling.
        QObject::connect(
            view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, grid] { Guarded([this, grid] { GridSelChanged(grid); }); }, Qt::QueuedConnection);
    }
    TFilteredLists& lists = AMatJob.Lists();
    // Both callbacks capture this; UnPrepare and the destructor clear them.
    lists.OnItemIndexChange = [this](TFilteredList& AList) { ListsItemIndexChange(AList); };
    lists.OnAfterFill = [this](TFilteredList& AList) { ListsAfterFill(AList); };
    // Through MoveCursor, so unsaved output edits are asked about first and the preview refreshes
    // once after Init; if the question is refused, Init does not run and the grids are synced
    // back.
    MoveCursor([&lists] { lists.Init(); });
}

void TFormPreview::UnPrepare()
{
    // A value still being typed belongs to the output shown.
    FFormDocEdit->CommitTyped();
    if (!FMatJob) return;
    TFilteredLists& lists = FMatJob->Lists();
    lists.OnItemIndexChange = nullptr;
    lists.OnAfterFill = nullptr;
    // Runs after the callbacks are cleared, so clearing the temporary list's cursor does not call
    // back into this screen.
    lists.TmpList().SetItemIndex(-1);
}

void TFormPreview::UpdateGUI()
{
    if (FMatJob)
        for (const TPreviewGrid grid : AllGrids) {
            // A model whose row count no longer matches its list (for example, a list filled while
            // the screen was not hooked) is reset before the selection is synced.
            if (Model(grid).rowCount() != List(grid).Count()) Model(grid).Reset();
            SyncView(grid);
        }
    FormMain().UpdateGUI(PreviewTexts::Caption);
}

bool TFormPreview::MayLeave()
{
    return MayLeaveOutput();
}

bool TFormPreview::MayLeaveOutput()
{
    // A value still being typed belongs to the output shown, and counts as a change of it.
    FFormDocEdit->CommitTyped();
    // Without a job or without changes to the shown output, the screen may be left without a
    // question.
    if (!FMatJob || !FPreviewDoc.Changed(*FDocTree)) return true;
    // A helper of its own: the question may come while the shared one is busy.
    TnDlg dlg(gDlg);
    // Escape and the window's frame keep the changes; No, a cancel button too, would drop them.
    const TModalResult answer = dlg.Msg(PreviewTexts::UnsavedQuestion)
                                    .ButtonYes()
                                    .ButtonNo()
                                    .ButtonCancel()
                                    .EscapeResult(mrCancel)
                                    .ShowMr();
    // Yes stores the correction and updates the preview through ButtonEditOKClick, then allows the
    // move.
    if (answer == mrYes) {
        ButtonEditOKClick();
        return true;
    }
    if (answer == mrNo) {
        // No rebuilds the output from the job, which drops the designer's edits, then allows the
        // move.
        UpdatePreview();
        return true;
    }
    // Cancel, Escape or the window's frame: the move is refused and the edits stay.
    return false;
}

void TFormPreview::MoveCursor(const std::function<void()>& AMove)
{
    // Only the outermost move leaves the shown output; the cascade it starts follows from there.
    if (FCursorMoving == 0 && !MayLeaveOutput()) {
        // Puts the grids' selections back to where the lists' cursors still are, undoing the
        // user's click.
        for (const TPreviewGrid grid : AllGrids)
            SyncView(grid);
        return;
    }
    {
        // A counter, not a flag, so moves started by callbacks during AMove nest; the scope guard
        // lowers it on every way out, exceptions included.
        ++FCursorMoving;
        const auto done = qScopeGuard([this] { --FCursorMoving; });
        AMove();
    }
    // For example, a click starts at 0, AMove runs at 1 so ListsItemIndexChange does not refresh,
    // and back at 0 the preview updates once for the whole cascade.
    if (FCursorMoving == 0) UpdatePreview();
}

void TFormPreview::ListsAfterFill(TFilteredList& AList)
{
    // After a fill the list's rows are new, so the whole model is reset.
    Model(GridOf(AList)).Reset();
}

void TFormPreview::ListsItemIndexChange(TFilteredList& AList)
{
    SyncView(GridOf(AList));
    // A cursor change outside any MoveCursor (count 0) refreshes the preview at once.
    if (FCursorMoving == 0) UpdatePreview();
}

void TFormPreview::SyncView(TPreviewGrid AGrid)
{
    const int index = List(AGrid).ItemIndex();
    // Nothing to do when the grid already shows the index, or when the index lies beyond the
    // model's rows (for example, index 5 with a 3-row model that is not yet reset).
    if (SelectedRow(AGrid) == index || index >= Model(AGrid).rowCount()) return;
    QTableView* view = Grid(AGrid);
    {
        // Blocking the selection model keeps GridSelChanged from firing for this programmatic
        // selection, so no move loops back into MoveCursor.
        const QSignalBlocker blocker(view->selectionModel());
        if (index < 0) {
            view->selectionModel()->clear();
        } else {
            const QModelIndex cell = Model(AGrid).index(index, 0);
            view->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
            view->scrollTo(cell);
        }
    }
    // The view was not told (its selection model's signals were blocked).
    view->viewport()->update();
}

int TFormPreview::SelectedRow(TPreviewGrid AGrid) const
{
    const QItemSelectionModel* selection = Grid(AGrid)->selectionModel();
    // Before a model is set the view may have no selection model; that counts as no selection.
    if (!selection) return -1;
    const QModelIndexList rows = selection->selectedRows();
    // Single selection, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFormPreview::GridSelChanged(TPreviewGrid AGrid)
{
    if (!FMatJob) return;
    const int row = SelectedRow(AGrid);
    TFilteredList& list = List(AGrid);
    // Runs queued, so the row read here is the final selection; the list is moved only when the
    // row differs from its cursor.
    if (row != list.ItemIndex()) MoveCursor([&list, row] { list.SetItemIndex(row); });
}

void TFormPreview::UpdatePreview()
{
    if (!FMatJob) return;
    ++FPreviewUpdateCount;
    const TPreviewDoc::TUpdate update = FPreviewDoc.Update(*FMatJob, *FDocTree);
    // The photo grids' enabled state changes only with the template: each is enabled when the
    // template loops over that kind of photo.
    if (update.TemplateChanged) {
        Grid(TPreviewGrid::GroupPhoto)->setEnabled(update.LoopGroupPhoto);
        Grid(TPreviewGrid::IndivPhoto)->setEnabled(update.LoopIndivPhoto);
    }
    if (update.Fit) FFormDocEdit->BestFit();
    // Any problem found while building the output is reported once, after the preview was updated.
    if (!update.Problem.isEmpty()) gDlg->MsgOK(update.Problem).Show();
}

// --- Buttons

void TFormPreview::ButtonNextClick()
{
    // Advances the cursor to the next output, with the unsaved-edits question first and a single
    // preview refresh after.
    if (FMatJob) MoveCursor([this] { FMatJob->Lists().Next(); });
}

void TFormPreview::ButtonEditTemplateClick()
{
    // Disabled while the mode switches so that a second click cannot re-enter; the scope guard
    // enables it again on every way out.
    FButtonEditTemplate->setEnabled(false);
    const auto enable = qScopeGuard([this] { FButtonEditTemplate->setEnabled(true); });
    // The text, the designer's mode and the editing buttons' visibility are all derived from the
    // checked state together with FirstParam.
    const TPreviewEditToggle toggle =
        TPreviewRules::EditToggle(FButtonEditTemplate->isChecked(), TAppGlobals::FirstParam());
    FButtonEditTemplate->setText(toggle.Text);
    FFormDocEdit->SetMode(toggle.Mode);
    for (QPushButton* button : {FButtonEditOK, FButtonEditReset, FButtonEditClearAll})
        button->setVisible(toggle.EditButtonsVisible);
    // Clears the designer's selection so that nothing selected carries over into the new mode.
    FDocTree->DeSelectAll(true);
}

void TFormPreview::ComboBoxEditLevelChange()
{
    FFormDocEdit->SetMode(TPreviewRules::EditLevelMode(FComboBoxEditLevel->currentIndex()));
    FDocTree->DeSelectAll(true);
}

void TFormPreview::ButtonEditOKClick()
{
    // The preview is rebuilt only when a correction was actually saved.
    if (FMatJob && FPreviewDoc.SaveCorrection(*FMatJob, *FDocTree)) UpdatePreview();
}

void TFormPreview::ButtonEditResetClick()
{
    if (FMatJob && FPreviewDoc.ResetCorrection(*FMatJob, *FDocTree)) UpdatePreview();
}

void TFormPreview::ButtonEditClearAllClick()
{
    if (!FMatJob || !gDlg->MsgNoYes(PreviewTexts::ClearAllQuestion).Show()) return;
    // Every stored correction of the job is dropped, not only the one for the current output.
    FMatJob->Edits().Clear();
    UpdatePreview();
}

bool TFormPreview::ShowOutputAsOnDisk()
{
    // A table unchanged on disk needs nothing: the shown output is already current.
    if (!FMatJob->CsvFileChanged()) return true;
    // The output is shown again with the new rows: its unsaved changes are asked for first.
    if (!MayLeaveOutput()) return false;
    // The shown output is remembered by its export file name so that it can be found again among
    // the new rows.
    const QString shown = FMatJob->CurrentExportFilename();
    bool readable = false;
    bool found = false;
    // Reading the table and moving to the output happen in one MoveCursor, so the preview
    // refreshes once.
    MoveCursor([&] {
        readable = FMatJob->RowsForRun().RowsAsOnDisk();
        if (readable) found = FMatJob->MoveToOutput(shown);
    });
    // The message comes only when the table was read but the output is gone; an unreadable table
    // just gives false here.
    if (readable && !found) gDlg->MsgOK(PreviewTexts::OutputNoLongerInTable(FMatJob->FilenameCsv())).Show();
    return found;
}

void TFormPreview::ButtonSaveImageClick()
{
    if (!FMatJob || !ShowOutputAsOnDisk()) return;
    // Without an options store, JpgQuality is given empty text.
    const int quality =
        TExportRules::JpgQuality(gOpt ? gOpt->GetAsStrDefSection(OptExportJpgQuality) : QString());
    if (FPreviewDoc.SaveImage(*FMatJob, *FDocTree, FFormDocEdit->DocViewer(), quality))
        MoveCursor([this] { FMatJob->Lists().Next(); });
}

// --- Photos

void TFormPreview::MenuItemEditGroupPhotoClick()
{
    EditSelectedPhoto(TPreviewGrid::GroupPhoto);
}

void TFormPreview::MenuItemEditIndivPhotoClick()
{
    EditSelectedPhoto(TPreviewGrid::IndivPhoto);
}

void TFormPreview::EditSelectedPhoto(TPreviewGrid AGrid)
{
    if (!FMatJob) return;
    const int row = SelectedRow(AGrid);
    // No selection, or a row outside the list, opens nothing.
    if (row < 0 || row >= List(AGrid).Count()) return;
    EditPhotoExternal(FMatJob->Lists().MakePhotoFilename(*List(AGrid)[row]));
}

void TFormPreview::EditPhotoExternal(const QString& AFileName)
{
    const QString editor = gOpt ? gOpt->GetAsStrDefSection(OptPhotoEditor) : QString();
    // A non-empty problem text means the editor cannot be started for this file; it is shown and
    // nothing is launched.
    const QString problem = TPreviewRules::ExternalEditorProblem(editor, AFileName);
    if (!problem.isEmpty()) {
        gDlg->MsgOK(problem).Show();
        return;
    }
    nApi::ShellExec(editor, AFileName, TPreviewRules::BackupFolder);
}

// --- CSV data

void TFormPreview::ButtonCsvEditClick()
{
    // Unsaved output edits are asked about first; refusing leaves the dialog unopened.
    if (!FMatJob || !MayLeaveOutput()) return;
    TFormCsvEdit editor;
    editor.SetMode(TCsvEditMode::NoFileMenu);
    // The editor opens on the table as it is on disk; the cursor's rows came from the old one, so
    // the preview starts again (the editor names rows with open quotes itself).
    if (FormMain().ReloadChangedCsv(false)) Prepare(*FMatJob);
    editor.LoadCSVFromTable(FMatJob->CsvList(), FMatJob->FilenameCsv());
    // Preselects in the editor the participant row of the individual selected in the grid, found
    // through its CsvIndex.
    const int row = SelectedRow(TPreviewGrid::Indiv);
    if (row >= 0 && row < List(TPreviewGrid::Indiv).Count())
        editor.SelectRow(List(TPreviewGrid::Indiv)[row]->CsvIndex);

    // The shared helper, unlike the own helpers used for the questions asked while it shows the
    // editor.
    TnDlg& dlg = *gDlg;
    bool saved = false;
    dlg.Msg(PreviewTexts::CsvEditDialog)
        .Embed(editor.LayoutForm(), 1, 1, 1, 1)
        .ButtonOK(PreviewTexts::CsvSave, 180)
        .ButtonCancel(PreviewTexts::CsvDiscard, 180)
        .SizeToMainForm(100)
        .AllowResize()
        .EscapeResult(mrIgnore)
        .AllowClose([this, &editor, &saved](TnDlgEx& ADlg) { return CsvEditMayClose(ADlg, editor, saved); });
    {
        // The handler holds this call's locals.
        const auto detach = qScopeGuard([&dlg] { dlg.SetOnAllowClose(nullptr); });
        dlg.Show();
    }
    // The cursor's rows came from the old table: it starts again at the first output.
    if (saved) Prepare(*FMatJob);
}

bool TFormPreview::CsvEditMayClose(TnDlgEx& ADlg, TFormCsvEdit& AEditor, bool& ASaved)
{
    const TModalResult result = ADlg.ModalResult();
    // OK maps to save and Cancel to discard; Escape's mrIgnore and any other result, such as the
    // window's frame, map to leave.
    const TCsvDialogAsk ask = result == mrOk       ? TCsvDialogAsk::Save
                              : result == mrCancel ? TCsvDialogAsk::Discard
                                                   : TCsvDialogAsk::Leave;
    // The rules decide from the answer and the editor's modified flag; only the Save outcome falls
    // through to writing the file.
    switch (TPreviewRules::CsvDialogClose(ask, AEditor.IsModified())) {
    case TCsvDialogClose::Close:
        return true;
    case TCsvDialogClose::StayOpen:
        return false;
    case TCsvDialogClose::Save:
        break;
    }
    const QString file = FMatJob->FilenameCsv();
    TStringList lines;
    AEditor.SaveCSVToStringList(lines);
    // Asked right before the file is replaced, so that a save by another program at any moment
    // until then is asked about.
    switch (FMatJob->SaveCsvLines(lines, [&file] { return ConfirmReplaceChangedCsv(file); })) {
    case TCsvSave::Saved:
        break;
    // The file was kept at the operator's answer, so the dialog stays open with the edits still in
    // it.
    case TCsvSave::Kept:
        return false;
    case TCsvSave::Failed: {
        // An own helper, since the shared one is still showing the editor; the dialog stays open
        // so that the edits are not lost.
        TnDlg message(gDlg);
        message.MsgOK(PreviewTexts::CsvWriteFailed(file)).Show();
        return false;
    }
    }
    // Tells ButtonCsvEditClick that the table was replaced, so the cursor is prepared again.
    ASaved = true;
    return true;
}
