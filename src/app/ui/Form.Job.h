#pragma once
// The job list screen: the jobs of the working folder (its sub-folders, sorted without regard to
// letter case, none starting with "."), "Create new job...", and a status panel of the loaded
// job. Selecting a row loads that job through the main screen; a folder without job file is only
// selected once the operator agreed to make it a job in that folder (asked after the click has
// returned, so the grid never sits between two selections; a folder that cannot be a job is said
// so instead). A job just made is the loaded one, selected. Made once and kept while the program
// runs.

#include "Form.Screen.h"

#include <QString>
#include <QStringList>

class QAction;
class QPushButton;
class QTableWidget;
class TnHtmlLabel;

class TFormJob : public TFormScreen
{
public:
    explicit TFormJob(TFormMain& AFormMain);

    using TFormScreen::Prepare;
    // Stores the job, fills the list without selecting a row and refreshes.
    void Prepare(TMatJob& AMatJob) override;
    // The status panel, the new-job button and the main window's caption.
    void UpdateGUI() override;

    // Re-reads the working folder; selects (and so loads) the row named exactly ASelectJob. A
    // working folder that cannot be made or read is reported and leaves the list empty.
    void FillJobList(const QString& ASelectJob);
    const QStringList& JobList() const { return FJobList; }

    // Handlers.
    void ButtonJobNewClick();
    void MenuItemGridJobListFillClick();

private:
    void BuildControls();
    // Whether a row may become selected; asks (later) about a folder without job file.
    bool GridJobsSelectCell(int ARow);
    void GridJobsSelChanged();
    void AskCreateJob(const QString& AJobName);
    // The job just made (and loaded by the main screen) selected in the refilled list.
    void ShowMadeJob();
    // Selects the row of the loaded job (none without one) without loading anything.
    void SelectLoadedJobRow();
    void SelectRow(int ARow);
    QString FolderMain() const;

    QStringList FJobList;
    QPushButton* FButtonJobNew = nullptr;
    QTableWidget* FGridJobs = nullptr;
    TnHtmlLabel* FTextJobInfo = nullptr;
    QAction* FMenuItemGridJobListFill = nullptr;
    bool FQuestionPending = false;
};
