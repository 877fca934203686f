#pragma once
// The program-wide singletons and the options file.
//
// gGPApi (the photo-service client), gDlg (the shared dialog helper) and gOpt (the options store)
// exist from CreateGlobals (run by the main screen's start-up) to DestroyGlobals (run once after
// the event loop). The options file is "<public Documents>/Vemitra/Vemitra.options"; its keys:
//   "ExportJpgQuality"  JPEG quality of exports, 10 to 100 (default "80")
//   "FolderMain"        the working folder; every sub-folder is a job (default: the public
//                       Documents folder + "Vemitra")
//   "PhotoEditor"       the external photo editor program (default: none)
// The defaults are filled in memory only; the file is written when the settings dialog is
// accepted and when the session ends (save-state), and then only when its text changed.

#include <QString>
#include <functional>

class QWidget;
class TGPApi;
class TnDlg;
class TnOpt;

extern TGPApi* gGPApi;
extern TnDlg* gDlg;
extern TnOpt* gOpt;

// The option keys.
inline const QString OptExportJpgQuality = QStringLiteral("ExportJpgQuality");
inline const QString OptFolderMain = QStringLiteral("FolderMain");
inline const QString OptPhotoEditor = QStringLiteral("PhotoEditor");

class TAppGlobals
{
public:
    // Creates, in this order: the client (client id "vemitrapp", no CSV exclude suffixes, no
    // simulation), the program's number format (the user's locale with "." and ","; the C
    // library's numeric locale stays "C"), the dialog helper (with the event guard's reporter that
    // shows through it, App.Guard.h) and the options store; then LoadOpt. Globals left over from
    // an earlier CreateGlobals are freed first.
    static void CreateGlobals();
    // Loads the options file (a missing or unreadable file leaves the store empty) and fills in
    // the defaults of "ExportJpgQuality" and "FolderMain" where they read empty.
    static void LoadOpt();
    // Writes the options file when its text differs from the store's. False, after showing
    // "Problem|Settings could not be saved.<BR><BR><reason>", when the write failed; the old
    // file then stays whole.
    static bool SaveOpt();
    // Stops the client's transfers, gives the event guard its default reporter back, then frees
    // the options store, the dialog helper and the client, without writing anything. Safe to call
    // when nothing was created.
    static void DestroyGlobals();
    // Puts this program's name into the built-in texts of a form's buttons and labels.
    static void ReplaceAppName(QWidget* AForm);

    // The options file.
    static QString OptionsFileName();
    // The working folder's default.
    static QString DefaultFolderMain();

    // The first command-line parameter after the program's name (Qt's own switches are taken
    // out by QApplication); empty when there is none. Screens read it for their special mode.
    static QString FirstParam();
    // Replaces where FirstParam comes from (tests); an empty function restores the command line.
    static void SetFirstParamSource(std::function<QString()> ASource);
};

class AppGlobals : public TAppGlobals
{
};
