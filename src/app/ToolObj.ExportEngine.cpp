#include "ToolObj.ExportEngine.h"

#include "Obj.DocClientDocView.h"
#include "Obj.DocPictureCache.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "ToolObj.nHtmlText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace {

// How long the user-interface thread captures before it lets the event loop run again.
constexpr qint64 CaptureSliceMs = 20;
constexpr qint64 PreviewIntervalMs = 250;

const QString ColBarcode = QStringLiteral("Barcode");
const QString ColLastname = QStringLiteral("Lastname");
const QString ColFirstname = QStringLiteral("Firstname");
const QString ColAccessCode = QStringLiteral("Access Code");

// Names that are one file on this system: letter case counts only where the file system's does.
QString FileKey(const QString& AFileName)
{
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(AFileName));
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return path.toLower();
#else
    return path;
#endif
}

// The cursor's current combination, as the file it makes.
QString OutputKey(TMatJob& AJob)
{
    return FileKey(AJob.CurrentExportFilename());
}

// "Lastname, Firstname"; the access code when both are empty.
QString ParticipantName(const TnStringList& AValues)
{
    QStringList parts{AValues.GetValue(ColLastname), AValues.GetValue(ColFirstname)};
    parts.removeAll(QString());
    return parts.isEmpty() ? AValues.GetValue(ColAccessCode) : parts.join(QStringLiteral(", "));
}

// A worker's own visual page: document, page, observer, picture cache and text renderer.
struct TExportPage
{
    explicit TExportPage(qint64 APictureBytes) : Pictures(std::numeric_limits<int>::max(), APictureBytes)
    {
        View.SetPictureCache(&Pictures);
        View.SetTextRenderer(&Texts);
        View.HideMissingImages = true;
        Client.Attach(Doc, View);
    }

    TDocPictureCache Pictures;
    THtmlText Texts;
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;
};

} // namespace

// ---------------------------------------------------------------------------------------------

class TExportEngine::TRun
{
public:
    explicit TRun(TExportEngine& AEngine);
    // Ends a run that still goes: nothing more is rendered; the threads are joined.
    ~TRun();

    void Begin();
    void RequestStop() { FStopRequested = true; }
    bool Finished() const { return FFinished; }
    QEventLoop* Loop = nullptr;

private:
    struct TDone
    {
        std::shared_ptr<const TExportOutput> Output;
        TExportRendered Rendered;
    };

    // --- User-interface thread.
    void Pump();
    // Captures what may be captured now and hands progress and preview to the handlers; whether
    // that was the final state (the writer done).
    bool Report();
    void Capture();
    void CaptureNext();
    bool LoadTemplate(const QString& AFileName);
    void Fail(const QString& AText);
    void EndCapture();
    void Finish();
    // Waits for the threads that still run.
    void Join();
    // --- Other threads.
    void Work();
    void Write();
    void Wake();

    TExportEngine& E;
    TMatJob& FJob;
    const TSettings FSettings;
    // Receives the wake-ups on the user-interface thread; goes last, after the threads.
    QObject FContext;

    // User-interface thread only.
    int FWorkers = 1;
    bool FCursorStarted = false;
    bool FCaptureEnded = false;
    bool FStoppedEarly = false;
    std::atomic<bool> FStopRequested{false};
    bool FInPump = false;
    bool FPumpAgain = false;
    bool FFinished = false;
    QString FLastTemplateName;
    std::shared_ptr<const TExportTemplate> FTemplate;
    std::unique_ptr<TDocTree> FOwnDoc;
    // The files of the outputs captured so far.
    QSet<QString> FMade;
    QElapsedTimer FPreviewClock;
    quint64 FPreviewShown = 0;

    // Shared, under FMutex.
    std::mutex FMutex;
    std::condition_variable FWorkReady;
    std::condition_variable FResultReady;
    std::deque<std::shared_ptr<const TExportOutput>> FQueue;
    std::map<int, TDone> FDone;
    int FCaptured = 0;
    int FNext = 0;
    bool FCaptureDone = false;
    // After a failed write nothing more is rendered or written.
    bool FDiscard = false;
    QString FFailure;
    TExportProgress FProgress;
    QImage FPreview;
    QString FPreviewFile;
    quint64 FPreviewSerial = 0;
    std::vector<TExportUploadItem> FUploads;
    int FWithoutPhoto = 0;
    QStringList FWithoutPhotoNames;
    int FPdfPages = 0;
    bool FPdfWritten = false;
    QString FIncompletePdf;
    bool FEarlierPdfKept = false;
    bool FWriterDone = false;
    std::atomic<bool> FWakePending{false};

    std::vector<std::thread> FThreads;
};

TExportEngine::TRun::TRun(TExportEngine& AEngine)
    : E(AEngine), FJob(AEngine.FJob), FSettings(AEngine.Settings)
{}

TExportEngine::TRun::~TRun()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FDiscard = true;
        FCaptureDone = true;
    }
    FWorkReady.notify_all();
    FResultReady.notify_all();
    Join();
}

void TExportEngine::TRun::Join()
{
    for (std::thread& thread : FThreads)
        if (thread.joinable()) thread.join();
}

void TExportEngine::TRun::Begin()
{
    try {
        // No run works on rows that differ from the file, which another program may have saved
        // since the caller looked.
        const TCsvReload rows = FJob.RowsForRun();
        if (!rows.RowsAsOnDisk()) Fail(rows.Message.mid(rows.Message.indexOf(QLatin1Char('|')) + 1));
        // The cursor's albums as the table now has them; then the estimate.
        TFilteredLists& lists = FJob.Lists();
        lists.FillGroupList();
        FProgress.Total = FSettings.ImageCount >= 0 ? FSettings.ImageCount : OutputCount(FJob);
        // A format that cannot be written stops the run before its first output.
        for (int i = 0; i < lists.TmpList().Count() && FFailure.isEmpty(); ++i) {
            const TnStringList& values = lists.TmpList()[i]->NameValues;
            TExportFormat format;
            const QString text = values.GetValue(TTmpItem::KeyOutputFormat);
            if (!TExportOutputs::FormatOf(text, format))
                Fail(QStringLiteral("The template \"%1\" has the output format \"%2\"; only .jpg and .png "
                                    "pictures can be written.")
                         .arg(values.GetValue(TTmpItem::KeyFilename), text));
        }
    } catch (...) {
        // The threads start all the same: the run then ends through them like any other.
        Fail(ExceptionMessage(std::current_exception()));
    }
    FWorkers = std::clamp(FSettings.Workers, 1, 64);
    for (int i = 0; i < FWorkers; ++i)
        FThreads.emplace_back([this] { Work(); });
    FThreads.emplace_back([this] { Write(); });
    FPreviewClock.start();
    Wake();
}

void TExportEngine::TRun::Wake()
{
    if (!FWakePending.exchange(true))
        QMetaObject::invokeMethod(
            &FContext, [this] { Pump(); }, Qt::QueuedConnection);
}

void TExportEngine::TRun::Fail(const QString& AText)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFailure.isEmpty()) FFailure = AText;
}

void TExportEngine::TRun::EndCapture()
{
    FCaptureEnded = true;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FCaptureDone = true;
    }
    FWorkReady.notify_all();
    FResultReady.notify_all();
}

void TExportEngine::TRun::Pump()
{
    FWakePending = false;
    if (FFinished) return;
    if (FInPump) {
        // A handler processed events: the outer pass looks again when it is done.
        FPumpAgain = true;
        return;
    }
    FInPump = true;
    const auto report = [this] {
        try {
            return Report();
        } catch (...) {
            // A queued call: nothing may reach the event loop. A handler that raised ends the
            // run as a failure that names what it raised.
            Fail(ExceptionMessage(std::current_exception()));
            if (!FCaptureEnded) EndCapture();
        }
        return false;
    };
    const bool reportedEnd = report();
    bool writerDone = false;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        writerDone = FWriterDone;
    }
    // The handlers see the final state before the run ends.
    if (writerDone && !reportedEnd) report();
    FInPump = false;
    if (writerDone) {
        Finish();
        return;
    }
    if (FPumpAgain) {
        FPumpAgain = false;
        Wake();
    }
}

bool TExportEngine::TRun::Report()
{
    if (!FCaptureEnded) Capture();

    TExportProgress progress;
    QImage preview;
    QString previewFile;
    quint64 previewSerial = 0;
    bool writerDone = false;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        progress = FProgress;
        writerDone = FWriterDone;
        if (FPreviewSerial != FPreviewShown &&
            (writerDone || FPreviewShown == 0 || FPreviewClock.elapsed() >= PreviewIntervalMs)) {
            preview = FPreview;
            previewFile = FPreviewFile;
            previewSerial = FPreviewSerial;
        }
    }
    if (previewSerial != 0) {
        FPreviewShown = previewSerial;
        FPreviewClock.restart();
        if (E.OnPreview) E.OnPreview(preview, previewFile);
    }
    if (E.OnProgress) E.OnProgress(progress);
    return writerDone;
}

void TExportEngine::TRun::Capture()
{
    QElapsedTimer slice;
    slice.start();
    const int limit = 2 * FWorkers;
    while (!FCaptureEnded) {
        bool failed = false;
        int onTheirWay = 0;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            failed = !FFailure.isEmpty();
            onTheirWay = FCaptured - FNext;
        }
        if (failed || FStopRequested) {
            FStoppedEarly = !failed;
            EndCapture();
            return;
        }
        if (onTheirWay >= limit) return;
        if (slice.elapsed() >= CaptureSliceMs) {
            // Timers and input get their turn; the capture goes on right after them.
            Wake();
            return;
        }
        try {
            CaptureNext();
        } catch (...) {
            Fail(ExceptionMessage(std::current_exception()));
            EndCapture();
        }
    }
}

void TExportEngine::TRun::CaptureNext()
{
    TFilteredLists& lists = FJob.Lists();
    const bool more = FCursorStarted ? lists.Next() : lists.First();
    FCursorStarted = true;
    if (!more) {
        EndCapture();
        return;
    }
    // The file was made already in this run (its album's rows come in several runs): passed over.
    const QString key = OutputKey(FJob);
    if (FMade.contains(key)) return;
    FMade.insert(key);
    auto output = std::make_shared<TExportOutput>();
    if (lists.IndivList().Count() > 0 && lists.TmpList().CurrentItem()) {
        const TnStringList& templ = lists.TmpList().CurrentItem()->NameValues;
        const QString templateName = templ.GetValue(TTmpItem::KeyFilename);
        if (templateName != FLastTemplateName && !LoadTemplate(templateName)) return;
        const TFilteredItem* participant = lists.IndivList().CurrentItem();
        *output =
            FJob.CaptureOutput(FTemplate, templ.GetValue(TTmpItem::KeyOutputImageType), FSettings.Quality,
                               participant ? participant->NameValues.GetValue(ColBarcode) : QString(),
                               FSettings.SkipIfImageMissing, !FSettings.PdfFileName.isEmpty());
        if (participant) output->Participant = ParticipantName(participant->NameValues);
        if (!FSettings.Overwrite && TExportOutputs::OutputExists(output->FileName))
            output->Step = TExportStep::Existing;
    }
    {
        std::lock_guard<std::mutex> lock(FMutex);
        output->Index = FCaptured++;
        if (output->Step == TExportStep::Render)
            FQueue.push_back(output);
        else
            FDone[output->Index] = TDone{output, TExportRendered()};
    }
    if (output->Step == TExportStep::Render)
        FWorkReady.notify_one();
    else
        FResultReady.notify_one();
}

bool TExportEngine::TRun::LoadTemplate(const QString& AFileName)
{
    const auto fail = [&](const QString& AReason) {
        Fail(QStringLiteral("The template \"%1\" cannot be loaded: %2").arg(AFileName, AReason));
        EndCapture();
        return false;
    };
    auto templ = std::make_shared<TExportTemplate>();
    templ->FileName = AFileName;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    templ->Bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());

    TDocTree* doc = E.TemplateDoc;
    if (!doc) {
        if (!FOwnDoc) FOwnDoc = std::make_unique<TDocTree>();
        doc = FOwnDoc.get();
    }
    QBuffer buffer(&templ->Bytes);
    buffer.open(QIODevice::ReadOnly);
    QString reason;
    if (!doc->LoadFromStream(buffer, AFileName, &reason)) return fail(reason);
    templ->Layers = doc->SaveDocItemsToCommaText();
    FTemplate = std::move(templ);
    FLastTemplateName = AFileName;
    if (E.OnTemplateLoaded) E.OnTemplateLoaded(AFileName);
    return true;
}

void TExportEngine::TRun::Work()
{
    try {
        TExportPage page(FSettings.PictureCacheBytes);
        std::shared_ptr<const TExportTemplate> loaded;
        for (;;) {
            std::shared_ptr<const TExportOutput> output;
            bool discard = false;
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FWorkReady.wait(lock, [this] { return !FQueue.empty() || FCaptureDone; });
                if (FQueue.empty()) return;
                output = FQueue.front();
                FQueue.pop_front();
                discard = FDiscard;
            }
            TExportRendered rendered;
            if (!discard) {
                QString reason;
                if (output->Template != loaded) {
                    QByteArray bytes = output->Template->Bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::ReadOnly);
                    loaded = page.Doc.LoadFromStream(buffer, output->Template->FileName, &reason)
                                 ? output->Template
                                 : nullptr;
                }
                if (loaded) {
                    rendered = TExportOutputs::Render(*output, page.Doc, page.View);
                } else {
                    rendered.Outcome = TExportRendered::TOutcome::Failed;
                    rendered.Error =
                        QStringLiteral("Cannot create \"%1\": the template \"%2\" cannot be loaded: %3")
                            .arg(output->FileName, output->Template->FileName, reason);
                }
            }
            {
                std::lock_guard<std::mutex> lock(FMutex);
                FDone[output->Index] = TDone{output, std::move(rendered)};
            }
            FResultReady.notify_one();
        }
    } catch (...) {
        // Nothing may leave a thread. A worker that cannot go on stops the run; the writer still
        // sees every output it took as failed.
        const QString text = ExceptionMessage(std::current_exception());
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (FFailure.isEmpty()) FFailure = text;
            FDiscard = true;
        }
        FResultReady.notify_all();
        Wake();
    }
}

void TExportEngine::TRun::Write()
{
    std::unique_ptr<TPdfWriter> pdf;
    if (!FSettings.PdfFileName.isEmpty()) {
        // What an export that was killed midway left beside the PDF would stay there for good.
        TPdfWriter::RemoveStaleTemporaries(FSettings.PdfFileName);
        pdf = std::make_unique<TPdfWriter>(FSettings.PdfFileName);
    }
    QSet<QString> uploaded;
    QSet<QString> withoutPhoto;
    for (;;) {
        TDone done;
        bool discard = false;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FResultReady.wait(lock, [this] {
                return FDone.count(FNext) > 0 || (FCaptureDone && (FNext == FCaptured || FDiscard));
            });
            const auto it = FDone.find(FNext);
            if (it == FDone.end()) {
                // Given up: what is still on its way is dropped.
                if (FNext == FCaptured || FDiscard) break;
                continue;
            }
            done = std::move(it->second);
            FDone.erase(it);
            discard = FDiscard;
        }
        const TExportOutput& output = *done.Output;
        QString error;
        bool written = true;
        TExportUploadItem item;
        if (!discard) {
            written = TExportOutputs::Write(output, done.Rendered, pdf.get(), &error);
            // Every output of an album with participants whose file is there (also one kept as
            // existing) goes to the upload, each file once.
            if (written && output.Step != TExportStep::None && !output.AlbumName.isEmpty()) {
                const QFileInfo info(output.FileName);
                if (info.isFile() && info.size() > 0 && !uploaded.contains(FileKey(output.FileName))) {
                    uploaded.insert(FileKey(output.FileName));
                    item = TExportUploadItem{output.FileName, output.AlbumName, output.PhotoType};
                }
            }
        }
        {
            std::lock_guard<std::mutex> lock(FMutex);
            ++FNext;
            if (!discard && !written) {
                if (FFailure.isEmpty()) FFailure = error;
                FDiscard = true;
            } else if (!discard) {
                ++FProgress.Done;
                using TOutcome = TExportRendered::TOutcome;
                if (done.Rendered.Outcome == TOutcome::Image) {
                    ++FProgress.Written;
                    FProgress.LastFile = output.FileName;
                    FPreview = done.Rendered.Picture;
                    FPreviewFile = output.FileName;
                    ++FPreviewSerial;
                } else if (done.Rendered.Outcome == TOutcome::Empty) {
                    ++FProgress.Empty;
                } else if (output.Step == TExportStep::Existing) {
                    ++FProgress.Existing;
                }
                if (done.Rendered.MissingPhoto) {
                    ++FWithoutPhoto;
                    if (!withoutPhoto.contains(output.Participant)) {
                        withoutPhoto.insert(output.Participant);
                        FWithoutPhotoNames << output.Participant;
                    }
                }
                if (!item.FileName.isEmpty()) FUploads.push_back(item);
            }
        }
        Wake();
    }
    // The PDF holds the pages written so far, also after a stop. After a failure the PDF there
    // may be the complete one of an earlier run: it stays, and the pages go beside it.
    bool pdfWritten = false;
    QString incomplete;
    int pages = pdf ? pdf->PageCount() : 0;
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        failed = !FFailure.isEmpty();
    }
    if (pdf && failed) {
        const QString name = IncompletePdfFileName(FSettings.PdfFileName);
        if (pages > 0 && pdf->FinishAs(name))
            incomplete = name;
        else
            pdf->Cancel();
    } else if (pdf && pages > 0) {
        QString pdfError;
        pdfWritten = pdf->Finish(&pdfError);
        if (!pdfWritten) {
            failed = true;
            std::lock_guard<std::mutex> lock(FMutex);
            if (FFailure.isEmpty()) FFailure = pdfError;
        }
    }
    const bool earlierKept = pdf && failed && QFileInfo::exists(FSettings.PdfFileName);
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FPdfPages = pdfWritten || !incomplete.isEmpty() ? pages : 0;
        FPdfWritten = pdfWritten;
        FIncompletePdf = incomplete;
        FEarlierPdfKept = earlierKept;
        FWriterDone = true;
    }
    Wake();
}

void TExportEngine::TRun::Finish()
{
    Join();
    TExportRunResult result;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        result.Progress = FProgress;
        result.Failure = FFailure;
        result.PdfPages = FPdfPages;
        result.PdfWritten = FPdfWritten;
        result.IncompletePdfFileName = FIncompletePdf;
        result.EarlierPdfKept = FEarlierPdfKept;
        result.WithoutPhoto = FWithoutPhoto;
        result.WithoutPhotoNames = FWithoutPhotoNames;
        result.UploadItems = FUploads;
    }
    result.PdfFileName = FSettings.PdfFileName;
    result.End = !result.Failure.isEmpty() ? TExportEnd::Failed
                 : FStoppedEarly           ? TExportEnd::Stopped
                                           : TExportEnd::Completed;
    FFinished = true;
    E.FResult = result;
    if (Loop) Loop->quit();
    // Last: the handler may end the engine.
    if (!E.OnFinished) return;
    try {
        E.OnFinished(result);
    } catch (...) {
        ShowPlainMessage(ExceptionMessage(std::current_exception()));
    }
}

// ---------------------------------------------------------------------------------------------

TExportEngine::TExportEngine(TMatJob& AJob) : FJob(AJob) {}

TExportEngine::~TExportEngine() = default;

int TExportEngine::DefaultWorkers()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

int TExportEngine::OutputCount(TMatJob& AJob)
{
    TFilteredLists& lists = AJob.Lists();
    QSet<QString> outputs;
    lists.BeginUpdate();
    const auto end = qScopeGuard([&lists] { lists.EndUpdate(); });
    for (bool more = lists.First(); more; more = lists.Next())
        outputs.insert(OutputKey(AJob));
    return int(outputs.size());
}

QString TExportEngine::IncompletePdfFileName(const QString& APdfFileName)
{
    QString name = APdfFileName;
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name.chop(4);
    return name + QStringLiteral(" (incomplete).pdf");
}

void TExportEngine::Start()
{
    if (Running()) return;
    FRun.reset();
    FResult = TExportRunResult();
    FRun = std::make_unique<TRun>(*this);
    FRun->Begin();
}

void TExportEngine::Stop()
{
    if (FRun) FRun->RequestStop();
}

bool TExportEngine::Running() const
{
    return FRun && !FRun->Finished();
}

const TExportRunResult& TExportEngine::Run()
{
    // A second loop inside the first would never be ended.
    if (Running()) return FResult;
    Start();
    if (Running()) {
        QEventLoop loop;
        FRun->Loop = &loop;
        loop.exec();
        if (FRun) FRun->Loop = nullptr;
    }
    return FResult;
}

const TExportRunResult& TExportEngine::Result() const
{
    return FResult;
}
