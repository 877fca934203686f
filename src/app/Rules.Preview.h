#pragma once
// The rules of the preview screen apart from its widgets: the texts of its five lists, the editing
// toggle and the edit levels, whether the photo lists take part, when the CSV dialog may close,
// what keeps the external photo editor from starting, and the screen's texts.

#include "Rules.DocEdit.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TFilteredItem;

// The five lists of the screen, top to bottom, each showing one list of the merge cursor.
enum class TPreviewGrid : uint8_t { Tmp, Group, Indiv, GroupPhoto, IndivPhoto };
constexpr int PreviewGridCount = 5;

// What the editing toggle shows and switches to.
struct TPreviewEditToggle
{
    QString Text;
    TDocEditMode Mode = TDocEditMode::PreviewWithZoom;
    // "Save changes", "Reset changes" and "Clear all changes...".
    bool EditButtonsVisible = false;

    bool operator==(const TPreviewEditToggle& AOther) const;
};

// Why the CSV dialog is asked to close.
enum class TCsvDialogAsk : uint8_t {
    Save,    // "Save changes and close"
    Discard, // "Discard changes and close"
    Leave    // Escape or the window's close button
};
enum class TCsvDialogClose : uint8_t {
    Close,   // closes; nothing is written
    Save,    // writes the table, and closes only when that succeeded
    StayOpen // the edits stay in the open dialog
};

class TPreviewRules
{
public:
    // The text of a list's row for its cursor entry: the template file's name without folder and
    // extension; the album; "Lastname, Firstname" (one of them alone when the other is empty,
    // the access code when both are); the photo's name.
    static QString GridText(TPreviewGrid AGrid, const TFilteredItem& AItem);
    // The list's caption above it.
    static QString GridCaption(TPreviewGrid AGrid);

    // A template entry's loop flag ("LoopGroupPhoto", "LoopIndivPhoto"): whether the photo list
    // takes part. Text that is no Boolean reads false.
    static bool LoopFlag(const TFilteredItem& ATemplate, const QString& AKey);

    // Released: "Enable editing", PreviewWithZoom. Pressed: "Disable editing", the property panel
    // mode, or the full designer when the program was started with the first parameter
    // FullEditParam; the three correction buttons only while pressed.
    static TPreviewEditToggle EditToggle(bool APressed, const QString& AFirstParam);
    static inline const QString FullEditParam = QStringLiteral("vedoruzoravu");

    // The hidden edit levels: "No edit", "Move and resize", "Edit properties".
    static const QStringList& EditLevels();
    // PreviewWithZoom, SimpleWithMoveAndResize, SimpleWithProperties; any other index the first.
    static TDocEditMode EditLevelMode(int AIndex);

    // Only "Discard changes and close" throws edits away, and an unchanged table is never
    // written.
    static TCsvDialogClose CsvDialogClose(TCsvDialogAsk AAsk, bool AModified);

    // Why the external editor cannot start for APhoto: no editor set in the options, the editor
    // or the photo missing. Empty when it can.
    static QString ExternalEditorProblem(const QString& AEditor, const QString& APhoto);
    // The folder beside the photo that keeps its copy from before the first external edit.
    static inline const QString BackupFolder = QStringLiteral("_autobackup");
};

// The screen's texts ("Title|Message", "<BR>" breaks a line).
namespace PreviewTexts {
inline const QString Caption = QStringLiteral("Preview output images");
inline const QString ClearAllQuestion =
    QStringLiteral("Confirmation|Do you really clear all changes made to all images in this job?");
inline const QString CsvEditDialog = QStringLiteral(
    "Edit csv data|This feature is only for advanced users. Please be VERY careful on changing csv "
    "data, false entries could result in an unusable job.");
inline const QString CsvSave = QStringLiteral("Save changes and close");
inline const QString CsvDiscard = QStringLiteral("Discard changes and close");
inline const QString NoPhotoEditor = QStringLiteral("Problem|No external photo editor is set.");
// Asked before an output with unsaved changes is left (Yes, No, Cancel).
inline const QString UnsavedQuestion = QStringLiteral(
    "Confirmation|The changes to this output are not saved.<BR><BR>Save them before you go on?");
QString CsvWriteFailed(const QString& AFileName);
// Asked before the CSV editor's table replaces a participant table that another program saved
// while the editor was open (buttons No, then Yes).
QString CsvChangedOutside(const QString& AFileName);
QString PhotoEditorNotFound(const QString& AFileName);
// "Save Image" found the participant table changed on disk, and the output shown is none of the
// table's any more.
QString OutputNoLongerInTable(const QString& AFileName);
QString PhotoNotFound(const QString& AFileName);
} // namespace PreviewTexts
