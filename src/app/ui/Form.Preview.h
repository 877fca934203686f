#pragma once
// The preview screen ("Preview output"): the job's merge cursor as five linked lists (templates,
// albums, individuals, group photos, individual photos) beside a live preview of the current
// output in a designer of its own. The operator steps through the outputs, corrects one output
// (stored in the job, written with the job file when the screen is left), saves one output image,
// edits the job's participant table in the CSV editor and opens a photo in the external editor.
// What is shown and corrected is Obj.PreviewDoc.h; the screen's rules are Rules.Preview.h.
//
// The lists follow the cursor: a refilled list resets its view, a moved one selects its row in
// the view with the view's signals blocked, so nothing flows back into the cursor. A click in a
// list, "Preview next" and Prepare each move the cursor, which cascades through the lists below,
// and then refresh the preview once.
//
// A correction is stored only by "Save changes". Whatever leaves the shown output with changes
// not stored (a move of the cursor, "Edit csv data...", which starts again at the first output,
// leaving the screen, closing the program) first asks whether to store them; Cancel stays on
// the output with its changes.

#include "Form.Screen.h"
#include "Obj.PreviewDoc.h"
#include "Rules.Preview.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;
class TDocTree;
class TFilteredList;
class TFilteredListModel;
class TFormCsvEdit;
class TFormDocEdit;
class TnDlgEx;

class TFormPreview : public TFormScreen
{
public:
    // FormCreate: the lists, the buttons (the correction buttons hidden), the pop-up menus and the
    // designer (PreviewWithZoom, placeholders replaced) with a document of its own.
    explicit TFormPreview(TFormMain& AFormMain);
    // Detaches the document from the designer, then frees the document and the designer.
    ~TFormPreview() override;

    using TFormScreen::Prepare;
    // Hooks the cursor's events, initialises the cursor (first output) and refreshes the preview.
    void Prepare(TMatJob& AMatJob) override;
    // Unhooks the cursor's events and leaves its template list without a current entry.
    void UnPrepare() override;
    // Every list read anew; the main window's caption.
    void UpdateGUI() override;
    // Asks about the shown output's unsaved changes (MayLeaveOutput).
    bool MayLeave() override;

    QTableView* Grid(TPreviewGrid AGrid) const { return FGrids[size_t(AGrid)]; }
    TFormDocEdit& FormDocEdit() const { return *FFormDocEdit; }
    TDocTree& DocTree() const { return *FDocTree; }
    const TPreviewDoc& PreviewDoc() const { return FPreviewDoc; }
    // How often the preview was refreshed since the screen was made.
    int PreviewUpdateCount() const { return FPreviewUpdateCount; }

    // --- Handlers (the controls call them guarded).
    void ButtonNextClick();
    void ButtonEditTemplateClick();
    void ButtonEditOKClick();
    void ButtonEditResetClick();
    void ButtonEditClearAllClick();
    void ButtonSaveImageClick();
    void ButtonCsvEditClick();
    void MenuItemEditGroupPhotoClick();
    void MenuItemEditIndivPhotoClick();
    // Starts the photo editor of the option "PhotoEditor" on the photo, after keeping a copy of
    // it in the photo's "_autobackup" folder; a missing editor or photo is reported instead.
    void EditPhotoExternal(const QString& AFileName);

private:
    void BuildControls();
    QWidget* BuildLists();
    QWidget* BuildPreview();
    QPushButton* NewButton(const char* AName, const QString& AText, const QString& ATint,
                           void (TFormPreview::*AHandler)());
    TFilteredList& List(TPreviewGrid AGrid) const;
    TFilteredListModel& Model(TPreviewGrid AGrid) const { return *FModels[size_t(AGrid)]; }
    TPreviewGrid GridOf(const TFilteredList& AList) const;

    // Runs AMove, which moves the cursor, once the shown output may be left; the views follow
    // every list it moves, and the preview is refreshed once afterwards. Refused, the views show
    // the cursor's rows again.
    void MoveCursor(const std::function<void()>& AMove);
    // True when the shown output may be left: it has no unsaved changes, or the user answered
    // the question with Yes (stored as "Save changes" stores them) or No (dropped); either way
    // the preview shows the output as stored. False for Cancel: the changes stay.
    bool MayLeaveOutput();
    // Before the shown output is saved: when the participant table changed on disk, it is read
    // (after the question about unsaved changes) and the cursor put on the same output, the one
    // of the same file, which then shows the new rows. False when nothing may be saved: Cancel,
    // a file that cannot be read, or an output the table no longer has (said, the preview then
    // on the first output).
    bool ShowOutputAsOnDisk();
    void ListsAfterFill(TFilteredList& AList);
    void ListsItemIndexChange(TFilteredList& AList);
    // Selects the list's current row in its view (none for -1), its signals blocked.
    void SyncView(TPreviewGrid AGrid);
    void GridSelChanged(TPreviewGrid AGrid);
    int SelectedRow(TPreviewGrid AGrid) const;
    void UpdatePreview();
    void ComboBoxEditLevelChange();
    void EditSelectedPhoto(TPreviewGrid AGrid);
    // The CSV dialog's close check; writes the table on "Save changes and close".
    bool CsvEditMayClose(TnDlgEx& ADlg, TFormCsvEdit& AEditor, bool& ASaved);

    // The document goes after the designer.
    std::unique_ptr<TDocTree> FDocTree;
    std::unique_ptr<TFormDocEdit> FFormDocEdit;
    TPreviewDoc FPreviewDoc;
    int FCursorMoving = 0;
    int FPreviewUpdateCount = 0;

    std::array<QTableView*, PreviewGridCount> FGrids{};
    std::array<TFilteredListModel*, PreviewGridCount> FModels{};
    QWidget* FLayoutDocEdit = nullptr;
    QPushButton* FButtonEditTemplate = nullptr;
    QPushButton* FButtonSaveImage = nullptr;
    QPushButton* FButtonEditOK = nullptr;
    QPushButton* FButtonEditReset = nullptr;
    QPushButton* FButtonEditClearAll = nullptr;
    QWidget* FLayoutHidden = nullptr;
    QComboBox* FComboBoxEditLevel = nullptr;
    QMenu* FPopupMenuGroupPhoto = nullptr;
    QMenu* FPopupMenuIndivPhoto = nullptr;
};
