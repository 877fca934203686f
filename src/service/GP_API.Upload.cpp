// Photo upload: rendered pictures into the service's albums, several at once on the client's
// worker pool, leaving out the files that the service already lists in their album.
#include "GP_API.h"

#include "Sys.DateTimeFormat.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

// A header parameter's value between double quotes. A line break cannot go into a header line.
QByteArray QuotedParameter(const QString& AText)
{
    QByteArray bytes = AText.toUtf8();
    bytes.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + bytes + '"';
}

QByteArray FormPart(const QByteArray& ABoundary, const QByteArray& ADisposition,
                    const QByteArray& AContentType, const QByteArray& AData)
{
    QByteArray part = "--" + ABoundary + "\r\nContent-Disposition: form-data; " + ADisposition + "\r\n";
    if (!AContentType.isEmpty()) part += "Content-Type: " + AContentType + "\r\n";
    return part + "\r\n" + AData + "\r\n";
}

// What of an upload that ended with AError the service had not acknowledged, when the service may
// still store it: its whole body had left and no answer came. -1 when it cannot: an answer that
// came before the service had the body is no receipt, and the rest of the body never arrives.
qint64 BytesThatMayLand(const std::exception_ptr& AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const EGPAnsweredEarly&) {
        return -1;
    } catch (const EGPNetworkError& E) {
        return E.MayTakeEffect() ? E.BytesOnTheWay() : -1;
    } catch (...) {
        return -1;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The request

TGPRequest TGPApi::UploadRequest(const QString& AUrlUpload, const QString& AToken, int ATimeOut,
                                 bool ASimulate) const
{
    TGPRequest request = NewRequest("POST", AUrlUpload, QString(), ATimeOut);
    request.SendOnce = true;
    request.Token = AToken;
    request.Simulate = ASimulate;
    Simulated(request, FTiming.SimulateShort, 201,
              TGPJsonWriter()
                  .Add(QStringLiteral("resource_id"),
                       QString::number(QRandomGenerator::global()->bounded(900000, 1000000)))
                  .ToJson());
    return request;
}

void TGPApi::SetUploadBody(TGPRequest& ARequest, const QString& AFileName, const QString& APhototype,
                           int AGalleryId)
{
    const QByteArray bytes = ReadWholeFile(AFileName);
    QByteArray boundary;
    do
        boundary = "VemitraFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    while (bytes.contains(boundary));
    ARequest.ContentType = "multipart/form-data; boundary=" + boundary;
    ARequest.Body = FormPart(boundary, "name=\"type\"", QByteArray(), APhototype.toUtf8()) +
                    FormPart(boundary, "name=\"gallery_id\"", QByteArray(), QByteArray::number(AGalleryId)) +
                    FormPart(boundary, "name=\"file\"; filename=" + QuotedParameter(FileNameOnly(AFileName)),
                             "application/octet-stream", bytes) +
                    "--" + boundary + "--\r\n";
}

QJsonValue TGPApi::UploadResourceId(const TGPResponse& AResponse)
{
    if (AResponse.Status < 200 || AResponse.Status > 299) RaiseStatusError(AResponse);
    return TGPJson::Member(AResponse.Json.toObject(), QStringLiteral("resource_id"));
}

std::shared_ptr<TGPTask> TGPApi::UpTaskCreate(const TUploadEntry& AEntry,
                                              const std::shared_ptr<TUploadShare>& AShare)
{
    auto task = std::make_shared<TGPTask>();
    const TGPRequest prepared = UploadRequest(FUrlUpload, FToken, FTimeOut, FSimulate);
    const TGPTiming timing = FTiming;
    const quint64 serial = FUploadSerial;
    const int job = FCurrentJobID;
    task->Work = [this, prepared, AEntry, AShare, job, timing, serial](TGPTask& ATask) {
        const int poll = timing.CancelPoll;
        const QString& file = AEntry.FileName;
        std::exception_ptr error;
        TGPFailure failure;
        // What of the body the service had not acknowledged when the upload ended without its
        // answer after the whole body had left; -1: the service cannot hold it.
        qint64 onTheWay = -1;
        try {
            if (FUploadLoginRefused) {
                // The service refused this login for an earlier file: sending it again only
                // collects the same refusal, and a file sent without it would be refused as well.
                failure = {TGPFailureKind::LoginRefused, QString()};
            } else {
                TGPRequest request = prepared;
                SetUploadBody(request, file, AEntry.PhotoType, AEntry.GalleryID);
                AShare->Size = request.Body.size();
                request.OnSent = [AShare](qint64 ABytes) { AShare->Acked = ABytes; };
                ++FUploadsSent;
                const TGPResponse response = TGPTransport::ExecuteOnce(request, &ATask, poll);
                // Before anything is handed over: the next task looks at it before it sends.
                if (response.Status == 401) FUploadLoginRefused = true;
                CheckTokenRefused(&ATask, request, response, poll);
                UploadResourceId(response);
                AShare->Acked = AShare->Size.load();
                ++FNumPhotosUpLoaded;
                FTransport.RunOnOwner(
                    &ATask, [this, file] { AddUploadResult(file, QStringLiteral("Uploaded")); }, poll);
            }
        } catch (...) {
            error = std::current_exception();
            onTheWay = BytesThatMayLand(error);
            // A stop that aborted the upload on its way is no error of the file or the service;
            // anything else (also a reply without an identifier) is: the service did not take it.
            if (!ATask.CancelRequested) failure = TGPFailure::OfUpload(error);
        }
        const bool stopped = error && failure.IsNone();
        if (error || !failure.IsNone()) {
            if (!stopped) ++FNumUpTaskErrors;
            // Each step of its own: what may still land is kept whatever the others meet, also
            // when the run it belongs to is over.
            FTransport.RunOnOwner(
                &ATask,
                [this, AEntry, job, error, failure, stopped, serial, onTheWay] {
                    const QString& name = AEntry.FileName;
                    const QString tag = QStringLiteral("UTC");
                    if (onTheWay >= 0)
                        EachStep(tag, {[&] { UploadMayLand(job, AEntry.GalleryName, name, onTheWay); }});
                    if (serial != FUploadSerial) return;
                    const auto failed = [&] {
                        if (!stopped) UploadFailed(name, failure);
                    };
                    // Raised again, for the full log's technical line.
                    const auto logged = [&] {
                        if (error) std::rethrow_exception(error);
                    };
                    const auto result = [&] {
                        AddUploadResult(name, stopped ? QStringLiteral("Stopped") : QStringLiteral("Error"));
                    };
                    EachStep(tag, {failed, logged, result});
                },
                poll);
        }
        QThread::msleep(ulong(qMax(0, timing.UploadTaskPause)));
    };
    return task;
}

void TGPApi::UploadFailed(const QString& AFileName, const TGPFailure& AFailure)
{
    FUploadFailures.push_back(AFailure);
    // A line too slow ends every file on its way at once: the user log says so once, at the end.
    const bool line = AFailure.Kind == TGPFailureKind::TooSlow;
    AddLog(
        QStringLiteral("Upload of \"%1\" failed: %2").arg(FileNameOnly(AFileName.trimmed()), AFailure.Text()),
        !line, line ? 1 : 9);
}

void TGPApi::AddUploadResult(const QString& AFileName, const QString& AResult)
{
    FUploadResults.append(
        QStringLiteral("%1, %2, %3")
            .arg(AFileName.trimmed(),
                 FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), QDateTime::currentDateTime()),
                 AResult));
}

// ---------------------------------------------------------------------------------------------
// What the service has already

bool TGPApi::CsvContainsFileName(const QString& AFileName, const QString& AGalleryName)
{
    try {
        if (FCsv.Count() == 0) return false;
        const int photoField = FCsv.IndexOfField(QStringLiteral("photo"));
        if (photoField < 0) return false;
        const int albumField = FCsv.IndexOfField(QStringLiteral("album"));
        // Albums are made under the trimmed name, so that is the name the service lists.
        const QString name = TGPUploadFates::ListedFile(AFileName);
        const QString album = TGPUploadFates::ListedAlbum(AGalleryName);
        for (int row = 0; row < FCsv.Count(); ++row) {
            if (FCsv.GetValueStrByFieldIndex(row, photoField).toUpper() != name) continue;
            if (album.isEmpty() || FCsv.GetValueStrByFieldIndex(row, albumField).toUpper() == album)
                return true;
        }
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("CCF2"));
    }
    return false;
}

bool TGPApi::CsvContainsFileName(const QString& AFileName)
{
    try {
        if (FCsv.Count() == 0 || FCurrentGalleryId <= 0) return false;
        return CsvContainsFileName(AFileName, FGalleries.GetNameById(FCurrentGalleryId));
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("CCF1"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Several files at once

bool TGPApi::TASK_UploadPhotos()
{
    return UploadWithTasks(TUploadForm::List, QStringList(), QString());
}

bool TGPApi::TASK_UploadPhotos(const QStringList& AFilenames, const QString& APhototype)
{
    return UploadWithTasks(TUploadForm::Files, AFilenames, APhototype);
}

bool TGPApi::UploadWithTasks(TUploadForm AForm, const QStringList& AFilenames, const QString& APhototype)
{
    const QString tag = QStringLiteral("TUP%1A").arg(int(AForm));
    bool result = false;
    try {
        if (FOperationInProgress) {
            AddLog(QStringLiteral("Exit (In Progress)."), false, 1);
            Progress(100);
            return false;
        }
        // Only now: a refused call must leave the running upload's counts and lines alone.
        ++FUploadSerial;
        FNumPhotosSkipped = 0;
        FNumPhotosUpLoaded = 0;
        FNumUpTaskErrors = 0;
        FUploadResults.clear();
        FUploadStopped = false;
        FUploadCounted = false;
        FUploadsSent = 0;
        FUploadsMayArrive = 0;
        FUploadFailure.clear();
        FUploadFailures.clear();
        FUploadLoginRefused = false;
        FOperationInProgress = true;
        FStop = false;
        const int count = AForm == TUploadForm::List ? int(FUploadList.size()) : int(AFilenames.size());
        if (AForm == TUploadForm::Files && FCurrentGalleryId <= 0) {
            AddLog(QStringLiteral("Error: No Album for Upload selected."), true, 9);
            FUploadFailure = QStringLiteral("No album of the photo service is selected.");
        } else if (count == 0) {
            AddLog(QStringLiteral("Error: Photo-List empty."), true, 9);
            FUploadFailure = QStringLiteral("There is no file to upload.");
        } else {
            AddLog(QStringLiteral("Upload start."), true, 9);
            Progress(0);
            QElapsedTimer watch;
            std::vector<TUploadEntry> entries;
            if (PrepareUploadRun(AForm, AFilenames, APhototype, entries)) {
                watch.start();
                result = RunUploadTasks(entries, count, AForm, watch);
                // What the service holds is known from its file list, unless the album step held
                // back every file (nothing of the run got to the service), or from a file sent.
                const auto heldBack =
                    std::count_if(entries.begin(), entries.end(), [](const TUploadEntry& E) {
                        return !E.Listed && !E.AlbumFailure.IsNone();
                    });
                FUploadCounted = FUploadsSent > 0 || (!FUploadOverwrite && heldBack < count);
            }
            // Sorted before the header goes in, so that it stays the first line.
            std::stable_sort(
                FUploadResults.begin(), FUploadResults.end(),
                [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
            FUploadResults.prepend(QStringLiteral("Filename, Timestamp, Result"));
        }
        FOperationInProgress = false;
        Progress(100);
    } catch (...) {
        // Only a progress handler that raises gets here.
        AddLogCurrentException(1, tag);
        FOperationInProgress = false;
        result = false;
    }
    return result;
}

bool TGPApi::PrepareUploadRun(TUploadForm AForm, const QStringList& AFilenames, const QString& APhototype,
                              std::vector<TUploadEntry>& AEntries)
{
    const auto loginReason = [this] {
        return FLoginProblem.isEmpty() ? TGPFailure{TGPFailureKind::NotLoggedIn, QString()}.Text()
                                       : FLoginProblem;
    };
    // Simulated requests carry no login.
    if (FToken.isEmpty() && !FSimulate) {
        UploadNotStarted(loginReason());
        return false;
    }
    const quint64 stops = FStopSignals;
    // The service's file list could not be read: an older table would let files through that the
    // service has. A stop during the fetch ends the upload it belongs to.
    const auto noList = [&] {
        if (FStopSignals != stops)
            FUploadStopped = true;
        else
            UploadNotStarted(QStringLiteral("The list of the files on the service could not be fetched. ") +
                             FLastFailure);
        return false;
    };
    try {
        if (!FUploadOverwrite && !ReadUploadList()) return noList();
        if (AForm == TUploadForm::List) {
            for (const auto& item : FUploadList) {
                if (item->phototype.trimmed().isEmpty()) item->phototype = QStringLiteral("individual");
                AEntries.push_back(
                    {item->FileName, item->phototype, -1, item->GalleryName, false, TGPFailure()});
            }
        } else {
            QString album;
            try {
                album = FGalleries.GetNameById(FCurrentGalleryId);
            } catch (...) {
                // An album list whose entries cannot be read: the files are known by their name.
                AddLogCurrentException(1, QStringLiteral("TUP2A"));
            }
            for (const QString& name : AFilenames)
                AEntries.push_back(
                    {name.trimmed(), APhototype, FCurrentGalleryId, album, false, TGPFailure()});
        }
        MarkListed(AForm, AEntries);
        if (!AwaitUploadsOnTheirWay(AForm, AEntries)) return noList();
        if (AForm == TUploadForm::List && FStopSignals == stops) {
            SettleAlbums(AEntries);
            for (size_t i = 0; i < AEntries.size(); ++i)
                FUploadList[i]->GalleryID = AEntries[i].GalleryID;
        }
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("TUP%1A").arg(int(AForm)));
    }
    // The album requests may have met a login that the service no longer takes.
    if (FToken.isEmpty() && !FSimulate) {
        UploadNotStarted(loginReason());
        return false;
    }
    // A stop while the albums were settled: no file goes.
    if (FStopSignals != stops || FStop) {
        FUploadStopped = true;
        FStop = false;
        return false;
    }
    return true;
}

bool TGPApi::ReadUploadList()
{
    FQuiet = true;
    const auto loud = qScopeGuard([this] { FQuiet = false; });
    return GetCsv(true);
}

void TGPApi::MarkListed(TUploadForm AForm, std::vector<TUploadEntry>& AEntries)
{
    for (TUploadEntry& entry : AEntries)
        entry.Listed = !FUploadOverwrite &&
                       (AForm == TUploadForm::List ? CsvContainsFileName(entry.FileName, entry.GalleryName)
                                                   : CsvContainsFileName(entry.FileName));
}

void TGPApi::UploadMayLand(int AJob, const QString& AAlbum, const QString& AFileName, qint64 ABytesOnTheWay)
{
    FUploadFates.SetRules(FTiming.MayLandWait, FTiming.RateFloorBytesPerSecond);
    const qint64 now = TGPUploadFates::Now();
    const qint64 until = FUploadFates.MayLand(AJob, AAlbum, AFileName, ABytesOnTheWay, now);
    AddLog(QStringLiteral("The upload of \"%1\" may still reach the service within %2 s.")
               .arg(FileNameOnly(AFileName.trimmed()))
               .arg((until - now + 999) / 1000),
           false, 1);
}

bool TGPApi::AwaitUploadsOnTheirWay(TUploadForm AForm, std::vector<TUploadEntry>& AEntries)
{
    const int job = FCurrentJobID;
    // Once the list is read after they could have arrived, or when they go again anyway, the
    // run's outputs are known.
    const auto settled = [&] {
        for (const TUploadEntry& entry : AEntries)
            FUploadFates.Settle(job, entry.GalleryName, entry.FileName);
        FUploadFates.ForgetExpired(TGPUploadFates::Now());
        return true;
    };
    // Overwriting sends every output again at once, as the option says.
    if (FUploadOverwrite) return settled();
    // The outputs the service does not list that may still arrive, and until when.
    int waiting = 0;
    qint64 until = 0;
    const auto count = [&] {
        waiting = 0;
        until = 0;
        const qint64 now = TGPUploadFates::Now();
        for (const TUploadEntry& entry : AEntries) {
            if (entry.Listed) continue;
            if (const auto wait = FUploadFates.WaitUntil(job, entry.GalleryName, entry.FileName, now)) {
                ++waiting;
                until = qMax(until, *wait);
            }
        }
    };
    count();
    if (waiting == 0) return settled();

    const auto line = [&](qint64 ASeconds) {
        return QStringLiteral(
                   "%1 of an earlier upload may still arrive: waiting up to %2 s before sending %3 "
                   "again.")
            .arg(waiting == 1 ? QStringLiteral("1 output") : QStringLiteral("%1 outputs").arg(waiting))
            .arg(ASeconds)
            .arg(waiting == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    };
    const auto seconds = [&] { return (until - TGPUploadFates::Now() + 999) / 1000; };
    AddLog(line(seconds()), true, 9);
    const auto readList = [this, AForm, &AEntries] {
        if (!ReadUploadList()) return false;
        MarkListed(AForm, AEntries);
        return true;
    };
    const quint64 stops = FStopSignals;
    qint64 shown = -1;
    qint64 nextRead = TGPUploadFates::Now() + FTiming.MayLandPoll;
    while (waiting > 0 && FStopSignals == stops) {
        const qint64 now = TGPUploadFates::Now();
        if (now >= until) break;
        if (seconds() != shown) Notify(line(shown = seconds()));
        if (now >= nextRead) {
            // A service that stores late lists them meanwhile: the wait ends once it lists them all.
            if (readList()) count();
            nextRead = TGPUploadFates::Now() + FTiming.MayLandPoll;
            continue;
        }
        Pause(int(qBound(qint64(1), qMin(until, nextRead) - now, qint64(qMax(1, FTiming.TaskPoll)))));
    }
    if (FStopSignals != stops) return true;
    // The wait is over for some: what the list says now is what the service holds.
    if (waiting > 0 && !readList()) return false;
    return settled();
}

void TGPApi::SettleAlbums(std::vector<TUploadEntry>& AEntries)
{
    // The albums of the files to be sent, each once. Files the service has need none.
    QStringList names;
    for (const TUploadEntry& entry : AEntries)
        if (!entry.Listed && !names.contains(entry.GalleryName.trimmed()))
            names << entry.GalleryName.trimmed();
    if (names.isEmpty()) return;

    // The service's albums, read anew before any is made: one whose creation's answer was lost
    // (in an earlier run) is there and must not be made twice. Without the list none is made, as
    // the service may hold any of them: from then on no album can be had.
    TGPFailure noList;
    const auto readList = [&] {
        if (GetGalleries(true)) return true;
        noList = {TGPFailureKind::NoAlbum,
                  QStringLiteral("The list of the albums on the service could not be fetched. ") +
                      FLastFailure};
        AddLog(noList.Text(), true, 9);
        return false;
    };
    const auto idInList = [this](const QString& AName) {
        try {
            for (int i = 0; i < FGalleries.Count(); ++i)
                if (FGalleries.Names(i) == AName) return FGalleries.IDs(i);
        } catch (...) {
            // An album in the list without its name or identifier: this one is not found there.
            AddLogCurrentException(1, QStringLiteral("TUP1A"));
        }
        return -1;
    };
    readList();
    std::map<QString, std::pair<int, TGPFailure>> albums;
    for (const QString& name : std::as_const(names)) {
        auto& [id, failure] = albums[name];
        id = -1;
        failure = noList;
        if (!noList.IsNone()) continue;
        if (SecureGallery(name, true)) {
            id = FCurrentGalleryId;
            continue;
        }
        failure = {TGPFailureKind::NoAlbum,
                   QStringLiteral("The album \"%1\" could not be created. ").arg(name) + FLastFailure};
        // A creation that failed may have made the album all the same.
        if (readList()) id = idInList(name);
        if (id > 0)
            failure = TGPFailure();
        else
            AddLog(failure.Text(), true, 9);
    }
    for (TUploadEntry& entry : AEntries) {
        const QString name = entry.GalleryName.trimmed();
        if (entry.Listed)
            entry.GalleryID = idInList(name);
        else
            std::tie(entry.GalleryID, entry.AlbumFailure) = albums[name];
    }
}

void TGPApi::UploadNotStarted(const QString& AReason)
{
    FUploadFailure = AReason;
    AddLog(QStringLiteral("Upload not started: %1").arg(AReason), true, 9);
}

bool TGPApi::RunUploadTasks(const std::vector<TUploadEntry>& AEntries, int AItemCount, TUploadForm AForm,
                            const QElapsedTimer& AWatch)
{
    // The files share one line.
    FRunMeter = std::make_shared<TGPLineMeter>();
    const std::shared_ptr<TGPLineMeter> meter = FRunMeter;
    const auto runEnded = qScopeGuard([this] { FRunMeter.reset(); });
    int remaining = AItemCount;
    int heldBack = 0;
    std::vector<std::shared_ptr<TGPTask>> tasks;
    std::vector<std::shared_ptr<TUploadShare>> shares;
    std::vector<qint64> sizes;
    for (const TUploadEntry& entry : AEntries) {
        shares.push_back(std::make_shared<TUploadShare>());
        sizes.push_back(QFileInfo(entry.FileName).size());
    }
    const auto percent = [&] { return UploadPercent(AEntries, shares, sizes); };
    const auto counts = [&]() -> QString {
        return QStringLiteral("%1 / %2 Photos uploaded (%3 skipped, %4 errors)")
                   .arg(FNumPhotosUpLoaded + FNumPhotosSkipped)
                   .arg(AItemCount)
                   .arg(int(FNumPhotosSkipped))
                   .arg(int(FNumUpTaskErrors)) +
               QStringLiteral(" (") + ElapsedText(AWatch.elapsed()) + QStringLiteral(").");
    };

    const int form = int(AForm);
    try {
        FTransport.ForgetEndedTasks();
        for (size_t i = 0; i < AEntries.size(); ++i) {
            const TUploadEntry& entry = AEntries[i];
            if (entry.Listed) {
                ++FNumPhotosSkipped;
                --remaining;
                AddLogProgress(FNumPhotosSkipped, AItemCount, FNumPhotosUpLoaded, remaining, AWatch.elapsed(),
                               QStringLiteral("Skipping"), true, 9, QStringLiteral("UP0%1").arg(form));
                Progress(percent());
                AddUploadResult(entry.FileName, QStringLiteral("Skipped"));
            } else if (!entry.AlbumFailure.IsNone()) {
                // Sent into no album, the service would refuse it or keep it where nobody looks.
                ++FNumUpTaskErrors;
                ++heldBack;
                UploadFailed(entry.FileName, entry.AlbumFailure);
                AddUploadResult(entry.FileName, QStringLiteral("Error"));
            } else {
                tasks.push_back(UpTaskCreate(entry, shares[i]));
                FTransport.StartTask(tasks.back());
            }
        }
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("TUP%1A").arg(form));
    }
    AddLog(QStringLiteral("%1 upload-tasks started (%2).").arg(tasks.size()).arg(form), false, 1);
    // The run's own line, in place of the file list's last one, until the first file is done.
    if (!tasks.empty())
        AddLog(QStringLiteral("Sending %1 of %2 files.").arg(tasks.size()).arg(AItemCount), true, 9);

    bool result = false;
    int reported = 0;
    try {
        const bool complete = WaitForTransferTasks(tasks, [&] {
            const int uploaded = FNumPhotosUpLoaded;
            if (uploaded != reported) {
                AddLogProgress(uploaded + FNumPhotosSkipped, AItemCount, uploaded, remaining,
                               AWatch.elapsed(), QStringLiteral("Uploaded"), true, 9);
                reported = uploaded;
            }
            Progress(percent());
        });
        const QString tooSlow = LineVerdict(*meter);
        if (!complete) {
            AddLogException(EGPTaskCancelled(QStringLiteral("Operation cancelled")), 1,
                            QStringLiteral("TUP%1B").arg(form));
            if (FStop) Pause(FTiming.UploadStopPause);
            AddLog(QStringLiteral("Stopped, ") + counts(), true, 9);
        } else {
            // Every task counts its file as uploaded or failed before it ends; the grace wait
            // only covers a count that has not arrived yet.
            for (int turn = 1; turn <= FTiming.UploadGraceTurns &&
                               FNumPhotosUpLoaded + FNumUpTaskErrors < int(tasks.size()) + heldBack;
                 ++turn) {
                Pause(FTiming.TaskGraceTurn);
                Progress(percent());
            }
            result = FNumPhotosUpLoaded == remaining;
            AddLog(counts(), true, 9);
            Progress(percent());
        }
        FUploadStopped = !complete;
        // Every task has handed over how it ended: the outputs that may still land are recorded.
        const qint64 now = TGPUploadFates::Now();
        for (const TUploadEntry& entry : AEntries)
            if (!entry.Listed && entry.AlbumFailure.IsNone() &&
                FUploadFates.WaitUntil(FCurrentJobID, entry.GalleryName, entry.FileName, now))
                ++FUploadsMayArrive;
        // A refused login is the reason, however many files other causes took: nothing more
        // goes until the operator logs in again. So is a line too slow as a whole, which ended
        // every file still on its way.
        if (FUploadLoginRefused)
            FUploadFailure = TGPFailure{TGPFailureKind::LoginRefused, QString()}.Text();
        else if (!tooSlow.isEmpty())
            FUploadFailure = tooSlow;
        else
            FUploadFailure = TGPFailure::MostFrequent(FUploadFailures, false);
        FStop = false;
    } catch (...) {
        // Only a progress handler that raises gets here: no further task starts.
        for (const auto& task : tasks)
            TGPTransport::CancelTask(*task);
        throw;
    }
    return result;
}

double TGPApi::UploadPercent(const std::vector<TUploadEntry>& AEntries,
                             const std::vector<std::shared_ptr<TUploadShare>>& AShares,
                             const std::vector<qint64>& ASizes)
{
    // Files that cannot be read weigh nothing; when none can, each weighs the same.
    const bool bySize = std::any_of(ASizes.begin(), ASizes.end(), [](qint64 ASize) { return ASize > 0; });
    double done = 0;
    double total = 0;
    for (size_t i = 0; i < AEntries.size(); ++i) {
        const double weight = bySize ? double(qMax(qint64(0), ASizes[i])) : 1.0;
        total += weight;
        if (AEntries[i].Listed) {
            done += weight;
        } else if (const qint64 size = AShares[i]->Size; size > 0) {
            done += weight * double(qBound(qint64(0), AShares[i]->Acked.load(), size)) / double(size);
        }
    }
    return total > 0 ? 100.0 * done / total : 0.0;
}

// ---------------------------------------------------------------------------------------------
// One file, and several one after another

bool TGPApi::UploadPhotoFile(const QString& AFileName, const QString& APhototype)
{
    FLastUploadStatus = 0;
    if (FCurrentGalleryId <= 0) {
        AddLog(QStringLiteral("Error: No Album for Upload selected."), true, 9);
        return false;
    }
    try {
        const QString fileName = AFileName.trimmed();
        TGPRequest request = UploadRequest(FUrlUpload, FToken, FTimeOut, FSimulate);
        SetUploadBody(request, fileName, APhototype, FCurrentGalleryId);
        const TGPResponse response = Execute(request);
        FLastUploadStatus = response.Status;
        if (response.Status != 201)
            AddLog(QStringLiteral("Upload Error: Photo: %1 (Status: %2).").arg(fileName).arg(response.Status),
                   true, 9);
        const QJsonValue id = response.Json.toObject().value(QStringLiteral("resource_id"));
        // An identifier in an error reply is no upload.
        if (id.isUndefined() || response.Status < 200 || response.Status > 299) return false;
        FUploadResponse = QString::fromUtf8(TGPJsonWriter::ValueToJson(id));
        return true;
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("IUP"));
        return false;
    }
}

bool TGPApi::UploadPhoto(const QString& AFileName, const QString& APhototype)
{
    if (!FUploadOverwrite && CsvContainsFileName(AFileName)) {
        AddLog(QStringLiteral("Skipped %1.").arg(AFileName), true, 9);
        return true;
    }
    if (UploadPhotoFile(AFileName, APhototype)) {
        AddLog(QStringLiteral("Photo upload: %1.").arg(AFileName), true, 9);
        return true;
    }
    AddLog(QStringLiteral("Upload error: %1.").arg(AFileName), true, 9);
    return false;
}

bool TGPApi::UploadPhotos(const QStringList& AFilenames, const QString& APhototype)
{
    if (FOperationInProgress) {
        AddLog(QStringLiteral("Exit (In Progress)."), true, 1);
        return false;
    }
    FOperationInProgress = true;
    // A stop left over from an earlier operation must not end this one before it starts.
    FStop = false;
    bool result = false;
    try {
        if (FCurrentGalleryId <= 0) {
            AddLog(QStringLiteral("Error: No Album selected."), true, 9);
        } else if (AFilenames.isEmpty()) {
            AddLog(QStringLiteral("Error: Photo-List empty."), true, 9);
        } else {
            AddLog(QStringLiteral("Upload start."), true, 9);
            Progress(0);
            if (!FUploadOverwrite) GetCsv(true);
            FNumPhotosUpLoaded = 0;
            FNumPhotosSkipped = 0;
            const int count = int(AFilenames.size());
            QElapsedTimer watch;
            watch.start();
            bool stopped = false;
            for (int k = 0; k < count && !stopped; ++k) {
                const QString& fileName = AFilenames[k];
                if (!FUploadOverwrite && CsvContainsFileName(fileName)) {
                    ++FNumPhotosSkipped;
                    AddLogProgress(FNumPhotosUpLoaded + FNumPhotosSkipped, count, FNumPhotosUpLoaded,
                                   count - FNumPhotosSkipped, watch.elapsed(), QStringLiteral("Skipping"),
                                   true, 9);
                } else if (UploadPhotoFile(fileName, APhototype)) {
                    ++FNumPhotosUpLoaded;
                    AddLogProgress(FNumPhotosUpLoaded + FNumPhotosSkipped, count, FNumPhotosUpLoaded,
                                   count - FNumPhotosSkipped, watch.elapsed(), QStringLiteral("Uploading"),
                                   true, 9);
                } else {
                    AddLog(
                        QStringLiteral("Upload Error: %1 (Status: %2).").arg(fileName).arg(FLastUploadStatus),
                        true, 9);
                }
                Progress((k * 100.0 + 100.0) / count);
                stopped = FStop;
            }
            const QString counts = QStringLiteral("%1 / %2 Photos uploaded (%3 skipped)")
                                       .arg(FNumPhotosUpLoaded + FNumPhotosSkipped)
                                       .arg(count)
                                       .arg(int(FNumPhotosSkipped)) +
                                   QStringLiteral(" (") + ElapsedText(watch.elapsed()) + QStringLiteral(").");
            if (stopped) {
                FStop = false;
                AddLog(QStringLiteral("Stopped, ") + counts, true, 9);
            } else {
                AddLog(QStringLiteral("Finished, ") + counts, true, 9);
            }
            result = !stopped && FNumPhotosUpLoaded + FNumPhotosSkipped == count;
        }
        Progress(100);
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("UPH"));
        result = false;
    }
    FOperationInProgress = false;
    return result;
}
