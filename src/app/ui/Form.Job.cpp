/*
 * Runs the job list screen: a left column with a caption, the new-job button and a one-column grid
 * of the working folder's job names, and a scrollable job status panel filling the rest. Every
 * selection change first passes through TJobSelectionModel, which asks GridJobsSelectCell; a row
 * without a job file is refused and the create question is posted to run after the click returns.
 * An accepted selection reaches GridJobsSelChanged, which loads that job through the main screen
 * and puts the selection back on the loaded job's row if loading fails. FillJobList and
 * SelectLoadedJobRow change rows with the selection model's signals blocked, so refilling or
 * re-marking never loads a job. Each handler runs inside Guarded.
 */
#include "Form.Job.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Fmx.nHtmlLabel.h"
#include "Form.Main.h"
#include "Obj.MatJob.h"
#include "Rules.JobFolder.h"
#include "Rules.JobInfoText.h"
#include "Sys.DockLayout.h"
#include "Sys.Errors.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <functional>

namespace {

// The grid's selection, asked before each change whether the rows may become selected (the
// platform grid's "select cell" question). Refused changes leave the selection as it was.
class TJobSelectionModel : public QItemSelectionModel
{
public:
    // AAllowRow receives a row number and decides for that row; here it is GridJobsSelectCell.
    TJobSelectionModel(QAbstractItemModel* AModel, QObject* AParent, std::function<bool(int)> AAllowRow)
        : QItemSelectionModel(AModel, AParent), FAllowRow(std::move(AAllowRow))
    {}

    void setCurrentIndex(const QModelIndex& AIndex, QItemSelectionModel::SelectionFlags ACommand) override
    {
        // An invalid index, such as clearing the current cell, is always let through; a refused
        // row leaves the current index where it was.
        if (AIndex.isValid() && !FAllowRow(AIndex.row())) return;
        QItemSelectionModel::setCurrentIndex(AIndex, ACommand);
    }
    void select(const QModelIndex& AIndex, QItemSelectionModel::SelectionFlags ACommand) override
    {
        // Funnelled into the range overload, so that one row check covers both ways of selecting.
        select(QItemSelection(AIndex, AIndex), ACommand);
    }
    void select(const QItemSelection& ASelection, QItemSelectionModel::SelectionFlags ACommand) override
    {
        // One refused row refuses the whole change. With a single column each row has one index,
        // so a row costs one question.
        for (const QModelIndex& index : ASelection.indexes())
            if (!FAllowRow(index.row())) return;
        QItemSelectionModel::select(ASelection, ACommand);
    }

private:
    std::function<bool(int)> FAllowRow;
};

// The dynamic property screenCaption lets property-based styling match these labels.
QLabel* NewCaption(const QString& AText)
{
    auto* label = new QLabel(AText);
    label->setProperty("screenCaption", true);
    return label;
}

// The folder name of the job loaded into AMatJob; empty when none is.
QString LoadedJobName(const TMatJob* AMatJob)
{
    // chooseAgain and SelectLoadedJobRow compare this name against entries of FJobList.
    return AMatJob && !AMatJob->FileName().isEmpty() ? nPath::ExtractParentPathname(AMatJob->FileName())
                                                     : QString();
}

} // namespace

TFormJob::TFormJob(TFormMain& AFormMain) : TFormScreen(AFormMain)
{
    BuildControls();
}

void TFormJob::BuildControls()
{
    // The job column keeps a fixed 360 pixels, and the info panel takes what is left.
    auto* dock = new TDockLayout(LayoutForm());

    auto* jobs = new QWidget;
    jobs->setObjectName(QStringLiteral("LayoutJobList"));
    jobs->setFixedWidth(360);
    auto* jobsDock = new TDockLayout(jobs);
    jobsDock->AddWidget(NewCaption(QStringLiteral("Job list")), TAlignLayout::Top, QMargins(0, 0, 0, 8));
    FButtonJobNew = new QPushButton(QStringLiteral("Create new job..."));
    FButtonJobNew->setObjectName(QStringLiteral("ButtonJobNew"));
    FButtonJobNew->setFixedSize(160, 24);
    FButtonJobNew->setProperty("styleLookup", QStringLiteral("tintedbutton"));
    FButtonJobNew->setProperty("tint", QStringLiteral("#6485C3"));
    QObject::connect(FButtonJobNew, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ButtonJobNewClick(); }); });
    jobsDock->AddWidget(FButtonJobNew, TAlignLayout::Top, QMargins(0, 0, 0, 8));

    FGridJobs = new QTableWidget(0, 1);
    FGridJobs->setObjectName(QStringLiteral("GridJobs"));
    FGridJobs->setHorizontalHeaderLabels({QStringLiteral("Filename")});
    FGridJobs->horizontalHeader()->hide();
    FGridJobs->horizontalHeader()->setStretchLastSection(true);
    FGridJobs->verticalHeader()->hide();
    FGridJobs->setShowGrid(false);
    FGridJobs->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGridJobs->setSelectionMode(QAbstractItemView::SingleSelection);
    FGridJobs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not delete a replaced selection model. The old pointer is taken before the
    // swap and deleted afterwards, once the view no longer uses it.
    QItemSelectionModel* previous = FGridJobs->selectionModel();
    FGridJobs->setSelectionModel(new TJobSelectionModel(
        FGridJobs->model(), FGridJobs, [this](int ARow) { return GridJobsSelectCell(ARow); }));
    delete previous;
    // Connected after the swap: a connection to the old model would have gone with it.
    QObject::connect(FGridJobs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { Guarded([this] { GridJobsSelChanged(); }); });
    // A click or Enter on the loaded job's row, selected already, changes no selection; choosing
    // that job again still reads its table when it changed on disk.
    const auto chooseAgain = [this](int ARow) {
        Guarded([this, ARow] {
            // value() gives an empty name for a row outside the list, which ends the lambda here.
            const QString name = FJobList.value(ARow);
            if (name.isEmpty() || name != LoadedJobName(FMatJob)) return;
            // For the job that is already loaded, LoadJob only re-reads a changed table and
            // reports success.
            FormMain().LoadJob(name);
            UpdateGUI();
        });
    };
    QObject::connect(FGridJobs, &QTableWidget::cellClicked, this, chooseAgain);
    // Enter on the row arrives as cellActivated, a mouse click as cellClicked; both take the same
    // path.
    QObject::connect(FGridJobs, &QTableWidget::cellActivated, this, chooseAgain);
    FMenuItemGridJobListFill = new QAction(QStringLiteral("Reload job list"), FGridJobs);
    FMenuItemGridJobListFill->setObjectName(QStringLiteral("MenuItemGridJobListFill"));
    QObject::connect(FMenuItemGridJobListFill, &QAction::triggered, this,
                     [this] { Guarded([this] { MenuItemGridJobListFillClick(); }); });
    FGridJobs->addAction(FMenuItemGridJobListFill);
    // The grid's own actions make up its right-click menu, so "Reload job list" is its single
    // entry.
    FGridJobs->setContextMenuPolicy(Qt::ActionsContextMenu);
    jobsDock->AddWidget(FGridJobs, TAlignLayout::Client);
    dock->AddWidget(jobs, TAlignLayout::Left, QMargins(0, 0, 16, 0));

    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("LayoutJobInfo"));
    auto* infoDock = new TDockLayout(info);
    infoDock->AddWidget(NewCaption(QStringLiteral("Job information")), TAlignLayout::Top,
                        QMargins(0, 0, 0, 8));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollBoxJobInfo"));
    // The label follows the viewport width, so long lines wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    FTextJobInfo = new TnHtmlLabel;
    FTextJobInfo->setObjectName(QStringLiteral("TextJobInfo"));
    scroll->setWidget(FTextJobInfo);
    infoDock->AddWidget(scroll, TAlignLayout::Client);
    dock->AddWidget(info, TAlignLayout::Client);
}

QString TFormJob::FolderMain() const
{
    // An empty option means no working folder: the list stays empty and "Create new job..." is
    // disabled.
    return gOpt->GetAsStrDefSection(OptFolderMain);
}

void TFormJob::Prepare(TMatJob& AMatJob)
{
    TFormScreen::Prepare(AMatJob);
    // An empty name matches no row, so entering the screen loads nothing by itself.
    FillJobList(QString());
    UpdateGUI();
}

void TFormJob::FillJobList(const QString& ASelectJob)
{
    const QString folderMain = FolderMain();
    QString failure;
    {
        // Emptying the grid is no selection of the operator's.
        const QSignalBlocker blocker(FGridJobs->selectionModel());
        FJobList.clear();
        FGridJobs->setRowCount(0);
        // Without a working folder the list is simply empty and no problem is reported.
        if (!folderMain.isEmpty()) {
            try {
                // A folder that cannot be made and a listing that fails are caught alike; the
                // message is kept and shown after the blocker has gone.
                if (!nFile::ForceDirectories(folderMain))
                    throw EDirectoryError(
                        QStringLiteral("The folder \"%1\" cannot be created.").arg(folderMain));
                FJobList = TJobFolder::ListJobs(folderMain);
            } catch (const Exception& AError) {
                failure = AError.Message();
            }
        }
        // After a failure FJobList is still the cleared list, so the grid ends up with no rows.
        FGridJobs->setRowCount(int(FJobList.size()));
        for (int row = 0; row < FJobList.size(); ++row)
            FGridJobs->setItem(row, 0, new QTableWidgetItem(FJobList[row]));
    }
    FGridJobs->viewport()->update();
    if (!failure.isEmpty()) {
        gDlg->MsgOK(QStringLiteral("Problem|The working folder cannot be used.<BR><BR>") + failure).Show();
        return;
    }
    // indexOf gives -1 when the name is missing. The row is selected outside the blocker, so the
    // selection signal fires and the job loads.
    const int row = int(FJobList.indexOf(ASelectJob));
    if (!ASelectJob.isEmpty() && row >= 0) SelectRow(row);
}

void TFormJob::SelectRow(int ARow)
{
    // Goes through TJobSelectionModel too, so a row without a job file is refused here as well.
    FGridJobs->selectRow(ARow);
    if (QTableWidgetItem* item = FGridJobs->item(ARow, 0)) FGridJobs->scrollToItem(item);
}

bool TFormJob::GridJobsSelectCell(int ARow)
{
    // A row outside the list has no folder to check and is allowed.
    if (ARow < 0 || ARow >= FJobList.size()) return true;
    const QString name = FJobList[ARow];
    if (TJobFolder::HasJobFile(FolderMain(), name)) return true;
    // The question waits until the click has returned; the row stays unselected meanwhile.
    if (!FQuestionPending) {
        FQuestionPending = true;
        // With LayoutForm() as context, the call is dropped if the screen's widget is gone before
        // the timer fires.
        QTimer::singleShot(0, LayoutForm(), [this, name] {
            // Cleared before asking, so a later click can ask again even when the question fails.
            FQuestionPending = false;
            Guarded([this, name] { AskCreateJob(name); });
        });
    }
    return false;
}

void TFormJob::AskCreateJob(const QString& AJobName)
{
    // A folder that cannot become a job is said so once, instead of a question whose Yes fails.
    const TJobNameCheck check = TJobFolder::CheckJobFolder(FolderMain(), AJobName);
    if (check.Result == TJobNameCheck::TResult::Unusable) {
        gDlg->MsgOK(check.Message).Show();
        return;
    }
    // The folder is shown with a trailing delimiter, as a full path.
    const QString folder = nPath::IncludeTrailingPathDelimiter(nPath::Combine(FolderMain(), AJobName));
    if (!gDlg->MsgNoYes(
                 QStringLiteral(
                     "Confirmation|No job exists in this folder. Should job in folder \"%1\" be created?")
                     .arg(folder))
             .Show())
        return;
    // NewJobInFolder saves the current job first, then makes and opens the new one; only success
    // refreshes the list.
    if (FormMain().NewJobInFolder(AJobName)) ShowMadeJob();
}

void TFormJob::ShowMadeJob()
{
    // The list is refilled without a selection, then the made job's row is marked with signals
    // blocked, so it is not loaded a second time.
    FillJobList(QString());
    SelectLoadedJobRow();
    UpdateGUI();
}

void TFormJob::GridJobsSelChanged()
{
    const QModelIndexList rows = FGridJobs->selectionModel()->selectedRows();
    // If the chosen job fails to load, the selection goes back to the job that is still loaded, or
    // is cleared when none is.
    if (!rows.isEmpty() && !FormMain().LoadJob(FJobList.value(rows.first().row()))) SelectLoadedJobRow();
    UpdateGUI();
}

void TFormJob::SelectLoadedJobRow()
{
    // Moving the selection back must not re-enter GridJobsSelChanged and call LoadJob again.
    const QSignalBlocker blocker(FGridJobs->selectionModel());
    const QString loaded = LoadedJobName(FMatJob);
    // -1 when no job is loaded or its folder is not in this list, for instance after the working
    // folder changed.
    const int row = loaded.isEmpty() ? -1 : int(FJobList.indexOf(loaded));
    if (row >= 0) {
        FGridJobs->selectRow(row);
        FGridJobs->scrollToItem(FGridJobs->item(row, 0));
    } else {
        FGridJobs->clearSelection();
    }
    FGridJobs->viewport()->update();
}

void TFormJob::UpdateGUI()
{
    FButtonJobNew->setEnabled(!FolderMain().isEmpty());
    // FMatJob is only set by Prepare; before that the panel keeps its text.
    if (FMatJob) FTextJobInfo->SetText(JobInfoText(TJobInfo::FromJob(*FMatJob, FJobList.isEmpty())));
    FormMain().UpdateGUI(QStringLiteral("Select and create jobs"));
    TAppGlobals::ReplaceAppName(LayoutForm());
}

void TFormJob::ButtonJobNewClick()
{
    // A name that is refused, or whose job cannot be made, comes back in the question after the
    // message, so that the user corrects it instead of typing it again.
    QString name = nStr::DateTimeToStr(QDateTime::currentDateTime(), QStringLiteral("yyyy-mm-dd "));
    for (;;) {
        if (!gDlg->MsgCancelOK(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
                 .InputEdit(name)
                 .CaretAtEnd()
                 .Show())
            return;
        // Taken before the check, so a refused name comes back in the next question exactly as
        // typed.
        name = gDlg->ResultStr;
        const TJobNameCheck check = TJobFolder::CheckNewJobName(FolderMain(), name);
        if (check.Result != TJobNameCheck::TResult::Ok) {
            gDlg->MsgOK(check.Message).Show();
            continue;
        }
        if (!gDlg->MsgYesNo(QStringLiteral(
                                "Confirmation|The new job will be created in folder \"%1\"?<BR><BR>Continue?")
                                .arg(check.FolderName))
                 .Show())
            return;
        // When making the job fails, the loop shows the question again with the same name.
        if (FormMain().NewJob(check.FolderName)) {
            ShowMadeJob();
            return;
        }
    }
}

void TFormJob::MenuItemGridJobListFillClick()
{
    // Refilled without a selection, so the loaded job's row is no longer marked.
    FillJobList(QString());
    UpdateGUI();
}
