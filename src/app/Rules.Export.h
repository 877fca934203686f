#pragma once
// The rules of the export screens apart from their widgets: the album naming choices and their
// explanations, the job's PDF file, the JPEG quality option, the texts of the confirmations,
// labels and end messages, and the upload list made from an export run (TExportEngine).

#include "Obj.MatJob.h"
#include "ToolObj.ExportEngine.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TGPUploadListItem;

// How an upload ended, as the service export reports it.
struct TUploadEnd
{
    bool Complete = false; // every output is on the service
    bool Stopped = false;  // the operator stopped it
    int OnService = 0;     // outputs uploaded now or found on the service already
    int Uploaded = 0;      // outputs uploaded now
    int Total = 0;
    QString Reason; // why the others are not there (empty after a stop)
    // Whether OnService was measured: the run read the service's file list or sent an output.
    // Otherwise the upload did not start.
    bool Counted = false;
    // Outputs whose whole body left and whose answer did not come (a stop or the time-out cut
    // them): the service may still store them.
    int MayArrive = 0;
};

class TExportRules
{
public:
    TExportRules() = delete;

    // The album naming combo's items, in the order of TOutputAlbumType.
    static QStringList AlbumNameItems();
    // The explanation of an album naming ("IDCard" named for Flat).
    static QString AlbumNamesInfo(TOutputAlbumType AType);

    // The job's PDF: "Vemitra" + the job folder's name + ".pdf" in the job folder; empty without
    // a job.
    static QString PdfFileName(const TMatJob& AJob);
    // The option "ExportJpgQuality": its integer, 80 when it is empty or no integer; kept within
    // 0..100.
    static int JpgQuality(const QString& AOptionText);

    // The screen's caption.
    static QString ScreenCaption(bool AServiceMode);
    // "Start export..." may start when a job is loaded (it has an Export folder) and, for the
    // service export, the client is logged in; otherwise the hint beside it says what is missing
    // (empty when nothing is).
    static bool StartEnabled(bool AServiceMode, const QString& AFolderExport, bool ALoggedIn);
    static QString StartHint(bool AServiceMode, bool ALoggedIn);
    // The note under "Overwrite existing files".
    static QString OverwriteInfo(bool AServiceMode);
    // The start label while the service prepares its data.
    static QString PreparingDataLabel();
    // The service export's messages when the album list or the service's CSV cannot be fetched,
    // with the client's reason below the text when it gives one. A reason is shown as it reads:
    // a "<BR>" the service sent in it breaks no line.
    static QString GalleriesProblemMessage(const QString& AReason);
    static QString CsvProblemMessage(const QString& AReason);

    // The start question ("DlgOutputStart" of the screen's section in the translation table):
    // the estimated count and, for the service export, the Export folder as a second value.
    static QString StartConfirmation(bool AServiceMode, int AImageCount, const QString& AFolderExport);
    // "Confirmation|Start exporting images now?", asked before a special-mode upload.
    static QString UploadConfirmation();

    // The preparation label while running and at the end (with the count of outputs kept because
    // their file existed, when there are any).
    static QString PreparingLabel(int ADone, int ATotal);
    static QString PreparedLabel(const TExportRunResult& AResult);
    // The upload label at the end: the outputs uploaded, how many are on the service, or that it
    // did not start.
    static QString UploadedLabel(const TUploadEnd& AEnd);

    // The messages at the end of a run, in the order they are shown: what failed (none unless
    // the run failed), then the local export's end ("Success|..." naming the job folder, or
    // without a page the note that no PDF was written; "Incomplete|..." for a run that did not
    // complete, naming the PDF of the pages made and the earlier PDF kept after a failure).
    // Every end message says below its text which outputs were made without their photo.
    static QString FailureMessage(const TExportRunResult& AResult);
    static QString DiskEndMessage(const TExportRunResult& AResult, const QString& AFolderJob);
    // The service export's end of the preparation (when it did not complete) and of the upload.
    static QString PreparingIncompleteMessage(const TExportRunResult& AResult);
    // "Success|..." only when every output is on the service; otherwise how many are (or that the
    // upload did not start, when that was never measured), how many more may still arrive, and
    // why the others are not ("Stopped|..." after a stop).
    static QString UploadEndMessage(const TUploadEnd& AEnd, const TExportRunResult& AResult);
    // "N outputs were made without their photo: Lastname, Firstname; ..." naming the first five;
    // empty when every output had its photos.
    static QString WithoutPhotoText(const TExportRunResult& AResult);
    // Whether the local export opens its PDF: when the run wrote one.
    static bool OpensPdf(const TExportRunResult& AResult) { return AResult.PdfWritten; }

    // The client's upload list from a run's upload items, in their order (each file once).
    static void FillUploadList(std::vector<std::unique_ptr<TGPUploadListItem>>& AList,
                               const std::vector<TExportUploadItem>& AItems);
};
