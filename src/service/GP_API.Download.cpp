// Photo download: the photos of the service CSV's rows into a job's Import folder, several at
// once on the client's worker pool, every file checked against the CRC-32 the service gives.
//
// Nothing that failed counts and nothing that failed replaces a file: the bytes of a photo go to
// a temporary file beside it as they arrive (memory holds no more than a small buffer of them),
// which takes the photo's name only after the whole file arrived and, with the check on, matched
// its CRC-32. A stop aborts the photos on their way; what they wrote goes with them.
#include "GP_API.h"

#include "Sys.AtomicFile.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nImportName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <zlib.h>

struct TGPDownloadParams
{
    int Row = 0;
    QString Path; // the target folder with a path delimiter at its end
    QString PhotoId;
    TGPRequest Record; // the photo record request
    TGPRequest Fetch;  // the file request, without its address (that comes with the record)
    bool PhotoCRCCheck = true;
    bool SaveAsPhotoID = false;
    bool DownloadOverwrite = true;
    TGPTiming Timing;
    // Which parallel download the CRC results belong to; kNoParallelDownload: none waits for them.
    quint64 DownloadSerial = 0;
};

struct TGPDownloadDriver
{
    // The worker task whose hand-overs carry the log lines and CRC results; null on the
    // user-interface thread, where they happen at once.
    const TGPTask* Task = nullptr;
    QString FetchErrorTag;
    // The skip test's line: the local file, whether it matched, the expected and the actual CRC.
    std::function<void(const QString& AFileName, bool AMatching, quint32 AExpected, quint32 AActual)>
        LogSkipTest;
};

namespace {

// No parallel download has this serial (the first one gets 1).
constexpr quint64 kNoParallelDownload = 0;

// The progress estimate's allowance per photo that was skipped rather than fetched: skipping
// costs a local read, so the time left is extrapolated from the fetches alone.
constexpr qint64 kSkippedPhotoMs = 20;

void Sleep(int AMs)
{
    if (AMs > 0) QThread::msleep(ulong(AMs));
}

// The skip test's line: the verdict, the local file, the expected and the actual CRC-32 as
// signed numbers.
QString SkipTestLine(const QString& AFileName, bool AMatching, quint32 AExpected, quint32 AActual)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(AMatching ? QStringLiteral("skip") : QStringLiteral("overwrite"), AFileName)
        .arg(qint32(AExpected))
        .arg(qint32(AActual));
}

// The CRC-32 of IEEE 802.3, as zlib computes it; crc32_z takes any length in one call.
quint32 Crc32(const QByteArray& AData)
{
    return quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(AData.constData()), size_t(AData.size())));
}

// The CRC-32 of a file, read piece by piece: a photo may be as large as the limit allows.
quint32 Crc32OfFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(AFileName, file.errorString()));
    quint32 crc = quint32(crc32_z(0L, nullptr, 0));
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0)
            throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(AFileName, file.errorString()));
        if (n == 0) return crc;
        crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(piece.constData()), size_t(n)));
    }
}

// The photo record: a JSON object. A login page, a cut reply or another JSON value is none.
QJsonObject PhotoRecordOf(const TGPResponse& ARecord)
{
    if (!ARecord.Json.isObject()) throw EGPJsonError(QStringLiteral("The photo record is no JSON object"));
    return ARecord.Json.toObject();
}

// "file_crc": hexadecimal text of one to eight digits.
bool ReadCrc(const QJsonObject& ARecord, quint32* ACrc)
{
    const QJsonValue value = ARecord.value(QStringLiteral("file_crc"));
    if (!value.isString()) return false;
    const QString text = value.toString();
    if (text.isEmpty() || text.size() > 8) return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    bool ok = false;
    *ACrc = text.toUInt(&ok, 16);
    return ok;
}

// The simulation mode's photo: a small portrait JPEG.
const char kSamplePhotoFile[] =
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x01\x00\x60\x00\x60\x00\x00\xff\xdb\x00\x43"
    "\x00\x0d\x09\x0a\x0b\x0a\x08\x0d\x0b\x0a\x0b\x0e\x0e\x0d\x0f\x13\x20\x15\x13\x12\x12\x13\x27\x1c"
    "\x1e\x17\x20\x2e\x29\x31\x30\x2e\x29\x2d\x2c\x33\x3a\x4a\x3e\x33\x36\x46\x37\x2c\x2d\x40\x57\x41"
    "\x46\x4c\x4e\x52\x53\x52\x32\x3e\x5a\x61\x5a\x50\x60\x4a\x51\x52\x4f\xff\xdb\x00\x43\x01\x0e\x0e"
    "\x0e\x13\x11\x13\x26\x15\x15\x26\x4f\x35\x2d\x35\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f"
    "\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f"
    "\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\x4f\xff\xc0\x00\x11\x08\x00\x20\x00\x18\x03"
    "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x1f\x00\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\xff\xc4\x00\xb5\x10\x00"
    "\x02\x01\x03\x03\x02\x04\x03\x05\x05\x04\x04\x00\x00\x01\x7d\x01\x02\x03\x00\x04\x11\x05\x12\x21"
    "\x31\x41\x06\x13\x51\x61\x07\x22\x71\x14\x32\x81\x91\xa1\x08\x23\x42\xb1\xc1\x15\x52\xd1\xf0\x24"
    "\x33\x62\x72\x82\x09\x0a\x16\x17\x18\x19\x1a\x25\x26\x27\x28\x29\x2a\x34\x35\x36\x37\x38\x39\x3a"
    "\x43\x44\x45\x46\x47\x48\x49\x4a\x53\x54\x55\x56\x57\x58\x59\x5a\x63\x64\x65\x66\x67\x68\x69\x6a"
    "\x73\x74\x75\x76\x77\x78\x79\x7a\x83\x84\x85\x86\x87\x88\x89\x8a\x92\x93\x94\x95\x96\x97\x98\x99"
    "\x9a\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xc2\xc3\xc4\xc5\xc6"
    "\xc7\xc8\xc9\xca\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xf1"
    "\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xff\xc4\x00\x1f\x01\x00\x03\x01\x01\x01\x01\x01\x01\x01\x01"
    "\x01\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\xff\xc4\x00\xb5\x11\x00"
    "\x02\x01\x02\x04\x04\x03\x04\x07\x05\x04\x04\x00\x01\x02\x77\x00\x01\x02\x03\x11\x04\x05\x21\x31"
    "\x06\x12\x41\x51\x07\x61\x71\x13\x22\x32\x81\x08\x14\x42\x91\xa1\xb1\xc1\x09\x23\x33\x52\xf0\x15"
    "\x62\x72\xd1\x0a\x16\x24\x34\xe1\x25\xf1\x17\x18\x19\x1a\x26\x27\x28\x29\x2a\x35\x36\x37\x38\x39"
    "\x3a\x43\x44\x45\x46\x47\x48\x49\x4a\x53\x54\x55\x56\x57\x58\x59\x5a\x63\x64\x65\x66\x67\x68\x69"
    "\x6a\x73\x74\x75\x76\x77\x78\x79\x7a\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x92\x93\x94\x95\x96\x97"
    "\x98\x99\x9a\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xc2\xc3\xc4"
    "\xc5\xc6\xc7\xc8\xc9\xca\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea"
    "\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\xec"
    "\x6b\x23\xfe\x12\x3d\x37\xed\x7f\x67\xf3\x1f\xae\x3c\xcd\xbf\x26\x7e\xb5\xa5\x76\x8f\x25\x9c\xf1"
    "\xc7\xc3\xbc\x6c\xab\xf5\x23\x8a\xf3\x5f\x2d\xfc\xdf\x2b\x63\x6f\xce\xdd\xb8\xe7\x3e\x94\xe5\x26"
    "\x82\x11\x4f\x73\xd3\xe8\xa8\xad\x11\xe3\xb3\x82\x39\x0e\x5d\x63\x55\x6f\xa8\x1c\xd1\x56\x41\x9f"
    "\xaf\x6b\x51\xe9\x30\x28\x0a\x24\x9e\x4f\xb8\x87\xa0\xf7\x3e\xd5\xc7\xff\x00\xc2\x43\x7f\xf6\xbf"
    "\xb4\xff\x00\xa3\xf9\x9f\xf5\xc5\x7f\x9e\x33\xfa\xd4\xbe\x2e\x77\x6d\x7e\x60\xdd\x11\x54\x2f\xd3"
    "\x00\xff\x00\x32\x6b\x16\xba\xa1\x4e\x3c\xba\x99\xb6\xee\x7a\x2e\x83\xad\x47\xab\x40\xc0\xa8\x8e"
    "\x78\xfe\xfa\x0e\x87\xdc\x7b\x51\x5c\xa7\x84\x5d\x97\x5f\x84\x2f\x47\x56\x0d\xf4\xc1\x3f\xcc\x0a"
    "\x2b\x1a\x91\x51\x96\x85\x27\x74\x7f\xff\xd9";

QByteArray SamplePhotoBytes()
{
    return QByteArray(kSamplePhotoFile, qsizetype(sizeof kSamplePhotoFile) - 1);
}

// The record the simulation mode answers: the photos of the sample CSV under their names there,
// any other photo under a name made from its identifier.
QByteArray SamplePhotoRecord(const QString& APhotoId)
{
    const int sample = APhotoId.toInt() - 3000;
    const QString name = sample >= 1 && sample <= 3
                             ? QStringLiteral("IMG_%1.jpg").arg(sample, 4, 10, QLatin1Char('0'))
                             : QStringLiteral("IMG_%1.jpg").arg(APhotoId);
    return TGPJsonWriter()
        .Add(QStringLiteral("id"), APhotoId)
        .Add(QStringLiteral("file_name"), name)
        .Add(QStringLiteral("file_crc"),
             QStringLiteral("%1").arg(Crc32(SamplePhotoBytes()), 8, 16, QLatin1Char('0')))
        .Add(QStringLiteral("url"),
             QJsonValue(QJsonObject{{QStringLiteral("original"),
                                     QString(QStringLiteral("https://files.gotphoto.invalid/") + APhotoId)}}))
        .ToJson();
}

// The local file of a photo. The service's name loses any folder part; a name that is then no
// file name at all fails the photo rather than naming the folder itself or its parent. Windows
// drops trailing dots and blanks from a name, so ". ." or "..." would name them there too.
QString LocalPhotoFileName(const TGPDownloadParams& AParams, const QString& AServiceName)
{
    const QString name = TGPApi::FileNameOnly(AServiceName);
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1] == QLatin1Char('.') || name[end - 1] == QLatin1Char(' ')))
        --end;
    if (end == 0) throw EGPJsonError(QStringLiteral("\"%1\" is no usable file name").arg(AServiceName));
    if (!AParams.SaveAsPhotoID) return AParams.Path + name;
    return nImportName::MakeImportFilename(nPath::ExcludeTrailingPathDelimiter(AParams.Path), name,
                                           AParams.PhotoId);
}

} // namespace

QString TGPApi::FileNameOnly(const QString& AFileName)
{
    // The same folder parts as the import names drop.
    const qsizetype folderEnd =
        std::max({AFileName.lastIndexOf(QLatin1Char('/')), AFileName.lastIndexOf(QLatin1Char('\\')),
                  AFileName.lastIndexOf(QLatin1Char(':'))});
    return AFileName.mid(folderEnd + 1);
}

// ---------------------------------------------------------------------------------------------
// One photo

TGPDownloadParams TGPApi::DownloadParams(int ARow, const QString& APath, const QString& APhotoId,
                                         const QString& AUrlApi, const QString& AToken,
                                         const QString& AVersionPath, int ATimeOut, bool ASimulate,
                                         bool APhotoCRCCheck) const
{
    TGPDownloadParams params;
    params.Row = ARow;
    params.Path = APath;
    params.PhotoId = APhotoId;
    // The identifier comes from the CSV: encoded, it cannot name another resource.
    params.Record = NewRequest("GET", AUrlApi,
                               AVersionPath + QStringLiteral("/photos/") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(APhotoId)),
                               ATimeOut);
    params.Record.Token = AToken;
    params.Record.Simulate = ASimulate;
    Simulated(params.Record, FTiming.SimulateShort, 200, SamplePhotoRecord(APhotoId));
    // The file's address needs no authorisation, and a plain GET asks for no type: a file host
    // that negotiates the content would refuse the API's JSON.
    params.Fetch = NewRequest("GET", QString(), QString(), ATimeOut);
    params.Fetch.Token.clear();
    params.Fetch.Accept.clear();
    params.Fetch.Simulate = ASimulate;
    params.Fetch.MaxReplyBytes = FReplyLimits.Photo;
    Simulated(params.Fetch, SimulatedTransferPause(), 200, SamplePhotoBytes());
    params.PhotoCRCCheck = APhotoCRCCheck;
    params.SaveAsPhotoID = FSaveAsPhotoID;
    params.DownloadOverwrite = FDownloadOverwrite;
    params.Timing = FTiming;
    params.DownloadSerial = FDownloadSerial;
    return params;
}

std::shared_ptr<TGPTask> TGPApi::DownTaskCreate(int ARow, const QString& APath, const QString& APhotoId,
                                                const QString& AUrlApi, const QString& AToken,
                                                const QString& AVersionPath, int ATimeOut, bool ASimulate,
                                                bool APhotoCRCCheck)
{
    auto task = std::make_shared<TGPTask>();
    const TGPDownloadParams params = DownloadParams(ARow, APath, APhotoId, AUrlApi, AToken, AVersionPath,
                                                    ATimeOut, ASimulate, APhotoCRCCheck);
    task->Work = [this, params](TGPTask& ATask) {
        {
            // A manager of its own: Qt's opens at most six connections per host, and the pool
            // runs up to eight tasks.
            QNetworkAccessManager manager;
            DownloadPhotoTask(params, manager, ATask);
        }
        Sleep(params.Timing.DownloadTaskEndPause);
    };
    return task;
}

TGPApi::TDownloadOutcome TGPApi::DownloadPhotoTask(const TGPDownloadParams& AParams,
                                                   QNetworkAccessManager& AManager, const TGPTask& ATask)
{
    const int k = AParams.Row;
    const int poll = AParams.Timing.CancelPoll;
    TGPDownloadDriver driver;
    driver.Task = &ATask;
    driver.FetchErrorTag = QStringLiteral("DTC2");
    driver.LogSkipTest = [&](const QString& AFileName, bool AMatching, quint32 AExpected, quint32 AActual) {
        TaskLog(&ATask, SkipTestLine(AFileName, AMatching, AExpected, AActual), false, 1, QString(), poll);
    };
    try {
        TGPResponse record;
        try {
            record = TGPTransport::Execute(AManager, AParams.Record, &ATask, poll);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            PhotoFailed(&ATask, AParams, error,
                        QStringLiteral("exec: %1 %2").arg(k).arg(ExceptionLine(error)),
                        QStringLiteral("DTC"));
            return TDownloadOutcome::Failed;
        }
        CheckTokenRefused(&ATask, AParams.Record, record, poll);
        // An error reply is no photo record, whatever JSON it carries.
        if (record.Status != 200) {
            PhotoFailed(&ATask, AParams,
                        std::make_exception_ptr(EGPStatusError(
                            QStringLiteral("%1 %2").arg(record.Status).arg(record.StatusText))),
                        QStringLiteral("DTask Status: %1: %2").arg(k).arg(record.Status),
                        QStringLiteral("DTC"));
            return TDownloadOutcome::Failed;
        }
        return FetchCheckSave(AParams, PhotoRecordOf(record), AManager, driver);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        PhotoFailed(&ATask, AParams, error, QStringLiteral("DTask %1: %2").arg(k).arg(ExceptionLine(error)),
                    QString());
        return TDownloadOutcome::Failed;
    }
}

TGPApi::TDownloadOutcome TGPApi::DownloadPhotoNow(const TGPDownloadParams& AParams)
{
    TGPDownloadParams params = AParams;
    // The pauses give the other worker tasks room; on the user-interface thread they would only
    // hold the window up. Nobody waits for CRC results of this download.
    params.Timing.DownloadFilePause = 0;
    params.Timing.DownloadFetchPause = 0;
    params.DownloadSerial = kNoParallelDownload;
    TGPDownloadDriver driver;
    driver.FetchErrorTag = QStringLiteral("GPH1");
    driver.LogSkipTest = [this](const QString& AFileName, bool AMatching, quint32 AExpected,
                                quint32 AActual) {
        AddLog(AMatching ? QStringLiteral("skip %1").arg(AFileName)
                         : SkipTestLine(AFileName, AMatching, AExpected, AActual),
               false, 1, QStringLiteral("GPH"));
    };
    const TGPResponse record = Execute(params.Record);
    // An error reply is no photo record, whatever JSON it carries.
    if (record.Status != 200) RaiseStatusError(record);
    return FetchCheckSave(params, PhotoRecordOf(record), FTransport.Manager(), driver);
}

void TGPApi::PhotoResult(const TGPTask* ATask, const TGPDownloadParams& AParams, TPhotoFile AFile,
                         bool ACrcDiffers, const TGPFailure& AFailure)
{
    const quint64 serial = AParams.DownloadSerial;
    const int k = AParams.Row;
    FTransport.RunOnOwner(
        ATask,
        [this, serial, k, AFile, ACrcDiffers, AFailure] {
            if (serial == kNoParallelDownload || serial != FDownloadSerial || k < 0 ||
                size_t(k) >= FCrcs.size())
                return;
            // A failure before the file was looked at leaves an earlier whole photo whole; a
            // checksum that differed once stays a CRC error until the photo is whole.
            if (AFile != TPhotoFile::Untouched) {
                FCrcs[size_t(k)] = AFile == TPhotoFile::Whole;
                FPhotoJudged[size_t(k)] = true;
            }
            if (ACrcDiffers || AFile == TPhotoFile::Whole) FCrcDiffers[size_t(k)] = ACrcDiffers;
            FPhotoFailures[size_t(k)] = AFailure;
        },
        AParams.Timing.CancelPoll);
}

void TGPApi::PhotoFailed(const TGPTask* ATask, const TGPDownloadParams& AParams,
                         const std::exception_ptr& AError, const QString& ALogLine, const QString& ATag)
{
    TaskLog(ATask, ALogLine, false, 1, ATag, AParams.Timing.CancelPoll);
    PhotoResult(ATask, AParams, TPhotoFile::Untouched, false, TGPFailure::Of(AError, true));
}

TGPApi::TDownloadOutcome TGPApi::FetchCheckSave(const TGPDownloadParams& AParams, const QJsonObject& ARecord,
                                                QNetworkAccessManager& AManager,
                                                const TGPDownloadDriver& ADriver)
{
    const int k = AParams.Row;
    const int poll = AParams.Timing.CancelPoll;
    const TGPTask* task = ADriver.Task;

    const QString fileName =
        LocalPhotoFileName(AParams, TGPJson::ToText(TGPJson::Member(ARecord, QStringLiteral("file_name"))));
    quint32 expected = 0;
    // Without a checksum a photo counts once its bytes are there; there is nothing to compare.
    const bool hasCrc = ReadCrc(ARecord, &expected);
    if (!hasCrc) {
        expected = 0;
        TaskLog(task, QStringLiteral("CRC empty: %1 - %2 ").arg(k).arg(nPath::ExtractFileName(fileName)),
                false, 1, QString(), poll);
    }
    const QString address = TGPJson::ToText(TGPJson::Member(
        TGPJson::Member(ARecord, QStringLiteral("url")).toObject(), QStringLiteral("original")));

    // What a failure below leaves under the photo's name: unjudged, unless the check found it
    // missing or damaged.
    TPhotoFile left = TPhotoFile::Untouched;
    // Check: a local file whose CRC matches is kept and counted.
    if (!AParams.DownloadOverwrite) {
        bool matching = false;
        quint32 actual = 0;
        if (QFileInfo::exists(fileName)) {
            actual = Crc32OfFile(fileName);
            Sleep(AParams.Timing.DownloadFilePause);
            matching = !hasCrc || expected == actual;
        }
        ADriver.LogSkipTest(fileName, matching, expected, actual);
        if (matching) {
            ++FNumPhotosDownLoaded;
            ++FNumPhotosSkipped;
            PhotoResult(task, AParams, TPhotoFile::Whole, false, TGPFailure());
            Sleep(AParams.Timing.DownloadFilePause);
            return TDownloadOutcome::Skipped;
        }
        left = TPhotoFile::NotWhole;
    }

    // Fetch into a temporary file beside the photo, as the bytes arrive; it takes the photo's name
    // only once it is whole and, with the check on, matches its checksum.
    bool matching = false;
    try {
        std::unique_ptr<QSaveFile> file;
        quint32 crc = quint32(crc32_z(0L, nullptr, 0));
        const TGPBodySink sink = [&](const char* AData, qint64 ASize, QString* AReason) {
            if (!file) {
                file = std::make_unique<QSaveFile>(fileName);
                // Unbuffered: a short write (a full disk) shows at once, with the system's reason.
                if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                    *AReason = WriteFailedText(fileName, WriteFailureReason(*file));
                    return false;
                }
            }
            crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(AData), size_t(ASize)));
            QString reason;
            if (WriteAllBytes(*file, AData, ASize, &reason)) return true;
            *AReason = WriteFailedText(fileName, reason);
            return false;
        };
        TGPRequest fetch = AParams.Fetch;
        fetch.BaseUrl = address;
        const TGPResponse reply = TGPTransport::Execute(AManager, fetch, task, poll, sink);
        if (reply.Status != 200) RaiseStatusError(reply);
        if (!file)
            throw EGPNetworkError(
                QStringLiteral("The file of photo %1 came without any bytes").arg(AParams.PhotoId));
        Sleep(AParams.Timing.DownloadFetchPause);

        // Check, then save: with the check on, a photo that does not match leaves any earlier file alone.
        matching = hasCrc && expected == crc;
        if (hasCrc && !matching && AParams.PhotoCRCCheck && !AParams.Fetch.Simulate) {
            TaskLog(task,
                    QStringLiteral("DTask %1: The bytes of %2 do not match its checksum (%3, not %4)")
                        .arg(k)
                        .arg(nPath::ExtractFileName(fileName))
                        .arg(qint32(crc))
                        .arg(qint32(expected)),
                    false, 1, ADriver.FetchErrorTag, poll);
            PhotoResult(task, AParams, left, true, {TGPFailureKind::CrcMismatch, QString()});
            return TDownloadOutcome::Failed;
        }
        if (!file->commit()) throw EFileError(WriteFailedText(fileName, WriteFailureReason(*file)));
    } catch (...) {
        Sleep(AParams.Timing.DownloadFetchPause);
        const std::exception_ptr error = std::current_exception();
        TaskLogException(task, error, 1, ADriver.FetchErrorTag, poll);
        // The photo file needs no login: a 401 there is the file host's, not the service's.
        PhotoResult(task, AParams, left, false, TGPFailure::Of(error, false));
        return TDownloadOutcome::Failed;
    }
    Sleep(AParams.Timing.DownloadFilePause);
    ++FNumPhotosDownLoaded;
    const bool differs = hasCrc && !matching;
    PhotoResult(task, AParams, differs ? TPhotoFile::NotWhole : TPhotoFile::Whole, differs,
                differs ? TGPFailure{TGPFailureKind::CrcMismatch, QString()} : TGPFailure());
    return TDownloadOutcome::Downloaded;
}

bool TGPApi::PrepareDownload(QString& APath, int APasses)
{
    QString error;
    if (FCurrentJobID <= 0) {
        error = QStringLiteral("Error: No Job selected.");
    } else if (FCsv.Count() == 0) {
        error = QStringLiteral("No Photo-IDs loaded, please load CSV first.");
    } else if (APasses < 1) {
        error = QStringLiteral("Error: No download pass allowed (%1).").arg(APasses);
    } else if (APath.trimmed().isEmpty()) {
        // An empty folder would become a lone delimiter, the root of the file system.
        error = QStringLiteral("Error: No folder for the photos.");
    } else {
        APath = nPath::IncludeTrailingPathDelimiter(APath);
        if (QDir().mkpath(APath)) return true;
        error = QStringLiteral("Error: Folder \"%1\" cannot be created.").arg(APath);
    }
    AddLog(error, true, 9);
    FDownloadFailure = error;
    return false;
}

int TGPApi::NumPhotosWhole() const
{
    return int(std::count(FCrcs.begin(), FCrcs.end(), true));
}

std::optional<bool> TGPApi::PhotoWhole(int ARow) const
{
    if (ARow < 0 || size_t(ARow) >= FPhotoJudged.size() || !FPhotoJudged[size_t(ARow)]) return std::nullopt;
    return bool(FCrcs[size_t(ARow)]);
}

// ---------------------------------------------------------------------------------------------
// Every photo, several at once

bool TGPApi::TASK_GetPhotos(const QString& APath, int ACompleteDownloadLoopTries)
{
    if (FOperationInProgress) return false;
    FOperationInProgress = true;
    bool result = false;
    std::vector<std::shared_ptr<TGPTask>> tasks;
    ++FDownloadSerial;
    FCrcs.clear();
    FPhotoJudged.clear();
    FCrcDiffers.clear();
    FPhotoFailures.clear();
    FDownloadStopped = false;
    FDownloadFailure.clear();
    try {
        QString path = APath;
        if (PrepareDownload(path, ACompleteDownloadLoopTries)) {
            // One line for all passes: a photo fetched again in a later pass still shares it.
            FRunMeter = std::make_shared<TGPLineMeter>();
            const std::shared_ptr<TGPLineMeter> meter = FRunMeter;
            const auto runEnded = qScopeGuard([this] { FRunMeter.reset(); });
            AddLog(QStringLiteral("Downloading ..."), true, 9);
            FStop = false;
            const int n = FCsv.Count();
            QElapsedTimer watch;
            watch.start();
            // Kept over the passes: a photo made whole in one pass stays whole in the next.
            FCrcs.assign(size_t(n), false);
            FPhotoJudged.assign(size_t(n), false);
            FCrcDiffers.assign(size_t(n), false);
            FPhotoFailures.assign(size_t(n), TGPFailure());
            tasks.assign(size_t(n), nullptr);
            bool stopped = false;

            for (int pass = 1; pass <= ACompleteDownloadLoopTries; ++pass) {
                AddLog(QStringLiteral("Download Loop %1 (%2).").arg(pass).arg(ACompleteDownloadLoopTries),
                       false, 1);
                FNumPhotosDownLoaded = 0;
                FNumPhotosSkipped = 0;
                const quint64 stops = FStopSignals;
                try {
                    if (pass > 1) {
                        for (const auto& task : tasks)
                            if (task) TGPTransport::CancelTask(*task);
                        Pause(FTiming.DownloadCancelPause);
                    }
                    FTransport.ForgetEndedTasks();
                    for (int k = 0; k < n; ++k) {
                        tasks[size_t(k)] = DownTaskCreate(
                            k, path, FCsv.GetValueStr(k, QStringLiteral("photo_id")), FUrlApi, FToken,
                            QStringLiteral("/v4"), FTimeOut, FSimulate, FPhotoCRCCheck);
                        FTransport.StartTask(tasks[size_t(k)]);
                    }
                } catch (...) {
                    AddLogCurrentException(1, QStringLiteral("TGP1"));
                    FDownloadFailure = TGPFailure::Of(std::current_exception(), true).Text();
                }

                int reported = 0;
                const auto report = [&] {
                    const int done = FNumPhotosDownLoaded;
                    if (done != reported) {
                        const int skipped = FNumPhotosSkipped;
                        AddLogProgress(done, n, done - skipped, n - skipped,
                                       watch.elapsed() - kSkippedPhotoMs * skipped,
                                       QStringLiteral("Downloading"), true, 9);
                        reported = done;
                    }
                    Progress(100.0 * done / n);
                };
                const bool complete = WaitForTransferTasks(tasks, report);
                // The last photos can end between two polls: their count is shown too.
                report();
                if (!complete) {
                    AddLog(QStringLiteral("DTasksLoop: ") +
                               ExceptionLine(std::make_exception_ptr(
                                   EGPTaskCancelled(QStringLiteral("Operation cancelled")))),
                           false, 1);
                    FStop = false;
                } else {
                    for (int turn = 1; turn <= FTiming.DownloadGraceTurns && FNumPhotosDownLoaded < n;
                         ++turn) {
                        Pause(FTiming.TaskGraceTurn);
                        if (turn % 8 == 0)
                            AddLog(QStringLiteral("NPD: ") + QString::number(FNumPhotosDownLoaded), false, 1);
                        report();
                    }
                }

                stopped = stopped || FStopSignals != stops;
                // Another pass over a line too slow as a whole would only end the same way.
                if (FNumPhotosDownLoaded >= n || stopped || meter->TooSlow()) break;
                if (pass < ACompleteDownloadLoopTries) {
                    AddLog(QStringLiteral("%1 / %2 Photos (%3 skipped): Incomplete, retry # %4 ")
                                   .arg(int(FNumPhotosDownLoaded))
                                   .arg(n)
                                   .arg(int(FNumPhotosSkipped))
                                   .arg(pass) +
                               QStringLiteral(" (") + ElapsedText(watch.elapsed()) + QStringLiteral(") "),
                           true, 9);
                    Pause(FTiming.DownloadPassPause);
                }
            }

            FStop = false;
            FDownloadStopped = stopped;
            // A stopped download is incomplete even when every photo happened to be done.
            result = !stopped && NumPhotosWhole() == n;
            // Only a checksum that was compared and differed is a CRC error; every photo that is
            // not whole says why.
            int crcErrors = 0;
            std::vector<TGPFailure> failures;
            for (int k = 0; k < n; ++k) {
                if (FCrcDiffers[size_t(k)]) {
                    ++crcErrors;
                    AddLog(QStringLiteral("CRC false: ") + QString::number(k), false, 1);
                }
                if (FCrcs[size_t(k)] || FPhotoFailures[size_t(k)].IsNone()) continue;
                failures.push_back(FPhotoFailures[size_t(k)]);
                AddLog(QStringLiteral("Photo %1 failed: %2").arg(k).arg(FPhotoFailures[size_t(k)].Text(1)),
                       false, 1);
            }
            // A line too slow as a whole ended the run, whatever else failed before.
            QString failure = LineVerdict(*meter);
            if (failure.isEmpty()) failure = TGPFailure::MostFrequent(failures);
            if (!failure.isEmpty()) FDownloadFailure = failure;
            AddLog(QStringLiteral("%1 / %2 Photos (%3 skipped) (%4, CRC Errors: %5)")
                       .arg(int(FNumPhotosDownLoaded))
                       .arg(n)
                       .arg(int(FNumPhotosSkipped))
                       .arg(ElapsedText(watch.elapsed()))
                       .arg(crcErrors),
                   false, 1);
            Progress(100.0 * FNumPhotosDownLoaded / n);
        }
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("TGP2"));
        FDownloadFailure = TGPFailure::Of(std::current_exception(), true).Text();
        FStop = false;
        result = false;
    }
    // Only a progress handler that raises leaves tasks behind: none of them starts any more, and
    // the requests of those that run are aborted.
    for (const auto& task : tasks)
        if (task) TGPTransport::CancelTask(*task);
    FOperationInProgress = false;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Every photo, one after another

bool TGPApi::GetPhotos(const QString& APath)
{
    if (FOperationInProgress) return false;
    FOperationInProgress = true;
    FStop = false;
    FNumPhotosDownLoaded = 0;
    FNumPhotosSkipped = 0;
    bool result = false;
    try {
        QString path = APath;
        if (PrepareDownload(path, 1)) {
            const int n = FCsv.Count();
            QElapsedTimer watch;
            watch.start();
            for (int k = 0; k < n; ++k) {
                if (FStop) {
                    FStop = false;
                    break;
                }
                try {
                    const TDownloadOutcome outcome = DownloadPhotoNow(
                        DownloadParams(k, path, FCsv.GetValueStr(k, QStringLiteral("photo_id")), FUrlApi,
                                       FToken, QStringLiteral("/v4"), FTimeOut, FSimulate, FPhotoCRCCheck));
                    const int done = FNumPhotosDownLoaded;
                    const int skipped = FNumPhotosSkipped;
                    AddLogProgress(done, n, done - skipped, n - skipped, watch.elapsed(),
                                   outcome == TDownloadOutcome::Skipped ? QStringLiteral("Skipping")
                                                                        : QStringLiteral("Downloading"),
                                   true, 9);
                } catch (...) {
                    AddLogCurrentException(1, QStringLiteral("GPH2"));
                }
                Progress((k * 100.0 + 100.0) / n);
            }
            AddLog(QStringLiteral("%1 / %2 Photos ").arg(int(FNumPhotosDownLoaded)).arg(n) +
                       QStringLiteral(" (") + ElapsedText(watch.elapsed()) + QStringLiteral(")."),
                   true, 9);
            result = FNumPhotosDownLoaded == n;
        }
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("GPH2"));
        result = false;
    }
    FOperationInProgress = false;
    return result;
}
