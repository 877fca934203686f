#pragma once
// One import of a photo-service job into the local job, in the order the import screen runs it,
// apart from its widgets: the questions go to a TImportQuestions that the screen answers with
// dialogs (and tests with a script), the progress goes to the events the screen gives.
//
// Order of a run (Run):
//   1. no service job ("GpJobID" 0): nothing happens;
//   2. the client drops the rows of earlier exports ("_MM", "_MISC") and takes the job;
//   3. "Start import process now?" - anything but Yes ends, nothing changed;
//   4. processing on, the waiting text;
//   5. a job that holds participant rows (one or more) asks before it is overwritten;
//   6. the service CSV (OnProgress attached); a failure ends with a message that gives the last
//      attempt's reason, the progress back at 0, nothing written;
//   7. "Metadata.gporiginal.csv": every row the client received, in its order;
//   8. SelectAlbums, 9. ResolveIndexPhotos (false ends the run); no row left ends it too;
//   10. sorted, the dated copy "Metadata.csv_<yyyymmdd@hhnnss>" and then "Metadata.csv";
//   11. the job's table reloaded from "Metadata.csv";
//   12.-13. the photos into the Import folder (OnProgress and OnMessage attached), each checked
//      against its record's checksum before it takes its name; the end message of a run short of
//      all photos counts the job's rows whose photo is whole under its name, whichever import
//      fetched it (as the download found it once it had the photo's record, else as it is in the
//      Import folder) and, when some failed, says why ("Stopped" only after a stop);
//   14. processing off.
// A CSV file that cannot be written ends the run before the job's table is reloaded or any photo
// is fetched, so the job's own table and photos stay as they were. The client's OnProgress and
// OnMessage are detached on every way out of Run, exceptions included.

#include "GP_API.h"
#include "Rules.ImportFilters.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TMatJob;

// The texts of the run ("Title|Message", "<BR>" breaks a line).
namespace ImportTexts {
inline const QString ConfirmStart = QStringLiteral(
    "Confirmation|Start import process now?<BR><BR>Waiting for GotPhoto preparing the download process can "
    "take up to one minute, the user interface will be not accessible until finished.");
inline const QString Preparing =
    QStringLiteral("Gotphoto is preparing data, please wait, it can take up to two minutes...");
inline const QString ConfirmOverwrite = QStringLiteral(
    "Information|Job already contains data. <BR><BR>Reimporting csv and images from GotPhoto will overwrite "
    "any edited data. <BR><BR>Do you want to overwrite current csv data and images?");
// "Problem|Downloading Csv file from GotPhoto failed. ..." with the reason on a line of its own.
QString CsvFailed(const QString& AReason);
inline const QString AlbumQuestion =
    QStringLiteral("Album selection|Check albums you want to import to Vemitra.");
inline const QString NoAlbums = QStringLiteral("Album selection|No albums were selected for import.");
inline const QString DoublesQuestion =
    QStringLiteral("Some individuals have double index photos|Which index photo should be used? ");
inline const QString DoublesChoices = QStringLiteral("First indexphoto,Last indexphoto");
inline const QString NothingToImport =
    QStringLiteral("Information|The chosen albums contain no participant with an index photo. "
                   "<BR><BR>Nothing was imported.");
// "Problem|Writing "<file>" failed. ..." for a CSV file that could not be written.
QString WriteFailed(const QString& AFileName);
// "Finished|All <n> photos processed." / "Stopped|<done> of <total> photos processed." /
// "Incomplete|<done> of <total> photos processed.<BR><BR><reason>".
QString Finished(int ADone);
QString Stopped(int ADone, int ATotal);
QString Incomplete(int ADone, int ATotal, const QString& AReason);
} // namespace ImportTexts

// What the run asks the operator.
class TImportQuestions
{
public:
    virtual ~TImportQuestions();
    // A question with the buttons No and Yes; true only for Yes.
    virtual bool Confirm(const QString& AText) = 0;
    // A message with an OK button.
    virtual void Inform(const QString& AText) = 0;
    // The album choice (message ImportTexts::AlbumQuestion): AAlbums in their order, AChecked the
    // preselection on entry and the checked albums on return. False when cancelled.
    virtual bool AskAlbums(const QStringList& AAlbums, QStringList& AChecked) = 0;
    // The double index photo choice (ImportTexts::DoublesQuestion); false when cancelled.
    virtual bool AskIndexPhoto(TIndexPhotoChoice& AChoice) = 0;
};

// How a run ended.
enum class TImportOutcome : uint8_t {
    NoServiceJob,    // "GpJobID" 0: nothing happened
    NotConfirmed,    // the start or the overwrite question was not answered Yes
    CsvFailed,       // the service CSV could not be fetched (or the fetch was stopped)
    WriteFailed,     // a CSV file could not be written
    Cancelled,       // the album or double index photo choice ended the run
    NothingToImport, // the filters left no row
    Finished,        // every photo is known to be right
    Stopped,         // the download was stopped
    Incomplete,      // some photos failed
};

class TImportRun
{
public:
    // The screen's side of a run.
    struct TEvents
    {
        // Steps 4 and 14 (and every early end after step 4).
        std::function<void(bool AProcessing)> SetProcessing;
        // Shown below the progress: the waiting text of step 4.
        std::function<void(const QString& AText)> ProgressText;
        // Attached to the client while it works.
        TProgressEvent OnProgress;
        TMessageEvent OnMessage;
    };

    // The job, the client and the questions must outlive the run.
    TImportRun(TMatJob& AMatJob, TGPApi& AClient, TImportQuestions& AQuestions, TEvents AEvents);

    // The "vedoruzoravu" rework of the rows (the program's first parameter).
    bool VedoruzoravuMode = false;
    // The time stamp of the dated copy (the current local time unless a test sets it).
    std::function<QDateTime()> Now;

    TImportOutcome Run();

    // Step 8 on the client's table: the album choice and its filter, then the rework when its
    // mode is on (after a cancel too). False ends the run.
    bool SelectAlbums();
    // Step 9: group and "0" rows out, then one index photo per access code, asking when some
    // code has more than one. False ends the run.
    bool ResolveIndexPhotos();

    // "<folder>/Metadata.gporiginal.csv" beside the job's CSV file.
    static QString OriginalCsvName(const QString& AFilenameCsv);
    // "<folder>/Metadata.csv_<yyyymmdd@hhnnss>".
    static QString DatedCsvName(const QString& AFilenameCsv, const QDateTime& ATime);
    // Whether the overwrite question comes: the job's table holds a row.
    static bool AsksOverwrite(int AJobRowCount) { return AJobRowCount >= 1; }
    // The job's "GpJobID" as a number; 0 (also for text that is no number): no service job.
    static int ServiceJobId(const TMatJob& AMatJob);
    // Whether an import can start: logged in (a token), a service job and a loaded job (it has
    // an Import folder).
    static bool CanStart(bool AHasToken, int AServiceJobId, const QString& AFolderImport)
    {
        return AHasToken && AServiceJobId != 0 && !AFolderImport.isEmpty();
    }

private:
    TImportOutcome Steps();
    // Saves the client's table; false after the message when the file could not be written.
    bool SaveCsv(const QString& AFileName);
    // After the download: the rows whose photo is whole under its name (step 13).
    int WholePhotos() const;
    void SetProcessing(bool AValue);

    TMatJob& FMatJob;
    TGPApi& FClient;
    TImportQuestions& FQuestions;
    TEvents FEvents;
};
