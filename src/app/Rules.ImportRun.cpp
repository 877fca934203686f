#include "Rules.ImportRun.h"

#include "Obj.MatJob.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <QScopeGuard>

namespace {
const QString KeyGpJobID = QStringLiteral("GpJobID");
const QString KeyImportSelectedAlbums = QStringLiteral("ImportSelectedAlbums");
// How often the download goes over the photos that are still missing.
constexpr int kDownloadPasses = 3;
} // namespace

QString ImportTexts::WriteFailed(const QString& AFileName)
{
    return QStringLiteral("Problem|Writing \"%1\" failed. <BR><BR>Import stopped; the job's table and "
                          "photos were not changed.")
        .arg(AFileName);
}

QString ImportTexts::CsvFailed(const QString& AReason)
{
    const QString text = QStringLiteral(
        "Problem|Downloading Csv file from GotPhoto failed. <BR><BR>Download process stopped.");
    return AReason.isEmpty() ? text : text + QStringLiteral("<BR><BR>") + AReason;
}

QString ImportTexts::Finished(int ADone)
{
    return QStringLiteral("Finished|All %1 photos processed.").arg(ADone);
}

QString ImportTexts::Stopped(int ADone, int ATotal)
{
    return QStringLiteral("Stopped|%1 of %2 photos processed.").arg(ADone).arg(ATotal);
}

QString ImportTexts::Incomplete(int ADone, int ATotal, const QString& AReason)
{
    return QStringLiteral("Incomplete|%1 of %2 photos processed.<BR><BR>%3")
        .arg(ADone)
        .arg(ATotal)
        .arg(AReason);
}

TImportQuestions::~TImportQuestions() = default;

TImportRun::TImportRun(TMatJob& AMatJob, TGPApi& AClient, TImportQuestions& AQuestions, TEvents AEvents)
    : Now([] { return QDateTime::currentDateTime(); }), FMatJob(AMatJob), FClient(AClient),
      FQuestions(AQuestions), FEvents(std::move(AEvents))
{}

QString TImportRun::OriginalCsvName(const QString& AFilenameCsv)
{
    return nPath::ChangeFileExt(AFilenameCsv, QStringLiteral(".gporiginal.csv"));
}

QString TImportRun::DatedCsvName(const QString& AFilenameCsv, const QDateTime& ATime)
{
    return AFilenameCsv + QLatin1Char('_') + nStr::DateTimeToStr(ATime, QStringLiteral("yyyymmdd@hhnnss"));
}

int TImportRun::ServiceJobId(const TMatJob& AMatJob)
{
    return AMatJob.JobData().GetValueIntDef(KeyGpJobID, 0);
}

void TImportRun::SetProcessing(bool AValue)
{
    if (FEvents.SetProcessing) FEvents.SetProcessing(AValue);
}

TImportOutcome TImportRun::Run()
{
    // The handlers point into the screen: none may stay behind, whichever way the run ends.
    const auto detach = qScopeGuard([this] {
        FClient.OnProgress = nullptr;
        FClient.OnMessage = nullptr;
    });
    return Steps();
}

TImportOutcome TImportRun::Steps()
{
    const int jobId = ServiceJobId(FMatJob);
    if (jobId == 0) return TImportOutcome::NoServiceJob;

    FClient.SetCSVExcludeSuffix1(QStringLiteral("_MM"));
    FClient.SetCSVExcludeSuffix2(QStringLiteral("_MISC"));
    FClient.SetCurrentJobID(jobId);

    if (!FQuestions.Confirm(ImportTexts::ConfirmStart)) return TImportOutcome::NotConfirmed;

    SetProcessing(true);
    const auto processingOff = qScopeGuard([this] { SetProcessing(false); });
    if (FEvents.ProgressText) FEvents.ProgressText(ImportTexts::Preparing);
    if (FEvents.OnProgress) FEvents.OnProgress(nullptr, 0);

    if (AsksOverwrite(FMatJob.CsvList().Count()) && !FQuestions.Confirm(ImportTexts::ConfirmOverwrite))
        return TImportOutcome::NotConfirmed;

    FClient.OnProgress = FEvents.OnProgress;
    if (!FClient.GetCsv(false)) {
        // The fetch ends its progress at 100: the bar must not look full behind the failure.
        FClient.OnProgress = nullptr;
        if (FEvents.OnProgress) FEvents.OnProgress(nullptr, 0);
        FQuestions.Inform(ImportTexts::CsvFailed(FClient.LastFailure()));
        return TImportOutcome::CsvFailed;
    }

    TCsvList& csv = FClient.Csv();
    const QString fileCsv = FMatJob.FilenameCsv();
    nFile::ForceDirectoriesOfFile(fileCsv);
    if (!SaveCsv(OriginalCsvName(fileCsv))) return TImportOutcome::WriteFailed;
    csv.DequoteHeader(csv.QuoteChar());

    if (!SelectAlbums() || !ResolveIndexPhotos()) return TImportOutcome::Cancelled;
    if (csv.Count() == 0) {
        FQuestions.Inform(ImportTexts::NothingToImport);
        return TImportOutcome::NothingToImport;
    }

    nFile::ForceDirectoriesOfFile(fileCsv);
    SortImportedRows(csv);
    // The dated copy first: when it fails, "Metadata.csv" is still the one the job's table holds.
    if (!SaveCsv(DatedCsvName(fileCsv, Now())) || !SaveCsv(fileCsv)) return TImportOutcome::WriteFailed;
    FMatJob.LoadCsvFromFile(fileCsv);

    FClient.OnProgress = FEvents.OnProgress;
    FClient.OnMessage = FEvents.OnMessage;
    // A photo takes its name only when it matches its record's checksum: half a photo is never
    // kept as a whole one.
    FClient.SetPhotoCRCCheck(true);
    FClient.SetSaveAsPhotoID(true);
    FClient.SetDownloadOverwrite(false);
    const bool complete = FClient.TASK_GetPhotos(FMatJob.FolderImport(), kDownloadPasses);
    FClient.OnProgress = nullptr;
    FClient.OnMessage = nullptr;
    if (complete) {
        FQuestions.Inform(ImportTexts::Finished(FClient.NumPhotosDownLoaded()));
        return TImportOutcome::Finished;
    }
    const int whole = WholePhotos();
    if (FClient.DownloadStopped()) {
        FQuestions.Inform(ImportTexts::Stopped(whole, csv.Count()));
        return TImportOutcome::Stopped;
    }
    FQuestions.Inform(ImportTexts::Incomplete(whole, csv.Count(), FClient.DownloadFailure()));
    return TImportOutcome::Incomplete;
}

int TImportRun::WholePhotos() const
{
    // The job's whole photos, not only this run's: a photo an earlier import brought stays whole
    // when the service fails before the download gets to it, and the job list counts it the same
    // way. Once the download looked at a photo, its verdict holds: an earlier copy that does not
    // match its checksum is no photo, though it stays on disk when the fetch of a new one fails.
    // The client's rows, which the verdicts follow.
    return FMatJob.ImageCountFiles(FClient.Csv(), [this](int ARow) { return FClient.PhotoWhole(ARow); });
}

bool TImportRun::SaveCsv(const QString& AFileName)
{
    // The table reports its own failure first; the operator then learns that the run ended.
    if (FClient.Csv().SaveToFile(AFileName)) return true;
    FQuestions.Inform(ImportTexts::WriteFailed(AFileName));
    return false;
}

bool TImportRun::SelectAlbums()
{
    TCsvList& csv = FClient.Csv();
    const QStringList albums = ImportAlbums(csv);
    QStringList checked = PreselectedAlbums(albums, FMatJob.JobData().GetValue(KeyImportSelectedAlbums));
    bool result = false;
    if (FQuestions.AskAlbums(albums, checked)) {
        if (checked.isEmpty()) {
            FQuestions.Inform(ImportTexts::NoAlbums);
        } else {
            FMatJob.JobData().SetValue(KeyImportSelectedAlbums, AlbumsCommaText(checked));
            KeepAlbums(csv, checked);
            result = true;
        }
    }
    ReworkVedoruzoravu(csv, VedoruzoravuMode, nPath::ExtractParentPathname(FMatJob.FileName()));
    return result;
}

bool TImportRun::ResolveIndexPhotos()
{
    TCsvList& csv = FClient.Csv();
    if (!PrepareIndexPhotos(csv)) return true;
    TIndexPhotoChoice choice = TIndexPhotoChoice::First;
    if (!FQuestions.AskIndexPhoto(choice)) return false;
    KeepOneIndexPhoto(csv, choice);
    return true;
}
