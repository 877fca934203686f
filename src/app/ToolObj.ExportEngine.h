#pragma once
// The export of every output of a job, to files, the job's PDF and the list of files to upload.
//
// The user-interface thread walks the merge cursor and captures each output (TMatJob::
// CaptureOutput); it loads and checks each new template in the screen's document and otherwise
// renders and decodes nothing. Worker threads, each with a visual page, picture cache and text
// renderer of its own, load the template from the checked bytes, render, encode and comment the
// outputs. One writer thread writes the files, the PDF pages and the upload items strictly in
// cursor order, so every name, page and item comes out as a walk on one thread would make it.
// At most twice as many outputs as workers are on their way at any time.
//
// Each output is made once: a combination whose file name the run has made already (the cursor
// visits an album once per run of its rows, and each time all of its participants) is passed
// over, so every file is written once and the PDF has one page per file, in the order of the
// files' first visits.
//
// Stop starts no further output and finishes those on their way: the files written are always the
// first outputs of the walk without a gap, and the PDF holds their pages. A template that cannot
// be loaded, an output that cannot be rendered, encoded or written stops the run the same way and
// names what failed; then an earlier PDF stays as it is and the pages made go to a PDF of their
// own ("<name> (incomplete).pdf"). A run with a PDF first removes the temporary PDFs that runs
// killed midway left beside it (TPdfWriter::RemoveStaleTemporaries). No thread but the
// user-interface thread touches the job, and none shows a dialog.
//
// A screen drives it: set Settings and the handlers, call Run inside the start button's click
// handler (or Start and wait for OnFinished), Stop from the stop button; everything the handlers
// receive arrives on the user-interface thread.

#include "Obj.ExportOutput.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDocTree;
class TMatJob;

// One file of the upload: the service's album and photo type.
struct TExportUploadItem
{
    QString FileName;
    QString AlbumName;
    QString PhotoType;
};

struct TExportProgress
{
    // The outputs: the cursor's combinations with distinct file names (the estimate the start
    // confirmation shows).
    int Total = 0;
    // Outputs done, in cursor order: written, kept as existing, empty for a missing photo, or
    // without a file (an album without participants).
    int Done = 0;
    // Images written, empty files written, outputs kept because their file existed.
    int Written = 0;
    int Empty = 0;
    int Existing = 0;
    // The last file written.
    QString LastFile;
};

enum class TExportEnd : uint8_t { Completed, Stopped, Failed };

struct TExportRunResult
{
    TExportEnd End = TExportEnd::Completed;
    TExportProgress Progress;
    // For Failed: what failed, naming the template or file and the reason.
    QString Failure;
    // The PDF, when the run made one: written only when it has a page.
    QString PdfFileName;
    int PdfPages = 0;
    bool PdfWritten = false;
    // After a failure: the PDF that holds the pages made (none when there were none, or they
    // could not be written), and whether an earlier PDF of PdfFileName was there and stayed.
    QString IncompletePdfFileName;
    bool EarlierPdfKept = false;
    // Outputs made without one of their pictures (a photo file missing or unreadable), left
    // empty for it or not, and who they are for, each named once, in cursor order.
    int WithoutPhoto = 0;
    QStringList WithoutPhotoNames;
    // Every output file of more than 0 bytes with an album, each file once (the first kept).
    std::vector<TExportUploadItem> UploadItems;
};

class TExportEngine
{
public:
    struct TSettings
    {
        int Workers = DefaultWorkers();
        // An existing file is rendered anew; else a file of more than 0 bytes is kept.
        bool Overwrite = true;
        // An output whose photo is missing becomes an empty file.
        bool SkipIfImageMissing = false;
        int Quality = 80;
        // The PDF to write; empty for none.
        QString PdfFileName;
        // What each worker's picture cache may keep.
        qint64 PictureCacheBytes = qint64(64) * 1024 * 1024;
        // The outputs when the caller has counted them (OutputCount; the start question shows
        // them): counting walks the whole job, which the user-interface thread then need not do
        // twice. Below 0: counted at the start.
        int ImageCount = -1;
    };

    explicit TExportEngine(TMatJob& AJob);
    // A run still going is ended first: nothing more is rendered, what was written stays whole.
    ~TExportEngine();
    TExportEngine(const TExportEngine&) = delete;
    TExportEngine& operator=(const TExportEngine&) = delete;

    // One worker per processor, at most 8.
    static int DefaultWorkers();
    // The outputs a run over the job's cursor makes: its combinations with distinct file names.
    // Walks the cursor as TFilteredLists::Count does; callers position it again before use.
    static int OutputCount(TMatJob& AJob);
    // Where the pages of a failed run go: APdfFileName without ".pdf", then " (incomplete).pdf".
    static QString IncompletePdfFileName(const QString& APdfFileName);

    TSettings Settings;
    // The document that loads and checks each template (the screen's own, which so shows it);
    // null: one of the engine's.
    TDocTree* TemplateDoc = nullptr;

    // Handlers, all called on the user-interface thread.
    std::function<void(const TExportProgress&)> OnProgress;
    // The last output written, at most four times a second.
    std::function<void(const QImage& APicture, const QString& AFileName)> OnPreview;
    // A new template was loaded into TemplateDoc.
    std::function<void(const QString& ATemplateFilename)> OnTemplateLoaded;
    std::function<void(const TExportRunResult&)> OnFinished;

    // Begins a run over the job's cursor (its album list refilled, from its first combination)
    // and returns; OnFinished ends it. The participant table is read again first when its file
    // changed (TMatJob::RowsForRun); a changed one that cannot be read, or a template whose output
    // format is neither JPEG nor PNG, fails the run before its first output. Nothing happens
    // while a run goes on.
    void Start();
    // No further output is started.
    void Stop();
    bool Running() const;
    // Start, then process events until the run has ended. While a run goes on, nothing happens.
    const TExportRunResult& Run();
    // The last run's result.
    const TExportRunResult& Result() const;

private:
    class TRun;
    TMatJob& FJob;
    std::unique_ptr<TRun> FRun;
    TExportRunResult FResult;
};
