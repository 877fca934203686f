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
#include <QStringDecoder>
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

// The reply's text: UTF-8 unless a byte-order mark names another encoding. Bytes that are no
// UTF-8 make the reply unreadable rather than silently altered.
QString DecodeCsvReply(const QByteArray& AContent)
{
    TTextEncoding encoding = TTextEncoding::UTF8;
    const int bom = DetectBom(AContent, &encoding);
    if (bom > 0 && encoding != TTextEncoding::UTF8) return DecodeText(AContent);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(AContent.mid(bom));
    if (decoder.hasError()) throw EConvertError(QStringLiteral("The CSV reply is no UTF-8 text"));
    return text;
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
        if (!AForce) Progress(100);
        return false;
    }
    if (!AForce) FOperationInProgress = true;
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
                    if (!FRequestCompleted) FTransport.CancelTasks(false);
                    result = FRequestCompleted && !FRequestCompletedWithError;
                    if (FRequestCompleted && FRequestCompletedWithError && FStopSignals == stops)
                        Pause(FTiming.CsvErrorPause * attempt);
                } else {
                    result = GetCsv_EXEC();
                }
                if (!result) AddLog(QStringLiteral("GetCSV loop (%1) (-).").arg(attempt), false, 1);
            } catch (...) {
                AddLogCurrentException(1, QStringLiteral("GCSV"));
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
        if (!AForce) Progress(100);
    } catch (...) {
        // Only a progress handler that raises gets here.
        AddLogCurrentException(1, QStringLiteral("GCSV"));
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
        LoadCsvReply(response.Content);
        return true;
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("GEM"));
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
            std::optional<TGPResponse> response;
            try {
                QNetworkAccessManager manager;
                response = TGPTransport::Execute(manager, request, &task->Cancelled, cancelPoll);
            } catch (...) {
                api->TaskLogException(task.get(), std::current_exception(), 1, QStringLiteral("GEA1"),
                                      cancelPoll);
            }
            api->TaskLog(task.get(), QStringLiteral("CSV Async STOP."), false, 1, tag, cancelPoll);
            // The completion holds on to its task, so no later task can be taken for it.
            if (!task->Cancelled)
                api->FTransport.PostToOwner(
                    [api, task, response] { api->GetCsv_EXEC_ASYNC_Finished(task.get(), response); });
        });
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("GEA2"));
    }
}

void TGPApi::GetCsv_EXEC_ASYNC_Finished(const TGPTask* ATask, const std::optional<TGPResponse>& AResponse)
{
    // A late completion of an abandoned attempt is not the completion of the current one.
    if (FTaskInitialize.get() != ATask || ATask->Cancelled) return;
    AddLog(QStringLiteral("CSV Async finished."), false, 1, QStringLiteral("CAF"));
    bool withError = true;
    if (AResponse && AResponse->Status == 200) {
        try {
            LoadCsvReply(AResponse->Content);
            withError = false;
        } catch (...) {
            // A reply that cannot be loaded is a failed attempt: the next one may get a good one.
            AddLogCurrentException(1, QStringLiteral("CAF"));
        }
    }
    FRequestCompletedWithError = withError;
    FRequestCompleted = true;
}

void TGPApi::LoadCsvReply(const QByteArray& AContent)
{
    const QString text = DecodeCsvReply(AContent);
    if (FSaveRawCSV) SaveRawCsv(text);
    FCsv.LoadFromString(text);
    if (FCsv.HeaderSL()->Count() == 0) throw EReadError(QStringLiteral("The CSV reply holds no header line"));
    FCsv.DequoteHeader(FCsv.QuoteChar());
    FCsv.SetHeader(NormalizeCsvHeader(FCsv.Header().toLower(), FCsv.Delimiter(), FCsv.QuoteChar()));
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
