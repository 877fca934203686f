/*
 * Holds the three program-wide pointers and manages their life. CreateGlobals first frees whatever
 * an earlier call left, then builds the client, the number format, the dialog helper and the
 * options store, and ends with LoadOpt. LoadOpt reads the file and fills in missing defaults in
 * memory. SaveOpt compares the store's text with a fresh load of the file and writes only when
 * they differ. DestroyGlobals stops the client before anything is freed, and FirstParam asks a
 * replaceable source before the command line.
 */
#include "App.Globals.h"

#include "App.Guard.h"
#include "GP_API.h"
#include "Sys.Errors.h"
#include "Sys.FormatSettings.h"
#include "Sys.StringList.h"
#include "ToolClass.nFMXTools.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QCoreApplication>
#include <QStringList>
#include <clocale>

TGPApi* gGPApi = nullptr;
TnDlg* gDlg = nullptr;
TnOpt* gOpt = nullptr;

namespace {

// A function-local static is built on first use, so it exists whatever the order of static
// initialisation; an empty function means the command line.
std::function<QString()>& FirstParamSource()
{
    static std::function<QString()> source;
    return source;
}

// The options as the file holds them; a file that cannot be read counts as differing from any
// store.
bool FileHoldsSameOptions(const TnOpt& AOpt)
{
    if (!nFile::FileExists(AOpt.Filename())) return false;
    TnOpt onDisk;
    try {
        onDisk.LoadFromFile(AOpt.Filename());
    } catch (const Exception&) {
        return false;
    }
    // Both sides are serialised by the same SaveToStrings, so only text that would change counts.
    // For example, a file without "ExportJpgQuality" differs from a store holding the default
    // "80", and the file is written.
    TStringList stored, current;
    onDisk.SaveToStrings(stored);
    AOpt.SaveToStrings(current);
    return stored.Text() == current.Text();
}

} // namespace

void TAppGlobals::CreateGlobals()
{
    // A second call replaces the objects of the first instead of leaking them.
    DestroyGlobals();

    gGPApi = new TGPApi;
    gGPApi->SetClientId(QStringLiteral("vemitrapp"));
    gGPApi->SetCSVExcludeSuffix1(QString());
    gGPApi->SetCSVExcludeSuffix2(QString());
    gGPApi->SetSimulate(false);

    GlobalFormatSettings() = MakeProgramFormatSettings(QLocale());
    // Qt takes the C library's locale from the environment; numbers that pass through the C
    // library must keep their "." whatever the user's region is.
    std::setlocale(LC_NUMERIC, "C");

    gDlg = new TnDlg;
    // The reporter is installed only once gDlg exists, because ShowAppException shows through it.
    SetExceptionReporter(&ShowAppException);
    gOpt = new TnOpt;
    gOpt->SetFilename(OptionsFileName());
    LoadOpt();
}

void TAppGlobals::LoadOpt()
{
    gOpt->Clear();
    try {
        gOpt->LoadFromFile();
    } catch (const Exception& AError) {
        // An unreadable file is no reason not to start: the defaults stand in.
        qWarning("Options not loaded: %s", qPrintable(AError.Message()));
        // Cleared again so nothing from a load that failed partway remains.
        gOpt->Clear();
    }
    // A default is set only where the value reads empty, so a value given in the file is kept.
    if (gOpt->GetAsStrDefSection(OptExportJpgQuality).isEmpty())
        gOpt->SetAsStrDefSection(OptExportJpgQuality, QStringLiteral("80"));
    if (gOpt->GetAsStrDefSection(OptFolderMain).isEmpty())
        gOpt->SetAsStrDefSection(OptFolderMain, DefaultFolderMain());
}

bool TAppGlobals::SaveOpt()
{
    // With no store, or a file already holding the same text, there is nothing to write, and that
    // counts as success.
    if (!gOpt || FileHoldsSameOptions(*gOpt)) return true;
    try {
        gOpt->SaveToFile();
        return true;
    } catch (const Exception& AError) {
        TnDlg dlg(gDlg);
        dlg.MsgOK(QStringLiteral("Problem|Settings could not be saved.<BR><BR>") + AError.Message()).Show();
        return false;
    }
}

void TAppGlobals::DestroyGlobals()
{
    // The client is stopped first, and the reporter is reset before gDlg is freed, so a report
    // during teardown never goes through a deleted helper.
    if (gGPApi) gGPApi->Stop();
    SetExceptionReporter({});
    delete gOpt;
    gOpt = nullptr;
    delete gDlg;
    gDlg = nullptr;
    delete gGPApi;
    gGPApi = nullptr;
}

void TAppGlobals::ReplaceAppName(QWidget* AForm)
{
    nFMXTools::ReplaceControlsText(AForm, QStringLiteral("Lodix"), QStringLiteral("Vemitra"));
}

QString TAppGlobals::OptionsFileName()
{
    return nPath::Combine(
        {nPath::GetSharedDocumentsPath(), QStringLiteral("Vemitra"), QStringLiteral("Vemitra.options")});
}

QString TAppGlobals::DefaultFolderMain()
{
    return nPath::Combine(nPath::GetSharedDocumentsPath(), QStringLiteral("Vemitra"));
}

QString TAppGlobals::FirstParam()
{
    // A set source wins. Otherwise argument 1 is used, and value() gives an empty string when it
    // is missing.
    if (FirstParamSource()) return FirstParamSource()();
    return QCoreApplication::arguments().value(1);
}

void TAppGlobals::SetFirstParamSource(std::function<QString()> ASource)
{
    FirstParamSource() = std::move(ASource);
}
