/*
 * Holds the main window's screen rules as tables and small functions. MainActions is a fixed table
 * indexed by TMainAction. MenuEnabled derives the side menu's enabled flags from the job's state
 * and from which screens exist. ScreenLife gives the leave and enter steps of each screen,
 * ScreenForm maps the two export modes to one form, and MainCaption builds the window caption. The
 * tables are function-local statics, built on the first call and shared by every caller.
 */
#include "Rules.Screen.h"

#include "ToolClass.nHtmlMarkup.h"

namespace {

// Button tints for the three groups: the screen actions, the designer and the options.
constexpr quint32 TintScreen = 0xFF6485C3;
constexpr quint32 TintDesigner = 0xFF909090;
constexpr quint32 TintOptions = 0xFF606060;

} // namespace

const std::array<TMainActionInfo, MainActionCount>& MainActions()
{
    // The rows must stay in TMainAction order, because MainActionInfo indexes this array by the
    // enum's value. A nullptr group caption leaves that row without a caption of its own.
    static const std::array<TMainActionInfo, MainActionCount> actions = {{
        {TMainAction::ActionJob, "Jobs", "Manage jobs", TintScreen, false, TNextForm::Job},
        {TMainAction::ActionImportApi, "Import", "GotPhoto Import", TintScreen, false, TNextForm::ImportGp},
        {TMainAction::ActionTemplate, "Edit", "Template selection", TintScreen, false, TNextForm::Template},
        {TMainAction::ActionPreview, nullptr, "Preview output", TintScreen, false, TNextForm::Preview},
        {TMainAction::ActionExportLocal, "Export", "Export to local drive", TintScreen, false,
         TNextForm::ExportLocal},
        {TMainAction::ActionExportApi, nullptr, "GotPhoto Export", TintScreen, false, TNextForm::ExportGp},
        {TMainAction::ActionDesigner, "Tools", "Template designer...", TintDesigner, true,
         TNextForm::NoAction},
        {TMainAction::ActionOptions, "Options", "Application settings...", TintOptions, true,
         TNextForm::NoAction},
    }};
    return actions;
}

const TMainActionInfo& MainActionInfo(TMainAction AAction)
{
    // This lookup relies on the table rows being in TMainAction order.
    return MainActions()[size_t(AAction)];
}

std::array<bool, MainActionCount> MenuEnabled(const TMenuInput& AInput)
{
    std::array<bool, MainActionCount> enabled{};
    // With no job, or while the current screen does not allow closing, every action stays
    // disabled, the job list included.
    if (!AInput.HasJob || !AInput.AllowClose) return enabled;
    auto set = [&](TMainAction AAction, bool AValue) {
        const TNextForm screen = MainActionInfo(AAction).Screen;
        // Dialog actions (screen NoAction) always count as present. Otherwise an unset HasScreen
        // means every screen exists.
        const bool present = screen == TNextForm::NoAction || !AInput.HasScreen || AInput.HasScreen(screen);
        enabled[size_t(AAction)] = AValue && present;
    };
    set(TMainAction::ActionJob, true);
    set(TMainAction::ActionDesigner, true);
    set(TMainAction::ActionOptions, true);
    set(TMainAction::ActionImportApi, AInput.Loaded);
    set(TMainAction::ActionTemplate, AInput.Loaded);
    set(TMainAction::ActionPreview, AInput.Ready);
    set(TMainAction::ActionExportApi, AInput.Ready);
    // The local export is not checked on its own; it copies the service export's result. It
    // therefore follows Ready and whether the ExportGp screen exists.
    enabled[size_t(TMainAction::ActionExportLocal)] = enabled[size_t(TMainAction::ActionExportApi)];
    return enabled;
}

// There is one static row per screen, with fields in TScreenLife order as named by the column
// comment below. Only the job screen prepares just once, when it is created, and refreshes before
// embedding. The template and preview screens refresh after embedding. Only the import and the two
// exports use the connection panel.
const TScreenLife& ScreenLife(TNextForm AScreen)
{
    using P = TScreenLife::TPrepare;
    using R = TScreenLife::TRefresh;
    //                     form   unprep save   free   panel  prepare         refresh        export gp
    static const TScreenLife noAction{false, false, false, false, false, P::Never, R::Never, false, false};
    static const TScreenLife debug{true, false, false, false, false, P::Always, R::Never, false, false};
    static const TScreenLife job{true,           false,          true,  false, false,
                                 P::WhenCreated, R::BeforeEmbed, false, false};
    static const TScreenLife importGp{true, true, true, true, true, P::Always, R::Never, false, false};
    static const TScreenLife templ{true, false, true, true, false, P::Always, R::AfterEmbed, false, false};
    static const TScreenLife preview{true, true, true, true, false, P::Always, R::AfterEmbed, false, false};
    static const TScreenLife exportGp{true, true, true, true, true, P::Always, R::Never, true, true};
    static const TScreenLife exportLocal{true, true, true, true, true, P::Always, R::Never, true, false};
    switch (AScreen) {
    case TNextForm::Debug:
        return debug;
    case TNextForm::Job:
        return job;
    case TNextForm::ImportGp:
        return importGp;
    case TNextForm::Template:
        return templ;
    case TNextForm::Preview:
        return preview;
    case TNextForm::ExportGp:
        return exportGp;
    case TNextForm::ExportLocal:
        return exportLocal;
    case TNextForm::NoAction:
        break;
    }
    // NoAction and any value outside the enum get a row with no form and nothing to do.
    return noAction;
}

TNextForm ScreenForm(TNextForm AScreen)
{
    // Both export modes share the ExportGp form; ScreenLife's ExportModeGp tells them apart.
    return AScreen == TNextForm::ExportLocal ? TNextForm::ExportGp : AScreen;
}

bool ScreenNeedsLoadedJob(TNextForm AScreen)
{
    switch (AScreen) {
    case TNextForm::ImportGp:
    case TNextForm::Template:
    case TNextForm::Preview:
    case TNextForm::ExportGp:
    case TNextForm::ExportLocal:
        return true;
    case TNextForm::NoAction:
    case TNextForm::Debug:
    case TNextForm::Job:
        break;
    }
    return false;
}

QString MainCaption(const QString& AScreenCaption, bool AHasJob, const QString& AJobFolderName)
{
    if (!AHasJob) return AScreenCaption;
    // Only the folder name is escaped; the screen caption goes in as given.
    return AScreenCaption + QStringLiteral(" <FONT size=\"9\" color=\"#909090\"><SUB> ") +
           nHtmlMarkup::Escape(AJobFolderName) + QStringLiteral("</SUB></FONT>");
}
