// The participant CSV of the current job: the service prepares the export on request, which can
// take minutes, so the request runs as a background task while the user-interface thread polls.
#include "GP_API.h"

#include "Sys.AtomicFile.h"
#include "Sys.DateTimeFormat.h"
#include "Sys.Encoding.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStringList.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace {

constexpr int kCsvAttempts = 5;

// German and older column names of the service's export and the names the system uses.
const std::pair<const char*, const char*> kCsvHeaderAliases[] = {
    {"photo id", "photo_id"},
    {"Foto ID", "photo_id"},
    {"foto", "photo"},
    {"art", "type"},
    {"album", "album"},
    {"vorname", "firstname"},
    {"nachname", "lastname"},
    {"geschlecht", "gender"},
    {"geburtsdatum", "birthdate"},
    {"einrichtung", "institution"},
    {"bezeichner", "identifier"},
    {"gruppe", "group"},
    {"lehrer", "teacher"},
    {"g\xc3\xbcltig bis", "expires"},
    {"stra\xc3\x9f"
     "e",
     "street"},
    {"plz", "zip"},
    {"ort", "city"},
    {"staat", "state"},
    {"zugangscode", "access code"},
    {"barcode", "barcode"},
};

// The export's columns (after the alias table): a header that names none of them is not the
// export, whatever else the reply is.
const char* const kExportColumns[] = {
    "photo",  "photo_id",  "type",        "indexphoto", "album",       "firstname", "lastname",
    "gender", "birthdate", "institution", "identifier", "group",       "teacher",   "expires",
    "street", "zip",       "city",        "state",      "access code", "barcode",
};

// The charset a Content-Type names, in lower case without quotes; empty when it names none.
QString CharsetOf(const QByteArray& AContentType)
{
    for (const QByteArray& part : AContentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (!item.toLower().startsWith("charset=")) continue;
        QByteArray value = item.mid(8).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return QString::fromLatin1(value).trimmed().toLower();
    }
    return QString();
}

QString StrictUtf8(const QByteArray& ABytes)
{
    QString text;
    if (!DecodeUtf8Strict(ABytes, text))
        throw EConvertError(QStringLiteral("The CSV reply is no UTF-8 text"));
    return text;
}

// The reply's text: a byte-order mark decides, else the charset the reply names, UTF-8 when it
// names none. Bytes that are no UTF-8 make the reply unreadable rather than silently altered.
QString DecodeCsvReply(const QByteArray& AContent, const QByteArray& AContentType)
{
    TTextEncoding encoding = TTextEncoding::UTF8;
    const int bom = DetectBom(AContent, &encoding);
    if (bom > 0)
        return encoding == TTextEncoding::UTF8 ? StrictUtf8(AContent.mid(bom)) : DecodeText(AContent);
    const QString charset = CharsetOf(AContentType);
    // ASCII is a part of UTF-8.
    if (charset.isEmpty() || charset == QLatin1String("utf-8") || charset == QLatin1String("utf8") ||
        charset == QLatin1String("us-ascii") || charset == QLatin1String("ascii"))
        return StrictUtf8(AContent);
    if (charset == QLatin1String("iso-8859-1") || charset == QLatin1String("iso_8859-1") ||
        charset == QLatin1String("latin1") || charset == QLatin1String("latin-1"))
        return QString::fromLatin1(AContent);
    if (charset == QLatin1String("windows-1252") || charset == QLatin1String("cp1252"))
        return AnsiToString(AContent);
    throw EConvertError(
        QStringLiteral("The CSV reply is in the charset \"%1\", which the program cannot read").arg(charset));
}

// Field names without their quotes, in lower case and in the system's vocabulary.
void NormalizeHeaderOf(TCsvList& ACsv)
{
    ACsv.DequoteHeader(ACsv.QuoteChar());
    ACsv.SetHeader(TGPApi::NormalizeCsvHeader(ACsv.Header().toLower(), ACsv.Delimiter(), ACsv.QuoteChar()));
}

// Refuses a reply that is not the export: binary data, or a header without any of its columns.
// A header without rows is an export of an empty job.
void CheckIsExport(const QString& AText, QChar ADelimiter)
{
    if (AText.contains(QChar(0)))
        throw EReadError(QStringLiteral("The reply is no CSV export: it holds binary data"));
    TCsvList header;
    header.SetDelimiter(ADelimiter);
    header.LoadFromString(AText.left(AText.indexOf(QRegularExpression(QStringLiteral("[\r\n]")))));
    if (header.HeaderSL()->Count() == 0)
        throw EReadError(QStringLiteral("The CSV reply holds no header line"));
    NormalizeHeaderOf(header);
    for (const char* column : kExportColumns)
        if (header.IndexOfField(QLatin1String(column)) >= 0) return;
    throw EReadError(
        QStringLiteral("The reply is no CSV export: its header names none of the export's columns"));
}

} // namespace

QString TGPApi::NormalizeCsvHeader(const QString& AHeader, QChar ADelimiter, QChar AQuoteChar)
{
    // Whole column names only: a name that merely contains an alias ("Sport", "Startnummer")
    // stays as it is, so that placeholders made from it keep working.
    TnStringList names;
    names.SetDelimiter(ADelimiter);
    names.SetQuoteChar(AQuoteChar);
    names.SetDelimitedText(AHeader);
    for (int i = 0; i < names.Count(); ++i) {
        QString name = names[i];
        for (const auto& alias : kCsvHeaderAliases)
            if (name.compare(QString::fromUtf8(alias.first), Qt::CaseInsensitive) == 0)
                name = QString::fromUtf8(alias.second);
        if (name != names[i]) names.SetStrings(i, name);
    }
    return names.DelimitedText();
}

TGPRequest TGPApi::CsvRequest()
{
    TGPRequest request = NewRequest(
        "POST", FUrlApi, QStringLiteral("/v4/jobs/%1/export-metadata").arg(FCurrentJobID), 2 * FTimeOut);
    request.MaxReplyBytes = FReplyLimits.CsvExport;
    Simulated(request, SimulatedTransferPause(), 200, XCSV2);
    FCsv.SetDelimiter(QLatin1Char(','));
    return request;
}

bool TGPApi::GetCsv(bool AForce)
{
    if (FOperationInProgress && !AForce) {
        Progress(100);
        return false;
    }
    if (FCurrentJobID <= 0) {
        AddLog(QStringLiteral("Error: No Job selected."), true, 9);
        FLastFailure = QStringLiteral("No job of the photo service is selected.");
        if (!AForce) Progress(100);
        return false;
    }
    if (!AForce) FOperationInProgress = true;
    FLastFailure.clear();
    bool result = false;
    int attempt = 0;
    try {
        AddLog(QStringLiteral("Loading Data ..."), true, 9);
        while (attempt < kCsvAttempts && !result) {
            try {
                ++attempt;
                // Only a stop signalled during this attempt cuts its wait short; one signalled
                // while nothing ran ends the fetch after the attempt, as every stop does.
                const quint64 stops = FStopSignals;
                if (!AForce) Progress(10.0 * attempt);
                Pause(FTiming.CsvAttemptPause);
                if (FGetCSVAsync) {
                    FRequestCompleted = false;
                    FRequestCompletedWithError = false;
                    QElapsedTimer watch;
                    watch.start();
                    GetCsv_EXEC_ASYNC(attempt);
                    int polls = 0;
                    while (watch.elapsed() < FTiming.CsvWaitLimit && !FRequestCompleted &&
                           FStopSignals == stops) {
                        ++polls;
                        Progress(10.0 * attempt + polls / 10.0);
                        AddLog(QStringLiteral("AsyncWait: cnt=%1 ms=%2").arg(polls).arg(watch.elapsed()),
                               false, 1, QStringLiteral("GCSV"));
                        Pause(FTiming.CsvPoll);
                    }
                    // An abandoned request must not complete a later attempt.
                    if (!FRequestCompleted) {
                        FTransport.CancelTasks(false);
                        FLastFailure = FStopSignals != stops
                                           ? QStringLiteral("The fetch was stopped.")
                                           : TGPFailure{TGPFailureKind::TimeOut, QString()}.Text();
                    }
                    result = FRequestCompleted && !FRequestCompletedWithError;
                    if (FRequestCompleted && FRequestCompletedWithError && FStopSignals == stops)
                        Pause(FTiming.CsvErrorPause * attempt);
                } else {
                    result = GetCsv_EXEC();
                }
                if (!result) AddLog(QStringLiteral("GetCSV loop (%1) (-).").arg(attempt), false, 1);
            } catch (...) {
                AddLogCurrentException(1, QStringLiteral("GCSV"));
                CsvAttemptFailed(std::current_exception());
                continue;
            }
            if (FStop) {
                FStop = false;
                if (!AForce) {
                    FOperationInProgress = false;
                    Progress(100);
                }
                return result;
            }
        }
        AddLog(QStringLiteral("GetCSV finished (%1) %2")
                   .arg(attempt)
                   .arg(result ? QStringLiteral("(+).") : QStringLiteral("(-).")),
               false, 1);
        if (result) FLastFailure.clear();
        if (!AForce) Progress(100);
    } catch (...) {
        // Only a progress handler that raises gets here.
        AddLogCurrentException(1, QStringLiteral("GCSV"));
        CsvAttemptFailed(std::current_exception());
        result = false;
    }
    if (!AForce) FOperationInProgress = false;
    return result;
}

bool TGPApi::GetCsv_EXEC()
{
    QElapsedTimer watch;
    watch.start();
    try {
        const TGPRequest request = CsvRequest();
        watch.restart();
        const TGPResponse response = Execute(request);
        if (response.Status != 200) RaiseStatusError(response);
        LoadCsvReply(response);
        return true;
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("GEM"));
        CsvAttemptFailed(std::current_exception());
        AddLog(QStringLiteral("CSV Exception after %1 ms.").arg(watch.elapsed()), false, 1,
               QStringLiteral("GEM"));
        return false;
    }
}

void TGPApi::GetCsv_EXEC_ASYNC(int AAttempt)
{
    try {
        const TGPRequest request = CsvRequest();
        FTransport.CancelTasks(false);
        auto task = std::make_shared<TGPTask>();
        FTaskInitialize = task;

        // The task reaches the client only through work handed to the user-interface thread;
        // the client's destructor waits until the task has let go.
        TGPApi* api = this;
        const int cancelPoll = FTiming.CancelPoll;
        FTransport.StartBackground(task, [api, task, request, AAttempt, cancelPoll] {
            const QString tag = QStringLiteral("GEA");
            api->TaskLog(task.get(), QStringLiteral("CSV Async START (%1).").arg(AAttempt), false, 1, tag,
                         cancelPoll);
            TGPCsvReply reply;
            reply.Token = request.Token;
            try {
                QNetworkAccessManager manager;
                reply.Response = TGPTransport::Execute(manager, request, task.get(), cancelPoll);
            } catch (...) {
                reply.Error = std::current_exception();
                api->TaskLogException(task.get(), reply.Error, 1, QStringLiteral("GEA1"), cancelPoll);
            }
            api->TaskLog(task.get(), QStringLiteral("CSV Async STOP."), false, 1, tag, cancelPoll);
            // The completion holds on to its task, so no later task can be taken for it.
            if (!task->Cancelled)
                api->FTransport.PostToOwner(
                    [api, task, reply] { api->GetCsv_EXEC_ASYNC_Finished(task.get(), reply); });
        });
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("GEA2"));
        CsvAttemptFailed(std::current_exception());
    }
}

void TGPApi::GetCsv_EXEC_ASYNC_Finished(const TGPTask* ATask, const TGPCsvReply& AReply)
{
    // A late completion of an abandoned attempt is not the completion of the current one.
    if (FTaskInitialize.get() != ATask || ATask->Cancelled) return;
    AddLog(QStringLiteral("CSV Async finished."), false, 1, QStringLiteral("CAF"));
    bool withError = true;
    if (AReply.Response && AReply.Response->Status == 401) TokenRefused(AReply.Token);
    try {
        if (AReply.Error) std::rethrow_exception(AReply.Error);
        if (!AReply.Response) throw EGPNetworkError(QStringLiteral("No reply came"));
        if (AReply.Response->Status != 200) RaiseStatusError(*AReply.Response);
        try {
            LoadCsvReply(*AReply.Response);
            withError = false;
        } catch (...) {
            // A reply that cannot be loaded is a failed attempt: the next one may get a good one.
            AddLogCurrentException(1, QStringLiteral("CAF"));
            throw;
        }
    } catch (...) {
        CsvAttemptFailed(std::current_exception());
    }
    FRequestCompletedWithError = withError;
    FRequestCompleted = true;
}

void TGPApi::CsvAttemptFailed(const std::exception_ptr& AError)
{
    FLastFailure = TGPFailure::Of(AError, true).Text();
}

void TGPApi::LoadCsvReply(const TGPResponse& AResponse)
{
    const QString decoded = DecodeCsvReply(AResponse.Content, AResponse.ContentType);
    if (FSaveRawCSV) SaveRawCsv(decoded);
    CheckIsExport(decoded, FCsv.Delimiter());
    // The table keeps an address's line breaks inside its quotes in one row.
    FCsv.LoadFromString(decoded);
    NormalizeHeaderOf(FCsv);
    AddLog(QStringLiteral("Data loaded (%1 entries).").arg(FCsv.Count()), true, 9);

    int excluded = 0;
    if (!FCSVExcludeSuffix1.isEmpty()) excluded += ExcludeCsvSuffix(FCSVExcludeSuffix1);
    if (!FCSVExcludeSuffix2.isEmpty()) excluded += ExcludeCsvSuffix(FCSVExcludeSuffix2);
    if (excluded > 0)
        AddLog(QStringLiteral("CSV: New Count %1 - %2 files excluded (\"%3\" / \"%4\").")
                   .arg(QString::number(FCsv.Count()), QString::number(excluded), FCSVExcludeSuffix1,
                        FCSVExcludeSuffix2),
               false, 9);
}

int TGPApi::ExcludeCsvSuffix(const QString& ASuffix)
{
    int excluded = 0;
    for (int row = FCsv.Count() - 1; row >= 0; --row) {
        const QString name =
            nPath::ExtractFileNameWithoutExt(FCsv.GetValueStr(row, QStringLiteral("photo"))).toUpper();
        if (name.endsWith(ASuffix, Qt::CaseInsensitive)) {
            FCsv.Delete(row);
            ++excluded;
        }
    }
    return excluded;
}

void TGPApi::SaveRawCsv(const QString& AText) const
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString fileName = FSaveRawCSVFolder + QStringLiteral("CSV_RAW_") +
                             FormatDateTime(QStringLiteral("yyyymmdd"), now) + QStringLiteral("-") +
                             FormatDateTime(QStringLiteral("hhnnss"), now) + QStringLiteral(".csv");
    // The copy is a diagnostic aid: failing to write it does not fail the fetch.
    WriteFileAtomic(fileName, AText.toUtf8());
}
