#pragma once
// The rules of the main window, apart from its widgets: the screens and side-menu actions, which
// action is enabled in which state of the job, what leaving and entering each screen does and in
// which order, and the caption with the job's name.

#include "ToolClass.nRttiTools.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// The screens of the main window. ExportGp and ExportLocal are the two modes of one export screen.
enum class TNextForm : uint8_t { NoAction, Debug, Job, ImportGp, Template, Preview, ExportGp, ExportLocal };
VEMITRA_ENUM_NAMES(TNextForm, "NoAction", "Debug", "Job", "ImportGp", "Template", "Preview", "ExportGp",
                   "ExportLocal");

// The side-menu actions, top to bottom.
enum class TMainAction : uint8_t {
    ActionJob,
    ActionImportApi,
    ActionTemplate,
    ActionPreview,
    ActionExportLocal,
    ActionExportApi,
    ActionDesigner,
    ActionOptions
};
VEMITRA_ENUM_NAMES(TMainAction, "ActionJob", "ActionImportApi", "ActionTemplate", "ActionPreview",
                   "ActionExportLocal", "ActionExportApi", "ActionDesigner", "ActionOptions");
constexpr int MainActionCount = 8;

// What the side menu shows for an action.
struct TMainActionInfo
{
    TMainAction Action;
    const char* GroupCaption; // the caption above the action's button; nullptr: none
    const char* Text;
    quint32 Tint;
    bool BottomPart; // in the part of the menu that lies at the bottom
    // The screen the action switches to; NoAction for the two dialogs.
    TNextForm Screen;
};
const std::array<TMainActionInfo, MainActionCount>& MainActions();
const TMainActionInfo& MainActionInfo(TMainAction AAction);

// The state that decides the side menu.
struct TMenuInput
{
    bool HasJob = false;
    bool AllowClose = true;
    // The job has a file name.
    bool Loaded = false;
    // Loaded, at least one participant row and at least one template.
    bool Ready = false;
    // Whether the program has a screen for the target (a screen not built in stays disabled);
    // empty: every screen is there.
    std::function<bool(TNextForm)> HasScreen;
};

// Enabled state per action, in the order of TMainAction.
std::array<bool, MainActionCount> MenuEnabled(const TMenuInput& AInput);

// What leaving and entering a screen does. The main window runs it in this order:
// leave: UnPrepare (when UnPrepareOnLeave), save the job file when it changed (SaveOnLeave), free
// the connection panel (UsesPanel) and the form (FreeOnLeave); enter: create and prepare the
// connection panel when missing (UsesPanel), create the form when missing, Prepare (always, or
// only when just created), refresh before or after embedding, embed.
struct TScreenLife
{
    enum class TPrepare : uint8_t { Never, Always, WhenCreated };
    enum class TRefresh : uint8_t { Never, BeforeEmbed, AfterEmbed };

    bool HasForm = false;
    bool UnPrepareOnLeave = false;
    bool SaveOnLeave = false;
    bool FreeOnLeave = false;
    bool UsesPanel = false;
    TPrepare Prepare = TPrepare::Never;
    TRefresh Refresh = TRefresh::Never;
    // Prepared with the export flag; true for the service export.
    bool ExportScreen = false;
    bool ExportModeGp = false;
};
const TScreenLife& ScreenLife(TNextForm AScreen);
// The form class behind a screen: the two exports share one.
TNextForm ScreenForm(TNextForm AScreen);
// Whether the screen works on a loaded job: its screens write the job's files (templates, table,
// job file, outputs) into the job's folder, so none of them opens while no job is loaded.
bool ScreenNeedsLoadedJob(TNextForm AScreen);

// The screen caption with the job's folder name small and grey after it (the folder name is
// escaped, so any name shows as it is). Without a job object only the caption.
QString MainCaption(const QString& AScreenCaption, bool AHasJob, const QString& AJobFolderName);

// The text of the caption while a switch builds the next screen.
inline const QString PreparingViewText = QStringLiteral("Preparing view, please wait...");
