#include "GP_API.h"

#include "GpStandIn.h"
#include "GpTestSupport.h"
#include "Sys.FormatSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace GpTest;

namespace {

// The lines as one text, for failure messages.
QString Joined(const QStringList& ALog)
{
    // Joining with newlines makes a failing expectation print one log entry per line, so the
    // streamed log stays readable in the test output.
    return ALog.join(QLatin1Char('\n'));
}

QByteArray CsvText(const QStringList& ALines)
{
    return ALines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings, logs and helpers (no service needed)

TEST(GP_API, DefaultsAfterConstruction)
{
    // A freshly built client, before any setter runs. The client id and secret are checked only by
    // length, so their values appear nowhere in the tests.
    TGPApi api;
    EXPECT_EQ(api.InternalVersion, QStringLiteral("LodixRest 1.37"));
    EXPECT_EQ(api.TimeOut(), 30000);
    EXPECT_EQ(api.MaxJobsLoaded(), 99999);
    EXPECT_EQ(api.MaxGalleriesLoaded(), 99999);
    EXPECT_EQ(api.Scope(), QStringLiteral("core.jobs.write,core.jobs.read"));
    EXPECT_EQ(api.ClientId().size(), 9);
    EXPECT_EQ(api.ClientSecret().size(), 32);
    EXPECT_TRUE(api.Token().isEmpty());
    EXPECT_EQ(api.CurrentJobID(), 0);
    EXPECT_EQ(api.CurrentGalleryId(), -1);
    EXPECT_EQ(api.Jobs().Count(), 0);
    EXPECT_TRUE(api.Jobs().Sorted());
    EXPECT_EQ(api.galleries().Count(), 0);
    EXPECT_TRUE(api.PhotoCRCCheck());
    EXPECT_FALSE(api.SaveAsPhotoID());
    EXPECT_TRUE(api.DownloadOverwrite());
    EXPECT_FALSE(api.UploadOverwrite());
    EXPECT_TRUE(api.GetCSVAsync());
    EXPECT_FALSE(api.SaveRawCSV());
    // The default raw-copy folder is "." plus the platform separator, so a raw copy lands in the
    // working folder rather than at the root.
    EXPECT_EQ(api.SaveRawCSVFolder(), QStringLiteral(".") + QDir::separator());
    EXPECT_FALSE(api.Simulate());
    EXPECT_TRUE(api.CSVExcludeSuffix1().isEmpty());
    EXPECT_TRUE(api.CSVExcludeSuffix2().isEmpty());
    EXPECT_EQ(api.Csv().Delimiter(), QLatin1Char(','));
    EXPECT_EQ(api.Csv().QuoteChar(), QLatin1Char('"'));
    // The timing defaults the CSV wait loop starts from; the CSV tests replace them through
    // SetTiming with FastTiming-based values.
    EXPECT_EQ(api.Timing().CsvWaitLimit, 360000);
    EXPECT_EQ(api.Timing().CsvPoll, 250);
    EXPECT_EQ(api.Timing().CsvAttemptPause, 100);
    EXPECT_EQ(api.Timing().CsvErrorPause, 250);
}

TEST(GP_API, SettersClampTrimAndNormalise)
{
    TGPApi api;
    // Each row feeds Value to all three setters and gives the expected TimeOut and load limits.
    // For example, -5 gives TimeOut 0 but a load limit of 1, and 20000000 gives 300000 and
    // 10000000. So TimeOut stays within 0..300000 and the two load limits within 1..10000000,
    // while both ends are kept.
    const struct
    {
        int Value, TimeOut, MaxLoaded;
    } numbers[] = {
        {400000, 300000, 400000},
        {300000, 300000, 300000},
        {299999, 299999, 299999},
        {-5, 0, 1},
        {0, 0, 1},
        {20000000, 300000, 10000000},
        {1234, 1234, 1234},
    };
    for (const auto& n : numbers) {
        api.SetTimeOut(n.Value);
        api.SetMaxJobsLoaded(n.Value);
        api.SetMaxGalleriesLoaded(n.Value);
        EXPECT_EQ(api.TimeOut(), n.TimeOut) << n.Value;
        EXPECT_EQ(api.MaxJobsLoaded(), n.MaxLoaded) << n.Value;
        EXPECT_EQ(api.MaxGalleriesLoaded(), n.MaxLoaded) << n.Value;
    }

    // The suffixes are trimmed and upper-cased: " _mm " is stored as "_MM". This is the form the
    // exclusion line in SuffixExclusion prints.
    api.SetCSVExcludeSuffix1(QStringLiteral(" _mm "));
    api.SetCSVExcludeSuffix2(QStringLiteral("_misc"));
    EXPECT_EQ(api.CSVExcludeSuffix1(), QStringLiteral("_MM"));
    EXPECT_EQ(api.CSVExcludeSuffix2(), QStringLiteral("_MISC"));
    api.SetCSVExcludeSuffix1(QString());
    EXPECT_TRUE(api.CSVExcludeSuffix1().isEmpty());

    const QString sep = QDir::separator();
    // Surrounding blanks are trimmed and one separator is appended. The next call, which already
    // ends in a separator, shows that it is not doubled.
    api.SetSaveRawCSVFolder(QStringLiteral("  raw folder  "));
    EXPECT_EQ(api.SaveRawCSVFolder(), QStringLiteral("raw folder") + sep);
    api.SetSaveRawCSVFolder(QStringLiteral("raw") + sep);
    EXPECT_EQ(api.SaveRawCSVFolder(), QStringLiteral("raw") + sep);
    // Empty is the current folder, never the root.
    api.SetSaveRawCSVFolder(QStringLiteral("  "));
    EXPECT_EQ(api.SaveRawCSVFolder(), QStringLiteral(".") + sep);

    // Both credentials are trimmed before they are stored, and the call reports success.
    EXPECT_TRUE(api.SetUserCredentials(QStringLiteral("  anna@example.org "), QStringLiteral(" secret pw ")));
    EXPECT_EQ(api.username(), QStringLiteral("anna@example.org"));
    EXPECT_EQ(api.password(), QStringLiteral("secret pw"));
}

TEST(GP_API, ShiftString)
{
    // The expected pair moves a to c, b to c and c to e, so the shift depends on the position.
    // Passing false undoes exactly what true did.
    EXPECT_EQ(TGPApi::ShiftString(QStringLiteral("abc"), true), QStringLiteral("cce"));
    EXPECT_EQ(TGPApi::ShiftString(QStringLiteral("cce"), false), QStringLiteral("abc"));
    EXPECT_EQ(TGPApi::ShiftString(QString(), false), QString());
    const QString text = QStringLiteral("Any Secret 123 \u00fc");
    // The round trip covers blanks, digits and a non-ASCII letter, and the next check shows that
    // the encoded form really differs.
    EXPECT_EQ(TGPApi::ShiftString(TGPApi::ShiftString(text, true), false), text);
    EXPECT_NE(TGPApi::ShiftString(text, true), text);
}

TEST(GP_API, LogLineFormats)
{
    TGPApi api;
    QStringList notified;
    // The handler also checks that the sender passed is the client itself, not some inner object.
    api.OnMessage = [&](TObject* ASender, const QString& AMsg) {
        EXPECT_EQ(ASender, &api);
        notified << AMsg;
    };
    // The constructor already logs the thread-pool line (see WorkerPoolSizing), so only lines
    // added after allBefore are compared.
    const int allBefore = api.LogAll().size();
    // The arguments are the message, whether to notify the handler, the level, and an optional
    // tag.
    api.AddLog(QStringLiteral("Downloading ..."), false, 1);
    api.AddLog(QStringLiteral("AsyncWait: cnt=2 ms=251"), false, 1, QStringLiteral(" GCSV "));
    api.AddLog(QStringLiteral("blank tag"), true, 9, QStringLiteral("   "));
    api.AddLog(QStringLiteral("level eight"), true, 8, QStringLiteral("X"));
    api.AddLog(QStringLiteral("user line"), false, 9, QStringLiteral("T1"));

    const QStringList all = api.LogAll().mid(allBefore);
    ASSERT_EQ(all.size(), 5);
    // Every full log line must begin with the stamp that GpTest::Stamp matches. Bodies then
    // compares only the text after it.
    for (const QString& line : all)
        EXPECT_TRUE(GpTest::Stamp().match(line).hasMatch()) << line.toStdString();
    // The tag is trimmed, so " GCSV " becomes "[GCSV]: ", and a tag of blanks adds no brackets at
    // all. Level 1 lines are logged just like level 8 or 9 lines.
    EXPECT_EQ(Bodies(all),
              (QStringList{QStringLiteral("Downloading ..."),
                           QStringLiteral("[GCSV]: AsyncWait: cnt=2 ms=251"), QStringLiteral("blank tag"),
                           QStringLiteral("[X]: level eight"), QStringLiteral("[T1]: user line")}));
    // The user log has levels 9 and above, without tags.
    EXPECT_EQ(Bodies(api.Log()), (QStringList{QStringLiteral("blank tag"), QStringLiteral("user line")}));
    // Notified entries reach the handler as the message alone.
    EXPECT_EQ(notified, (QStringList{QStringLiteral("blank tag"), QStringLiteral("level eight")}));

    // Without a handler a notified entry is only logged.
    api.OnMessage = nullptr;
    // With OnMessage null, a notifying call must still land in the user log without calling
    // anything.
    api.AddLog(QStringLiteral("nobody listens"), true, 9);
    EXPECT_TRUE(api.Log().last().endsWith(QStringLiteral(": nobody listens")));

    // ":" in the stamp is the program's time separator.
    TFormatSettings& settings = GlobalFormatSettings();
    // The global separator is saved and restored before the assertion, so a failing check cannot
    // leave the changed separator to later tests.
    const QChar separator = settings.TimeSeparator;
    settings.TimeSeparator = QLatin1Char('.');
    api.AddLog(QStringLiteral("dots"), false, 1);
    settings.TimeSeparator = separator;
    // Only the time part uses the separator; the date keeps its dashes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}: dots$"))
                    .match(api.LogAll().last())
                    .hasMatch())
        << api.LogAll().last().toStdString();
}

TEST(GP_API, ProgressLines)
{
    // Done and Total are printed, while DoneRun, TotalRun and Elapsed (in milliseconds) drive the
    // estimate. First row: 30000 ms over 20 files is 1500 ms each, times 80 left, which is 120000
    // ms, or 00:02:00. Third row: 100000/99 is about 1010 ms for the one file left, below the 2.16
    // s threshold.
    const struct
    {
        int Done, Total, DoneRun, TotalRun;
        qint64 Elapsed;
        const char* Expected;
    } cases[] = {
        {20, 100, 20, 100, 30000, "Downloading 20 of 100, Time left: 00:02:00."},
        // Five or fewer done in the run: no estimate.
        {5, 100, 5, 100, 30000, "Downloading 5 of 100."},
        // Less than 2.16 seconds left: no estimate.
        {99, 100, 99, 100, 100000, "Downloading 99 of 100."},
        // 0 done and 0 total compute with 1.
        {0, 0, 0, 0, 5000, "Downloading 0 of 0."},
        // Skipped files are left out of the run: 10 of 40 done in 10 s leave 30 s.
        {30, 60, 10, 40, 10000, "Downloading 30 of 60, Time left: 00:00:30."},
    };
    // One client for all rows; each row is read back from the last user-log line, since every row
    // logs at level 9.
    TGPApi api;
    for (const auto& c : cases) {
        api.AddLogProgress(c.Done, c.Total, c.DoneRun, c.TotalRun, c.Elapsed, QStringLiteral("Downloading"),
                           true, 9);
        EXPECT_EQ(Bodies({api.Log().last()}).first(), QString::fromUtf8(c.Expected));
    }
    // Not notified, at level 1 and with a tag, the line reaches only LogAll. With one file done
    // there is no estimate.
    api.AddLogProgress(1, 2, 1, 2, 10, QStringLiteral("Skipping"), false, 1, QStringLiteral("UP01"));
    EXPECT_EQ(Bodies({api.LogAll().last()}).first(), QStringLiteral("[UP01]: Skipping 1 of 2."));
}

TEST(GP_API, ExceptionLines)
{
    TGPApi api;
    // An exception line reads "[tag]: ClassName: message".
    api.AddLogException(EConvertError(QStringLiteral("'x1' is not a valid integer")), 1,
                        QStringLiteral("GTJ"));
    EXPECT_EQ(Bodies({api.LogAll().last()}).first(),
              QStringLiteral("[GTJ]: EConvertError: 'x1' is not a valid integer"));
    // An empty tag adds no brackets, level 9 puts the line in the user log, and a standard
    // exception shows its qualified class name.
    api.AddLogException(std::runtime_error("plain"), 9, QString());
    EXPECT_EQ(Bodies({api.Log().last()}).first(), QStringLiteral("std::runtime_error: plain"));

    // A wrapped exception names the innermost one as base and, when different, the direct one.
    try {
        // Builds a three-level chain: EReadError is nested in EListError, which is nested in
        // EGPStatusError.
        try {
            try {
                throw EReadError(QStringLiteral("base"));
            } catch (...) {
                std::throw_with_nested(EListError(QStringLiteral("inner")));
            }
        } catch (...) {
            std::throw_with_nested(EGPStatusError(QStringLiteral("500 Internal Server Error")));
        }
    } catch (const std::exception& e) {
        api.AddLogException(e, 1, QStringLiteral("SGL"));
    }
    // The outer exception comes first. Then, each after two spaces, comes "B:" with the innermost
    // one and "I:" with the one directly nested.
    EXPECT_EQ(
        Bodies({api.LogAll().last()}).first(),
        QStringLiteral(
            "[SGL]: EGPStatusError: 500 Internal Server Error  B: EReadError: base  I: EListError: inner"));
    // A two-level chain: the directly nested exception is also the innermost, so only the "B:"
    // part appears.
    try {
        try {
            throw EReadError(QStringLiteral("base"));
        } catch (...) {
            std::throw_with_nested(EListError(QStringLiteral("outer")));
        }
    } catch (const std::exception& e) {
        api.AddLogException(e, 1, QStringLiteral("X"));
    }
    EXPECT_EQ(Bodies({api.LogAll().last()}).first(),
              QStringLiteral("[X]: EListError: outer  B: EReadError: base"));
}

TEST(GP_API, WorkerPoolSizing)
{
    TGPApi api;
    // The default pool the sizing rule starts from: one worker per processor, at most 25 times that.
    const int processors = qMax(1, QThread::idealThreadCount());
    // Worked example with 4 processors: min 4, and max qMin(8, 25*4/2 = 50), which is 8, so
    // ThreadInfo reads "4 8 - 4 100". With 16 processors, min would be 16 but the logged minimum
    // is qMin(16, 8), which is 8.
    const int wantedMin = qMax(2, processors);
    const int wantedMax = qMin(8, 25 * processors / 2);
    EXPECT_EQ(
        api.ThreadInfo,
        QStringLiteral("%1 %2 - %3 %4").arg(wantedMin).arg(wantedMax).arg(processors).arg(25 * processors));
    EXPECT_GE(wantedMax, 2);
    EXPECT_LE(wantedMax, 8);
    // The pool line is the first entry the constructor writes to LogAll.
    EXPECT_EQ(Bodies(api.LogAll()).first(),
              QStringLiteral("Min/Max Threads: %1 %2").arg(qMin(wantedMin, wantedMax)).arg(wantedMax));
}

TEST(GP_API, StopIsLoggedAndNotified)
{
    TGPApi api;
    QString notified;
    api.OnMessage = [&](TObject*, const QString& AMsg) { notified = AMsg; };
    // Stop both notifies the handler and writes the message to the user log.
    api.Stop();
    EXPECT_EQ(notified, QStringLiteral("Stop signalled."));
    EXPECT_EQ(Bodies({api.Log().last()}).first(), QStringLiteral("Stop signalled."));
}

TEST(GP_API, NormalizeCsvHeader)
{
    const struct
    {
        const char* Header;
        const char* Expected;
    } cases[] = {
        {"foto,foto id,art,album,vorname,nachname", "photo,photo_id,type,album,firstname,lastname"},
        {"photo,photo "
         "id,type,indexphoto,album,firstname,lastname,gender,birthdate,institution,identifier,group,"
         "teacher,expires,street,zip,city,state,access code,barcode,",
         "photo,photo_id,type,indexphoto,album,firstname,lastname,gender,birthdate,institution,identifier,"
         "group,"
         "teacher,expires,street,zip,city,state,access code,barcode,"},
        {"geschlecht,geburtsdatum,einrichtung,bezeichner,gruppe,lehrer,g\xc3\xbcltig bis,stra\xc3\x9f"
         "e,plz,ort,staat,zugangscode,barcode",
         "gender,birthdate,institution,identifier,group,teacher,expires,street,zip,city,state,access "
         "code,barcode"},
        // Whole names only: names that merely contain an alias stay.
        {"sport,startnummer,fotograf,ortsteil,partner", "sport,startnummer,fotograf,ortsteil,partner"},
        {"Foto ID,FOTO,Ort", "photo_id,photo,city"},
        {"\"a,b\",foto", "\"a,b\",photo"},
        {"", ""},
    };
    // German header names map to the export's English ones without regard to case ("Foto ID" gives
    // photo_id). Quoted fields keep their inner commas, a trailing empty column survives, and an
    // empty header stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(TGPApi::NormalizeCsvHeader(QString::fromUtf8(c.Header)), QString::fromUtf8(c.Expected))
            << c.Header;
}

TEST(GP_API, SortJsonArrayDescendingByMemberText)
{
    // Two entries lack a usable "created" text: one has no member and one has a JSON null.
    QJsonArray jobs{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("January")},
                    {QStringLiteral("created"), QStringLiteral("2022-01-01T10:00:00")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("none")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("March")},
                    {QStringLiteral("created"), QStringLiteral("2022-03-01T09:00:00")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("null")},
                    {QStringLiteral("created"), QJsonValue()}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("December")},
                    {QStringLiteral("created"), QStringLiteral("2021-12-24T08:00:00")}},
        // Character codes, case-sensitive: "b" sorts above "B".
        QJsonObject{{QStringLiteral("name"), QStringLiteral("lower")},
                    {QStringLiteral("created"), QStringLiteral("b")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("upper")},
                    {QStringLiteral("created"), QStringLiteral("B")}},
    };
    // Sorts the array in place, descending by the text of the named member.
    TGPApi::SortJsonArray(jobs, QStringLiteral("created"));
    QStringList names;
    for (const QJsonValue& job : std::as_const(jobs))
        names << job.toObject().value(QStringLiteral("name")).toString();
    // The two entries without a text sort behind the rest in no fixed order, so only their
    // presence in the tail is checked.
    ASSERT_EQ(names.size(), 7);
    // Comparison is by character code: 'b' (98) beats 'B' (66), which beats any leading digit '2'
    // (50). The ISO timestamps then fall newest first, because their text order is their time
    // order.
    EXPECT_EQ(names.mid(0, 5),
              (QStringList{QStringLiteral("lower"), QStringLiteral("upper"), QStringLiteral("March"),
                           QStringLiteral("January"), QStringLiteral("December")}));
    EXPECT_TRUE(names.mid(5).contains(QStringLiteral("none")));
    EXPECT_TRUE(names.mid(5).contains(QStringLiteral("null")));
}

TEST(GP_API, EmptyListsRejectIndexes)
{
    TGPApi api;
    // An empty list throws EListError for any index, 0 and negatives alike. A lookup by an unknown
    // id returns an empty name rather than throwing.
    EXPECT_THROW(api.Jobs().IDs(0), EListError);
    EXPECT_THROW(api.galleries().Names(-1), EListError);
    EXPECT_EQ(api.galleries().GetNameById(1), QString());
}

// ---------------------------------------------------------------------------------------------
// Against the stand-in of the service

class GP_APIService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Start());
        Api = std::make_unique<TGPApi>();
        ConnectTo(*Api, Server);
    }

    void LogIn() { Api->SetToken(Server.IssueToken()); }

    qint64 AddJob(qint64 AId, const QString& AName, const QString& ACreated = QString())
    {
        GpStandInJob job;
        job.Id = AId;
        job.Name = AName;
        job.InternalName = AName.toUpper();
        job.Created = ACreated;
        return Server.AddJob(job);
    }

    // Shortcut for the full log without stamps.
    QStringList LogAll() const { return Bodies(Api->LogAll()); }

    GpStandIn Server;
    // Held by pointer so a test can destroy the client mid-test, as
    // ClientCanGoWhileAnAbandonedRequestRuns does.
    std::unique_ptr<TGPApi> Api;
};

TEST_F(GP_APIService, LoginSendsOrderedBodyAndTheTokenIsUsedAsBearer)
{
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    // The blanks around " demo " are trimmed, so the login body carries "demo".
    Api->SetUserCredentials(QStringLiteral(" demo "), QStringLiteral("demo"));
    ASSERT_TRUE(Api->GetToken()) << Joined(LogAll()).toStdString();
    ASSERT_EQ(Server.Tokens().size(), 1);
    const QString token = Server.Tokens().first();
    EXPECT_EQ(Api->Token(), token);

    const QList<GpStandInRequest> logins = Server.Requests(GpEndpoint::Login);
    ASSERT_EQ(logins.size(), 1);
    const GpStandInRequest& login = logins.first();
    EXPECT_EQ(login.Method, QByteArray("POST"));
    EXPECT_TRUE(login.ContentType.startsWith("application/json"));
    EXPECT_TRUE(login.Authorization.isEmpty());
    EXPECT_EQ(login.Header("User-Agent"), QByteArray("LodixRest 1.37"));
    // The key order is checked, not only the set of keys.
    EXPECT_EQ(login.JsonKeys, (QStringList{QStringLiteral("grant_type"), QStringLiteral("username"),
                                           QStringLiteral("password"), QStringLiteral("client_id"),
                                           QStringLiteral("client_secret"), QStringLiteral("scope")}));
    const QJsonObject body = login.Json.toObject();
    EXPECT_EQ(body.value(QStringLiteral("grant_type")).toString(), QStringLiteral("password"));
    EXPECT_EQ(body.value(QStringLiteral("username")).toString(), QStringLiteral("demo"));
    EXPECT_EQ(body.value(QStringLiteral("client_id")).toString(), Api->ClientId());
    EXPECT_EQ(body.value(QStringLiteral("client_secret")).toString(), Api->ClientSecret());
    EXPECT_EQ(body.value(QStringLiteral("scope")).toString(),
              QStringLiteral("core.jobs.write,core.jobs.read"));

    // Neither the token nor the password appears in full in any log line.
    ASSERT_EQ(notified.size(), 1);
    // The handler gets exactly one message, and it shows only the token's first four characters
    // and "...".
    EXPECT_EQ(notified.first(), QStringLiteral("Token received: ") + token.left(4) + QStringLiteral("..."));
    EXPECT_FALSE(Joined(Api->LogAll()).contains(token));

    // A later call must carry the received token as a Bearer authorization.
    ASSERT_TRUE(Api->GetJobs());
    EXPECT_EQ(Server.Requests(GpEndpoint::Jobs).last().Authorization, "Bearer " + token.toLatin1());
}

TEST_F(GP_APIService, LoginFailures)
{
    // Each failure empties the token, puts its line ("GTK") into both logs, so that the
    // communication log viewer shows it, and tells the panel why.
    const QString refused = QStringLiteral("Login failed: user name or password not accepted.");
    const QString unreadable = QStringLiteral("Login failed: The reply of the photo service could not be "
                                              "read: The login reply holds no access token.");
    const struct
    {
        const char* Name;
        std::function<void()> Fault;
        const char* Password;
        const char* Line; // the start of the GTK line
        QString Problem;
    } cases[] = {
        {"no access_token", [&] { Server.DropMember(GpEndpoint::Login, QStringLiteral("access_token")); },
         "demo", "[GTK]: EGPJsonError: The login reply holds no access token", unreadable},
        {"a login page",
         [&] { Server.SetRawReply(GpEndpoint::Login, 200, "<html>Sign in</html>", "text/html"); }, "demo",
         "[GTK]: EGPJsonError: The login reply is no JSON object",
         QStringLiteral(
             "Login failed: The reply of the photo service could not be read: The login reply is no "
             "JSON object.")},
        // The password never shows.
        {"wrong password", [] {}, "wrong-password", "[GTK]: EGPStatusError: 401 ", refused},
        {"forbidden", [&] { Server.FailRequests(GpEndpoint::Login, 403); }, "demo",
         "[GTK]: EGPStatusError: 403 ", refused},
        {"server error", [&] { Server.FailRequests(GpEndpoint::Login, 500); }, "demo",
         "[GTK]: EGPStatusError: 500 ",
         QStringLiteral("Login failed: The photo service answered 500 Internal Server Error.")},
    };
    // Each row clears earlier faults first, and sets the token to "earlier" so the test sees that
    // the failure empties it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.ClearFaults();
        c.Fault();
        Api->SetUserCredentials(QStringLiteral("demo"), QString::fromUtf8(c.Password));
        Api->SetToken(QStringLiteral("earlier"));
        // The user-log size before the call, so exactly one new user line can be asserted.
        const int user = Api->Log().size();
        EXPECT_FALSE(Api->GetToken());
        EXPECT_TRUE(Api->Token().isEmpty());
        EXPECT_TRUE(LogAll().last().startsWith(QString::fromUtf8(c.Line))) << LogAll().last().toStdString();
        EXPECT_EQ(Bodies(Api->Log().mid(user)).size(), 1);
        // mid(7) drops "[GTK]: ", which is seven characters, because user-log lines carry no tags.
        EXPECT_TRUE(Bodies(Api->Log().mid(user)).first().startsWith(QString::fromUtf8(c.Line).mid(7)))
            << Bodies(Api->Log().mid(user)).first().toStdString();
        EXPECT_EQ(Api->LoginProblem(), c.Problem);
        // Checked in every row, so the password text never reaches any log.
        EXPECT_FALSE(Joined(Api->LogAll()).contains(QStringLiteral("wrong-password")));
    }
    Server.ClearFaults();

    // A token that a header line cannot carry as it is.
    for (const QByteArray& reply :
         {QByteArray(R"({"access_token": "abc\r\nX-Injected: 1"})"), QByteArray(R"({"access_token": ""})"),
          QByteArray(R"({"access_token": 17})")}) {
        // A token with CR LF inside, an empty one and a number: each fails as a JSON error and
        // leaves no token.
        Server.SetRawReply(GpEndpoint::Login, 200, reply);
        EXPECT_FALSE(Api->GetToken()) << reply.constData();
        EXPECT_TRUE(Api->Token().isEmpty());
        EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[GTK]: EGPJsonError: "))) << reply.constData();
    }
    Server.ClearFaults();

    // A good login forgets the failure.
    Api->SetUserCredentials(QStringLiteral("demo"), QStringLiteral("demo"));
    // A successful login clears the LoginProblem set by the previous failure.
    EXPECT_TRUE(Api->GetToken());
    EXPECT_EQ(Api->LoginProblem(), QString());

    // No service at the address: a transport error, also "GTK".
    Server.Stop();
    EXPECT_FALSE(Api->GetToken());
    EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[GTK]: EGPNetworkError: ")))
        << LogAll().last().toStdString();
    EXPECT_EQ(Api->LoginProblem(),
              QStringLiteral("Login failed: The photo service cannot be reached: Connection "
                             "refused."));
}

TEST_F(GP_APIService, AddressesComeFromTheEnvironment)
{
    Server.ExportEnv();
    {
        TGPApi api;
        EXPECT_EQ(api.UrlAuth(), Server.UrlAuth());
        EXPECT_EQ(api.UrlApi(), Server.UrlApi());
        EXPECT_EQ(api.UrlUpload(), Server.UrlUpload());
        api.SetUserCredentials(QStringLiteral("demo"), QStringLiteral("demo"));
        EXPECT_TRUE(api.GetToken());
    }
    // Clearing the three variables keeps later tests off these addresses; a client built then
    // falls back to its https defaults.
    for (const char* name : {"VEMITRA_GP_URL_AUTH", "VEMITRA_GP_URL_API", "VEMITRA_GP_URL_UPLOAD"})
        qunsetenv(name);
    TGPApi api;
    EXPECT_NE(api.UrlAuth(), Server.UrlAuth());
    EXPECT_TRUE(api.UrlApi().startsWith(QStringLiteral("https://")));
}

TEST_F(GP_APIService, JobsAreSortedNewestFirst)
{
    LogIn();
    // Jobs are added out of date order, and one has no date.
    const qint64 january = AddJob(0, QStringLiteral("January"), QStringLiteral("2022-01-01T10:00:00"));
    const qint64 none = AddJob(0, QStringLiteral("No date"));
    const qint64 march = AddJob(0, QStringLiteral("March"), QStringLiteral("2022-03-01T09:00:00"));
    const qint64 december = AddJob(0, QStringLiteral("December"), QStringLiteral("2021-12-24T08:00:00"));
    ASSERT_TRUE(Api->GetJobs());
    ASSERT_EQ(Api->Jobs().Count(), 4);
    // Newest first, and the job without a date sorts last.
    EXPECT_EQ(Api->Jobs().Names(0), QStringLiteral("March"));
    EXPECT_EQ(Api->Jobs().Names(1), QStringLiteral("January"));
    EXPECT_EQ(Api->Jobs().Names(2), QStringLiteral("December"));
    EXPECT_EQ(Api->Jobs().Names(3), QStringLiteral("No date"));
    // Identifiers arrive as strings.
    EXPECT_EQ(Api->Jobs().IDs(0), march);
    EXPECT_EQ(Api->Jobs().IDs(1), january);
    EXPECT_EQ(Api->Jobs().IDs(2), december);
    EXPECT_EQ(Api->Jobs().IDs(3), none);
    EXPECT_EQ(Api->Jobs().InternalNames(0), QStringLiteral("MARCH"));
    EXPECT_THROW(Api->Jobs().IDs(4), EListError);
    EXPECT_FALSE(Api->Jobs().Jsonstring().isEmpty());
    // mid(21) drops the stamp: ten date characters, a space, eight time characters, a colon and a
    // space.
    EXPECT_EQ(Api->Log().last().mid(21), QStringLiteral("4 Jobs loaded."));
    // The limit query comes from MaxJobsLoaded, which defaults to 99999.
    EXPECT_EQ(Server.Requests(GpEndpoint::Jobs).last().Query.queryItemValue(QStringLiteral("limit")),
              QStringLiteral("99999"));

    // Unsorted: the service's order; the limit goes out as asked.
    Api->Jobs().SetSorted(false);
    // With sorting off and the limit at 2, the first two jobs in the service's order come back:
    // January, then No date.
    Api->SetMaxJobsLoaded(2);
    ASSERT_TRUE(Api->GetJobs());
    ASSERT_EQ(Api->Jobs().Count(), 2);
    EXPECT_EQ(Api->Jobs().Names(0), QStringLiteral("January"));
    EXPECT_EQ(Server.Requests(GpEndpoint::Jobs).last().Query.queryItemValue(QStringLiteral("limit")),
              QStringLiteral("2"));
}

TEST_F(GP_APIService, JobListReplies)
{
    LogIn();
    // An empty array.
    ASSERT_TRUE(Api->GetJobs());
    EXPECT_EQ(Api->Jobs().Count(), 0);
    // The count line is logged without a tag; with no jobs it says 0.
    EXPECT_EQ(LogAll().last(), QStringLiteral("0 Jobs loaded."));

    AddJob(0, QStringLiteral("One"), QStringLiteral("2022-01-01"));
    // Anything but a JSON array is no job list: false, the reason in both logs and for the panel.
    const struct
    {
        std::function<void()> Fault;
        const char* Line;
    } unreadable[] = {
        {[&] { Server.SetNonArrayReply(GpEndpoint::Jobs, true); },
         "The job list reply is a JSON object, not a list"},
        {[&] { Server.SetRawReply(GpEndpoint::Jobs, 200, "not json", "text/plain"); },
         "The job list reply is no JSON (text/plain)"},
        {[&] {
             Server.SetRawReply(GpEndpoint::Jobs, 200, "<html><body>Maintenance</body></html>", "text/html");
         },
         "The job list reply is no JSON (text/html)"},
    };
    // Each reply is neither a JSON array nor a job list, so the call fails and the job list is
    // emptied.
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.Line);
        Server.ClearFaults();
        c.Fault();
        const int user = Api->Log().size();
        EXPECT_FALSE(Api->GetJobs());
        EXPECT_EQ(Api->Jobs().Count(), 0);
        EXPECT_EQ(LogAll().last(), QStringLiteral("[GTJ]: EGPJsonError: ") + QString::fromUtf8(c.Line));
        EXPECT_EQ(Bodies(Api->Log().mid(user)),
                  QStringList{QStringLiteral("EGPJsonError: ") + QString::fromUtf8(c.Line)});
        // LastFailure wraps the reason in a fixed prefix and ends it with a period.
        EXPECT_EQ(Api->LastFailure(), QStringLiteral("The reply of the photo service could not be read: ") +
                                          QString::fromUtf8(c.Line) + QStringLiteral("."));
    }
    Server.ClearFaults();
    // A successful fetch clears LastFailure.
    ASSERT_TRUE(Api->GetJobs());
    EXPECT_EQ(Api->LastFailure(), QString());

    // An error status: false, logged with "GTJ"; the count is reset.
    ASSERT_TRUE(Api->GetJobs());
    ASSERT_EQ(Api->Jobs().Count(), 1);
    Server.FailRequests(GpEndpoint::Jobs, 500);
    EXPECT_FALSE(Api->GetJobs());
    EXPECT_EQ(Api->Jobs().Count(), 0);
    EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[GTJ]: EGPStatusError: 500 ")))
        << LogAll().last().toStdString();
    Server.ClearFaults();

    // A key the sort cannot read as text: logged with "SRT", the service's order kept, success.
    Server.SetRawReply(
        GpEndpoint::Jobs, 200,
        R"([{"id": 1, "name": "a", "created": "2020"}, {"id": 2, "name": "b", "created": {"x": 1}}])");
    // A "created" value that is an object cannot be compared as text. The sort step logs under
    // SRT, the service's order is kept (id 1 first) and the fetch still succeeds.
    EXPECT_TRUE(Api->GetJobs());
    ASSERT_EQ(Api->Jobs().Count(), 2);
    EXPECT_EQ(Api->Jobs().IDs(0), 1);
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[SRT]: EGPJsonError")), 1);
    Server.ClearFaults();

    // Without a token the service answers 401.
    Api->SetToken(QString());
    EXPECT_FALSE(Api->GetJobs());
    EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[GTJ]: EGPStatusError: 401 ")));
    EXPECT_EQ(Api->LastFailure(),
              QStringLiteral("The photo service no longer accepts the login: please log in again."));

    // A token the service stopped taking: the client is logged out, the user log says why.
    LogIn();
    Server.RevokeTokens();
    const int user = Api->Log().size();
    EXPECT_FALSE(Api->GetJobs());
    EXPECT_EQ(Api->Token(), QString());
    EXPECT_EQ(Api->LoginProblem(),
              QStringLiteral("The photo service no longer accepts the login: please log in again."));
    // The user log states the 401 in its own wording, which differs from the LoginProblem text.
    EXPECT_TRUE(Bodies(Api->Log().mid(user))
                    .contains(QStringLiteral(
                        "The photo service no longer accepts the login (401); please log in again.")))
        << Joined(Api->Log().mid(user)).toStdString();
}

TEST_F(GP_APIService, AlbumList)
{
    LogIn();
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    // CurrentJobID is still 0, so the call fails before any request and notifies the handler.
    EXPECT_FALSE(Api->GetGalleries(false));
    EXPECT_EQ(notified.last(), QStringLiteral("Error: No Job selected."));

    const qint64 job = AddJob(0, QStringLiteral("Job"));
    const qint64 other = AddJob(0, QStringLiteral("Other"));
    // Only this album gets a description. "Elsewhere" belongs to another job and must not show up
    // in this job's list.
    GpStandInGallery described;
    described.JobId = job;
    described.Name = QStringLiteral("Team A");
    described.Description = QStringLiteral("first team");
    const qint64 teamA = Server.AddGallery(described);
    const qint64 teamB = Server.AddGallery(job, QStringLiteral("Team B"));
    Server.AddGallery(other, QStringLiteral("Elsewhere"));
    Api->SetCurrentJobID(int(job));
    ASSERT_TRUE(Api->GetGalleries(false));
    const TGPGalleries& albums = Api->galleries();
    ASSERT_EQ(albums.Count(), 2);
    // The list remembers which job it was loaded for.
    EXPECT_EQ(albums.JobId(), job);
    EXPECT_EQ(albums.IDs(0), teamA);
    EXPECT_EQ(albums.Names(1), QStringLiteral("Team B"));
    EXPECT_EQ(albums.Descriptions(0), QStringLiteral("first team"));
    EXPECT_EQ(albums.Descriptions(1), QString());
    EXPECT_EQ(albums.PhotoCount(1), 0);
    EXPECT_EQ(albums.GetNameById(int(teamB)), QStringLiteral("Team B"));
    EXPECT_EQ(albums.GetNameById(-1), QString());
    EXPECT_EQ(notified.last(), QStringLiteral("2 Albums loaded."));
    const GpStandInRequest request = Server.Requests(GpEndpoint::Galleries).last();
    // The request path holds the job id, and the limit comes from MaxGalleriesLoaded.
    EXPECT_EQ(request.Path, QStringLiteral("/api/v4/jobs/%1/galleries").arg(job));
    EXPECT_EQ(request.Query.queryItemValue(QStringLiteral("limit")), QStringLiteral("99999"));

    // A forced call loads without the user message.
    const int messages = notified.size();
    // The forced call loads the list but sends no message to the handler.
    ASSERT_TRUE(Api->GetGalleries(true));
    EXPECT_EQ(notified.size(), messages);

    // JSON that is no array, or no JSON at all: false, the list empty, the reason in both logs and
    // for the operation that asked.
    Server.SetNonArrayReply(GpEndpoint::Galleries, true);
    EXPECT_FALSE(Api->GetGalleries(false));
    // albums refers to the client's own list, so it shows the list emptied by the failure.
    EXPECT_EQ(albums.Count(), 0);
    EXPECT_EQ(LogAll().last(),
              QStringLiteral("[GGL]: EGPJsonError: The album list reply is a JSON object, not a list"));
    Server.ClearFaults();
    Server.SetRawReply(GpEndpoint::Galleries, 200, "<html>Maintenance</html>", "text/html");
    const int user = Api->Log().size();
    EXPECT_FALSE(Api->GetGalleries(false));
    EXPECT_EQ(Bodies(Api->Log().mid(user)),
              QStringList{QStringLiteral("EGPJsonError: The album list reply is no JSON (text/html)")});
    EXPECT_EQ(Api->LastFailure(),
              QStringLiteral("The reply of the photo service could not be read: The album list "
                             "reply is no JSON (text/html)."));
    Server.ClearFaults();
    // A status error is logged under GGL and its reason names the status with its text.
    Server.FailRequests(GpEndpoint::Galleries, 503);
    EXPECT_FALSE(Api->GetGalleries(false));
    EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[GGL]: EGPStatusError: 503 ")));
    EXPECT_EQ(Api->LastFailure(), QStringLiteral("The photo service answered 503 Service Unavailable."));
}

TEST_F(GP_APIService, SecureGalleryMatchesNamesExactly)
{
    LogIn();
    // Cached is the album's name on the service, and Wanted is what is asked for. The wanted name
    // is trimmed, but the comparison is exact and case-sensitive, so "team a" or "Team A " leads
    // to a new album.
    const struct
    {
        const char* Cached;
        const char* Wanted;
        bool Existing;
    } cases[] = {
        {"Team A", "Team A", true},
        {"Team A", "  Team A ", true},
        {"team a", "Team A", false},
        {"Team A ", "Team A", false},
    };
    for (const auto& c : cases) {
        // A new job per row, so albums from earlier rows cannot match.
        const qint64 job = AddJob(0, QStringLiteral("Job"));
        const qint64 cached = Server.AddGallery(job, QString::fromUtf8(c.Cached));
        Api->SetCurrentJobID(int(job));
        ASSERT_TRUE(Api->GetGalleries(false));
        const int creations = Server.RequestCount(GpEndpoint::CreateGallery);
        ASSERT_TRUE(Api->SecureGallery(QString::fromUtf8(c.Wanted), false)) << c.Wanted;
        EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), creations + (c.Existing ? 0 : 1))
            << c.Wanted;
        // An existing match selects the cached id; a new album gets some other positive id.
        EXPECT_EQ(Api->CurrentGalleryId() == cached, c.Existing) << c.Wanted;
        EXPECT_GT(Api->CurrentGalleryId(), 0);
        if (c.Existing) {
            EXPECT_EQ(Api->Log().last().mid(21),
                      QStringLiteral("Using existing Album \"Team A\" (ID = %1).").arg(cached));
        } else {
            // The album created is named with the trimmed wanted text.
            EXPECT_EQ(Server.Galleries(job).last().Name, QStringLiteral("Team A"));
        }
    }
}

TEST_F(GP_APIService, CreatedAlbumIsCachedAndFoundWithoutRequest)
{
    LogIn();
    const qint64 job = AddJob(0, QStringLiteral("Job"));
    Server.AddGallery(job, QStringLiteral("Team A"));
    Api->SetCurrentJobID(int(job));
    ASSERT_TRUE(Api->GetGalleries(false));
    // Fixes the id of the next album, so the log text can be compared in full.
    Server.SetNextGalleryId(123);

    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Team B"), false));
    EXPECT_EQ(Api->CurrentGalleryId(), 123);
    EXPECT_EQ(LogAll().last(), QStringLiteral("Using newly created Album \"Team B\" (ID = 123)."));
    const GpStandInRequest create = Server.Requests(GpEndpoint::CreateGallery).last();
    EXPECT_EQ(create.Path, QStringLiteral("/api/v4/jobs/%1/galleries").arg(job));
    // Checks the key order and that job_id goes out as a JSON number, not as text.
    EXPECT_EQ(create.JsonKeys,
              (QStringList{QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("job_id")}));
    EXPECT_EQ(create.Json[QStringLiteral("description")].toString(), QStringLiteral("(Lodix)"));
    EXPECT_TRUE(create.Json[QStringLiteral("job_id")].isDouble());
    EXPECT_EQ(create.Json[QStringLiteral("job_id")].toInteger(), job);
    ASSERT_EQ(Api->galleries().Count(), 2);
    EXPECT_EQ(Api->galleries().IDs(1), 123);
    // The cached entry has the same shape as a list reply: the id as the string "123", a null
    // description and a photo count of 0.
    EXPECT_EQ(Api->galleries().JsonGalleryArray().at(1)[QStringLiteral("id")],
              QJsonValue(QStringLiteral("123")));
    EXPECT_TRUE(Api->galleries().JsonGalleryArray().at(1)[QStringLiteral("description")].isNull());
    EXPECT_EQ(Api->galleries().PhotoCount(1), 0);

    // The second call finds the album in the cache and sends no creation request.
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Team B"), false));
    EXPECT_EQ(Api->CurrentGalleryId(), 123);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 1);
    EXPECT_EQ(LogAll().last(), QStringLiteral("Using existing Album \"Team B\" (ID = 123)."));

    // A forced call finds it silently.
    const int lines = Api->LogAll().size();
    // The forced lookup selects the album and writes no log line at all.
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Team B"), true));
    EXPECT_EQ(Api->CurrentGalleryId(), 123);
    EXPECT_EQ(Api->LogAll().size(), lines);
}

TEST_F(GP_APIService, AlbumsStartedWithoutListAreNotDuplicated)
{
    LogIn();
    const qint64 job = AddJob(0, QStringLiteral("Job"));
    Api->SetCurrentJobID(int(job));
    // No album list was ever loaded; albums created by forced calls are still cached, so "Class 1"
    // is found again.
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Class 1"), true));
    const int first = Api->CurrentGalleryId();
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Class 2"), true));
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Class 1"), true));
    EXPECT_EQ(Api->CurrentGalleryId(), first);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 2);
    EXPECT_EQ(Server.Galleries(job).size(), 2);
}

TEST_F(GP_APIService, AwkwardAlbumNamesKeepEveryCharacter)
{
    LogIn();
    const qint64 job = AddJob(0, QStringLiteral("Job"));
    Api->SetCurrentJobID(int(job));
    // The names hold quotes, backslashes, "%1 %2" placeholders and non-ASCII characters, all of
    // which must reach the service, the cache and the log unchanged.
    const QStringList names{QStringLiteral("Say \"cheese\""), QStringLiteral("C:\\Back\\slash"),
                            QStringLiteral("100%1 %2 \u00e4\u00df \u20ac")};
    for (const QString& name : names) {
        ASSERT_TRUE(Api->SecureGallery(name, false)) << name.toStdString();
        EXPECT_EQ(Server.Galleries(job).last().Name, name);
        EXPECT_EQ(Api->galleries().Names(Api->galleries().Count() - 1), name);
        EXPECT_EQ(LogAll().last(), QStringLiteral("Using newly created Album \"") + name +
                                       QStringLiteral("\" (ID = %1).").arg(Api->CurrentGalleryId()));
    }
    // The second pass finds every name in the cache, so the creation count stays at 3.
    for (const QString& name : names)
        ASSERT_TRUE(Api->SecureGallery(name, false));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 3);
}

TEST_F(GP_APIService, AlbumCreationFailures)
{
    LogIn();
    const qint64 job = AddJob(0, QStringLiteral("Job"));
    Api->SetCurrentJobID(int(job));
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };

    Server.FailRequests(GpEndpoint::CreateGallery, 500);
    EXPECT_FALSE(Api->SecureGallery(QStringLiteral("A"), false));
    // A failed creation leaves no album selected.
    EXPECT_EQ(Api->CurrentGalleryId(), -1);
    EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[SGL]: EGPStatusError: 500 ")));
    Server.ClearFaults();

    // 200 instead of 201 is no creation either.
    Server.SetSuccessStatus(GpEndpoint::CreateGallery, 200);
    // Only 201 counts as a creation; a 200 reply fails as a status error.
    EXPECT_FALSE(Api->SecureGallery(QStringLiteral("B"), false));
    EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[SGL]: EGPStatusError: 200 ")));
    Server.ClearFaults();

    Server.DropMember(GpEndpoint::CreateGallery, QStringLiteral("resource_id"));
    // Even a forced call notifies the handler when the creation fails, because the resource_id is
    // missing.
    EXPECT_FALSE(Api->SecureGallery(QStringLiteral("C"), true));
    EXPECT_EQ(notified.last(), QStringLiteral("Album \"C\" could not be created."));
    Server.ClearFaults();

    // "12x" cannot be read as an id, so the reply fails as a JSON error.
    Server.SetRawReply(GpEndpoint::CreateGallery, 201, R"({"resource_id": "12x"})");
    EXPECT_FALSE(Api->SecureGallery(QStringLiteral("D"), false));
    EXPECT_EQ(Api->CurrentGalleryId(), -1);
    EXPECT_TRUE(LogAll().last().startsWith(QStringLiteral("[SGL]: EGPJsonError: ")));
    Server.ClearFaults();

    // None of the failures left an album in the cache.
    EXPECT_EQ(Api->galleries().Count(), 0);
    // After four failures the cache is still empty, and one good creation adds exactly one entry.
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("E"), false));
    EXPECT_EQ(Api->galleries().Count(), 1);
}

TEST_F(GP_APIService, ChoosingAnotherJobClearsCsvAndAlbums)
{
    LogIn();
    // Explicit ids 5 and 7, so the CSV texts and albums can be set per job.
    AddJob(5, QStringLiteral("Five"));
    AddJob(7, QStringLiteral("Seven"));
    const QByteArray csv = CsvText({QStringLiteral("Photo,Photo ID,Album"), QStringLiteral("a.jpg,1,X")});
    Server.SetCsvText(5, csv);
    Server.SetCsvText(7, csv);
    Server.AddGallery(5, QStringLiteral("X"));
    Server.AddGallery(7, QStringLiteral("X"));

    Api->SetCurrentJobID(5);
    ASSERT_TRUE(Api->GetCsv(false));
    ASSERT_TRUE(Api->GetGalleries(false));
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("X"), false));
    ASSERT_EQ(Api->Csv().Count(), 1);

    // Switching to another job empties the CSV table and the album list and clears the selected
    // album.
    Api->SetCurrentJobID(7);
    EXPECT_EQ(Api->CurrentJobID(), 7);
    EXPECT_EQ(Api->Csv().Count(), 0);
    EXPECT_EQ(Api->galleries().Count(), 0);
    EXPECT_EQ(Api->CurrentGalleryId(), -1);

    ASSERT_TRUE(Api->GetCsv(false));
    ASSERT_TRUE(Api->GetGalleries(false));
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("X"), false));
    const int album = Api->CurrentGalleryId();
    // Setting the same job again keeps the CSV, the albums and the selected album.
    Api->SetCurrentJobID(7);
    EXPECT_EQ(Api->Csv().Count(), 1);
    EXPECT_EQ(Api->galleries().Count(), 1);
    EXPECT_EQ(Api->CurrentGalleryId(), album);
}

TEST_F(GP_APIService, BusyOperationsRefuseAndForcedCallsRun)
{
    LogIn();
    const qint64 job = AddJob(0, QStringLiteral("Job"));
    Server.AddGallery(job, QStringLiteral("Team A"));
    Server.SetCsvText(job, CsvText({QStringLiteral("Photo,Album"), QStringLiteral("a.jpg,Team A")}));
    Api->SetCurrentJobID(int(job));
    Api->SetUserCredentials(QStringLiteral("demo"), QStringLiteral("demo"));
    // The 300 ms delay keeps GetJobs waiting long enough for the 20 ms timer to fire inside that
    // wait.
    Server.SetDelay(GpEndpoint::Jobs, 300);

    // Runs while GetJobs waits for its reply: the caller is blocked, its event loop is not.
    bool ran = false;
    QTimer::singleShot(20, [&] {
        ran = true;
        // While GetJobs holds the busy flag, every non-forced call refuses at once, and every
        // forced one runs.
        EXPECT_FALSE(Api->GetJobs());
        EXPECT_FALSE(Api->GetGalleries(false));
        EXPECT_TRUE(Api->GetGalleries(true));
        EXPECT_EQ(Api->galleries().Count(), 1);
        // The refused call leaves the selection at -1; the forced one selects the album.
        EXPECT_FALSE(Api->SecureGallery(QStringLiteral("Team A"), false));
        EXPECT_EQ(Api->CurrentGalleryId(), -1);
        EXPECT_TRUE(Api->SecureGallery(QStringLiteral("Team A"), true));
        EXPECT_GT(Api->CurrentGalleryId(), 0);
        std::vector<double> progress;
        Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
        // A refused CSV fetch reports progress 100 exactly once, so a progress display can close.
        EXPECT_FALSE(Api->GetCsv(false));
        EXPECT_EQ(progress, std::vector<double>{100});
        EXPECT_TRUE(Api->GetCsv(true));
        EXPECT_EQ(Api->Csv().Count(), 1);
        Api->OnProgress = nullptr;
        // The login does not look at the busy flag.
        EXPECT_TRUE(Api->GetToken());
    });
    // The outer call finishes normally after the nested calls.
    EXPECT_TRUE(Api->GetJobs());
    EXPECT_TRUE(ran);
    // The refused nested GetJobs sent no request.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Jobs), 1);
    // Forced calls left the flag to its owner, which cleared it.
    EXPECT_TRUE(Api->GetGalleries(false));
    EXPECT_TRUE(Api->SecureGallery(QStringLiteral("Team A"), false));
}

TEST_F(GP_APIService, SimulationAnswersWithoutTheService)
{
    Api->SetSimulate(true);
    Api->SetUserCredentials(QStringLiteral("nobody"), QStringLiteral("nothing"));
    ASSERT_TRUE(Api->GetToken());
    EXPECT_FALSE(Api->Token().isEmpty());
    ASSERT_TRUE(Api->GetJobs());
    ASSERT_EQ(Api->Jobs().Count(), 3);
    EXPECT_GT(Api->Jobs().IDs(0), 0);
    Api->SetCurrentJobID(Api->Jobs().IDs(0));
    ASSERT_TRUE(Api->GetGalleries(false));
    ASSERT_GT(Api->galleries().Count(), 0);
    const QString existing = Api->galleries().Names(0);
    ASSERT_TRUE(Api->SecureGallery(existing, false));
    EXPECT_EQ(Api->CurrentGalleryId(), Api->galleries().IDs(0));
    // Each simulated creation yields a new id, so two new albums differ.
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("New album"), false));
    const int created = Api->CurrentGalleryId();
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Another album"), false));
    EXPECT_NE(Api->CurrentGalleryId(), created);
    // Both fetch modes give simulated rows with photo_id as the second column.
    for (const bool async : {true, false}) {
        Api->SetGetCSVAsync(async);
        ASSERT_TRUE(Api->GetCsv(false));
        EXPECT_GT(Api->Csv().Count(), 0);
        EXPECT_EQ(Api->Csv().IndexOfField(QStringLiteral("photo_id")), 1);
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Participant CSV

class GP_APICsv : public GP_APIService
{
protected:
    // Every CSV test starts logged in, with a fresh job selected.
    void SetUp() override
    {
        GP_APIService::SetUp();
        LogIn();
        Job = AddJob(0, QStringLiteral("Job"));
        Api->SetCurrentJobID(int(Job));
    }

    qint64 Job = 0;
};

TEST_F(GP_APICsv, HeadersAreNormalised)
{
    const struct
    {
        QStringList Lines;
        const char* Header;
    } cases[] = {
        {{QStringLiteral("Foto,Foto ID,Art,Album,Vorname,Nachname"),
          QStringLiteral("IMG_1.jpg,11,individual,Class 1,Anna,Adams")},
         "photo,photo_id,type,album,firstname,lastname"},
        {{QStringLiteral("\"Foto\",\"Sport\",\"Startnummer\",\"Ort\","),
          QStringLiteral("\"a.jpg\",\"Ski\",\"7\",\"X\",")},
         "photo,sport,startnummer,city,"},
    };
    // Every case runs in both the asynchronous and the synchronous fetch mode.
    for (const bool async : {true, false}) {
        Api->SetGetCSVAsync(async);
        for (const auto& c : cases) {
            Server.SetCsvText(Job, CsvText(c.Lines));
            ASSERT_TRUE(Api->GetCsv(false));
            EXPECT_EQ(Api->Csv().Header(), QString::fromUtf8(c.Header));
            EXPECT_EQ(Api->Csv().Count(), 1);
        }
        // The service's own export, English header with its trailing delimiter.
        Server.SetCsvText(Job, QByteArray());
        ASSERT_TRUE(Api->GetCsv(false));
        EXPECT_EQ(Api->Csv().Header(),
                  QStringLiteral(
                      "photo,photo_id,type,indexphoto,album,firstname,lastname,gender,birthdate,institution,"
                      "identifier,group,teacher,expires,street,zip,city,state,access code,barcode,"));
    }

    // The export is a POST with an empty body on the job's export-metadata path, sent with the
    // current token.
    const GpStandInRequest request = Server.Requests(GpEndpoint::ExportCsv).last();
    EXPECT_EQ(request.Method, QByteArray("POST"));
    EXPECT_EQ(request.Path, QStringLiteral("/api/v4/jobs/%1/export-metadata").arg(Job));
    EXPECT_TRUE(request.Body.isEmpty());
    EXPECT_EQ(request.Authorization, "Bearer " + Api->Token().toLatin1());
}

TEST_F(GP_APICsv, ReadsValuesAndLogsTheCount)
{
    // A sample job whose export holds 30 rows with filled values.
    const qint64 job = Server.AddSampleJob().JobId;
    Api->SetCurrentJobID(int(job));
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    ASSERT_TRUE(Api->GetCsv(false));
    EXPECT_EQ(Api->Csv().Count(), 30);
    EXPECT_FALSE(Api->Csv().GetValueStr(0, QStringLiteral("photo_id")).isEmpty());
    EXPECT_FALSE(Api->Csv().GetValueStr(29, QStringLiteral("access code")).isEmpty());
    EXPECT_EQ(notified,
              (QStringList{QStringLiteral("Loading Data ..."), QStringLiteral("Data loaded (30 entries).")}));
    // In the finished line, "(1)" is the attempt count and "(+)" marks success.
    // FailedAttemptIsRetried shows "(2) (+)" after one failure, and EveryAttemptFailing shows "(5)
    // (-)".
    EXPECT_EQ(LogAll().last(), QStringLiteral("GetCSV finished (1) (+)."));
    // A single good fetch runs exactly one asynchronous start, stop and finish.
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[GEA]: CSV Async START (1).")), 1);
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[GEA]: CSV Async STOP.")), 1);
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[CAF]: CSV Async finished.")), 1);
}

TEST_F(GP_APICsv, SuffixExclusion)
{
    Server.SetCsvText(
        Job,
        CsvText({QStringLiteral("\"Photo\",\"Photo ID\","), QStringLiteral("\"IMG_001_mm.jpg\",\"1\","),
                 QStringLiteral("\"IMG_002_MISC.png\",\"2\","), QStringLiteral("\"IMG_003_MM_x.jpg\",\"3\","),
                 QStringLiteral("\"IMG_004.jpg\",\"4\",")}));
    Api->SetCSVExcludeSuffix1(QStringLiteral("_mm"));
    // The blank in " _MISC" is trimmed like the one in the setter test.
    Api->SetCSVExcludeSuffix2(QStringLiteral(" _MISC"));
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    ASSERT_TRUE(Api->GetCsv(false));
    ASSERT_EQ(Api->Csv().Count(), 2);
    // "_mm" matches the lower-case file name, and the PNG is also dropped. "IMG_003_MM_x.jpg"
    // stays, because "_MM" is not at the end of its base name.
    EXPECT_EQ(Api->Csv().GetValueStr(0, QStringLiteral("photo")), QStringLiteral("IMG_003_MM_x.jpg"));
    EXPECT_EQ(Api->Csv().GetValueStr(1, QStringLiteral("photo")), QStringLiteral("IMG_004.jpg"));
    // The exclusion line goes to the user log only, not to the handler, and shows the stored
    // upper-case suffixes.
    const QString line = QStringLiteral("CSV: New Count 2 - 2 files excluded (\"_MM\" / \"_MISC\").");
    EXPECT_EQ(CountContaining(Bodies(Api->Log()), line), 1);
    EXPECT_FALSE(notified.contains(line));
    // The loaded count is taken before the exclusion: 4 rows, of which 2 remain.
    EXPECT_TRUE(notified.contains(QStringLiteral("Data loaded (4 entries).")));

    // Nothing to exclude: no line.
    Api->SetCSVExcludeSuffix1(QStringLiteral("_none"));
    Api->SetCSVExcludeSuffix2(QString());
    ASSERT_TRUE(Api->GetCsv(false));
    EXPECT_EQ(Api->Csv().Count(), 4);
    // Nothing was excluded, so no second exclusion line was added.
    EXPECT_EQ(CountContaining(Bodies(Api->Log()), QStringLiteral("files excluded")), 1);
}

TEST_F(GP_APICsv, FailedAttemptIsRetried)
{
    for (const bool async : {true, false}) {
        Api->SetGetCSVAsync(async);
        Server.ClearRequests();
        // The trailing 1 limits the failure to the first request, as the request count of 2 below
        // confirms.
        Server.FailRequests(GpEndpoint::ExportCsv, 500, 1);
        const int from = Api->LogAll().size();
        ASSERT_TRUE(Api->GetCsv(false)) << Joined(LogAll()).toStdString();
        const QStringList lines = Bodies(Api->LogAll().mid(from));
        EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 2);
        // The failed first attempt logs a loop line, and the successful second one logs only the
        // finished line.
        EXPECT_EQ(CountContaining(lines, QStringLiteral("GetCSV loop (1) (-).")), 1);
        EXPECT_EQ(CountContaining(lines, QStringLiteral("GetCSV loop (2)")), 0);
        EXPECT_EQ(lines.last(), QStringLiteral("GetCSV finished (2) (+)."));
        // The synchronous path logs the exception and the follow-up line under GEM.
        if (!async) {
            EXPECT_EQ(CountContaining(lines, QStringLiteral("[GEM]: EGPStatusError: 500 ")), 1);
            EXPECT_EQ(CountContaining(lines, QStringLiteral("[GEM]: CSV Exception after ")), 1);
        }
    }
}

TEST_F(GP_APICsv, RepliesAreReadInTheirCharsetWithAddressesKeptInOneRow)
{
    const struct
    {
        const char* Name;
        QByteArray Body;
        QByteArray ContentType;
        QStringList Rows; // "photo|lastname" of each row
    } cases[] = {
        {"UTF-8 without a charset",
         "Photo,Lastname\r\na.jpg,M\xc3\xbcller\r\n",
         "text/csv",
         {"a.jpg|M\u00fcller"}},
        {"ISO-8859-1",
         "Photo,Lastname\r\na.jpg,M\xfcller\r\n",
         "text/csv; charset=ISO-8859-1",
         {"a.jpg|M\u00fcller"}},
        {"windows-1252, quoted name",
         "Photo,Lastname\r\na.jpg,M\xfcller O\x92"
         "Brien\r\n",
         "text/csv; charset=\"windows-1252\"",
         {"a.jpg|M\u00fcller O\u2019Brien"}},
        {"a byte-order mark wins",
         "\xef\xbb\xbfPhoto,Lastname\r\na.jpg,M\xc3\xbcller\r\n",
         "text/csv; charset=iso-8859-1",
         {"a.jpg|M\u00fcller"}},
        // An address with a line break is one participant; the break becomes character 11.
        {"quoted line breaks",
         "\"Photo\",\"Lastname\"\r\n\"a.jpg\",\"Main St 1\r\nBuilding "
         "\"\"B\"\"\nBack\"\r\n\"b.jpg\",\"Baker\"\r\n",
         "text/csv; charset=utf-8",
         {"a.jpg|Main St 1\u000bBuilding \"B\"\u000bBack", "b.jpg|Baker"}},
        // A quote never closed: read line by line, so that it swallows no row.
        {"a quote left open",
         "Photo,Lastname\r\na.jpg,\"Main\r\nb.jpg,Baker\r\n",
         "text/csv",
         {"a.jpg|Main", "b.jpg|Baker"}},
        // A stray quote that only a later row's own quoted value would close: read line by line,
        // while the address after it stays one value.
        {"a stray quote before a quoted comma and an address",
         "Photo,Lastname\r\na.jpg,\"Main\r\nb.jpg,\"Baker, B\"\r\nc.jpg,\"Road 1\nBack\"\r\n",
         "text/csv",
         {"a.jpg|Main", "b.jpg|Baker, B", "c.jpg|Road 1\u000bBack"}},
        // ASCII is a part of UTF-8.
        {"US-ASCII", "Photo,Lastname\r\na.jpg,Smith\r\n", "text/csv; charset=us-ascii", {"a.jpg|Smith"}},
        // A quote inside a bare field opens nothing.
        {"a quote inside a field",
         "Photo,Lastname\r\na.jpg,12\" tall\r\nb.jpg,Baker\r\n",
         "text/csv",
         {"a.jpg|12\" tall", "b.jpg|Baker"}},
        {"a header without rows", "\"Photo\",\"Photo ID\",\"Album\",\r\n", "text/csv", {}},
    };
    // Both modes must read the same bytes into the same rows.
    for (const bool async : {true, false}) {
        Api->SetGetCSVAsync(async);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(async);
            Server.SetRawReply(GpEndpoint::ExportCsv, 200, c.Body, c.ContentType);
            // On failure, only the last eight log lines are printed.
            ASSERT_TRUE(Api->GetCsv(false)) << Joined(LogAll().mid(LogAll().size() - 8)).toStdString();
            EXPECT_EQ(Api->LastFailure(), QString());
            QStringList rows;
            // Each row is flattened to "photo|lastname" for comparison with the table.
            for (int row = 0; row < Api->Csv().Count(); ++row)
                rows << Api->Csv().GetValueStr(row, QStringLiteral("photo")) + QLatin1Char('|') +
                            Api->Csv().GetValueStr(row, QStringLiteral("lastname"));
            EXPECT_EQ(rows, c.Rows);
        }
    }
}

TEST_F(GP_APICsv, EveryAttemptFailing)
{
    const struct
    {
        int Status;
        QByteArray Body;
        QByteArray ContentType;
        const char* Why;
        const char* Line;   // the attempt's line, without its tag; empty: not checked
        const char* Reason; // the reason the end message shows
    } replies[] = {
        {500, QByteArray(R"({"error": "boom"})"), "text/csv", "status", "",
         "The photo service answered 500 Internal Server Error."},
        {200, QByteArray(), "text/csv", "empty reply", "EReadError: The CSV reply holds no header line",
         "The CSV reply holds no header line."},
        {200, QByteArray("\"Photo\",\"Name\"\r\n\"a.jpg\",\"M\xfcller\"\r\n"), "text/csv", "no UTF-8",
         "EConvertError: The CSV reply is no UTF-8 text", "The CSV reply is no UTF-8 text."},
        {200, QByteArray("Photo,Name\r\na.jpg,x\r\n"), "text/csv; charset=koi8-r", "a charset it cannot read",
         "EConvertError: The CSV reply is in the charset \"koi8-r\", which the program cannot read",
         "The CSV reply is in the charset \"koi8-r\", which the program cannot read."},
        // Bytes that happen to be UTF-8 but are no text.
        {200, QByteArray("PK\x03\x04\x14\0\0\0\x08\0photo,album\r\n", 24), "application/octet-stream",
         "binary", "EReadError: The reply is no CSV export: it holds binary data",
         "The reply is no CSV export: it holds binary data."},
        {200, QByteArray("<html><body>Maintenance, back soon</body></html>\r\n"), "text/html; charset=utf-8",
         "a page", "EReadError: The reply is no CSV export: its header names none of the export's columns",
         "The reply is no CSV export: its header names none of the export's columns."},
    };
    // Collects every progress value the fetch reports.
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
    // A one-row table that each round loads first, so the failed fetch can be seen to leave it
    // alone.
    Server.SetCsvText(Job, CsvText({QStringLiteral("Photo"), QStringLiteral("earlier.jpg")}));
    for (const bool async : {true, false}) {
        Api->SetGetCSVAsync(async);
        for (const auto& reply : replies) {
            SCOPED_TRACE(reply.Why);
            SCOPED_TRACE(async);
            // A table from a good fetch, which the failed attempts leave alone.
            Server.ClearFaults();
            ASSERT_TRUE(Api->GetCsv(false));
            Server.ClearRequests();
            Server.SetRawReply(GpEndpoint::ExportCsv, reply.Status, reply.Body, reply.ContentType);
            progress.clear();
            const int from = Api->LogAll().size();
            EXPECT_FALSE(Api->GetCsv(false));
            const QStringList lines = Bodies(Api->LogAll().mid(from));
            // Each failing reply is tried five times.
            EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 5);
            EXPECT_EQ(CountContaining(lines, QStringLiteral("GetCSV loop (")), 5);
            EXPECT_EQ(lines.last(), QStringLiteral("GetCSV finished (5) (-)."));
            // An empty Line starts with the terminating zero, so the tag check is skipped for that
            // row.
            if (*reply.Line) {
                // Every attempt logs its failure: under CAF when asynchronous, under GEM when
                // synchronous.
                EXPECT_EQ(
                    CountContaining(lines, (async ? QStringLiteral("[CAF]: ") : QStringLiteral("[GEM]: ")) +
                                               QString::fromUtf8(reply.Line)),
                    5)
                    << Joined(lines).toStdString();
            }
            EXPECT_EQ(Api->LastFailure(), QString::fromUtf8(reply.Reason));
            // The earlier one-row table survives all five failures.
            EXPECT_EQ(Api->Csv().Count(), 1);
            EXPECT_EQ(Api->Csv().GetValueStr(0, QStringLiteral("photo")), QStringLiteral("earlier.jpg"));
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(), 100);
            // Attempts 1 to 5 report 10, 20, 30, 40 and 50, and the fetch ends at 100.
            for (const int attempt : {1, 2, 3, 4, 5})
                EXPECT_NE(std::find(progress.begin(), progress.end(), 10.0 * attempt), progress.end());
        }
    }
    // The flag was cleared: with a good reply the next fetch works.
    Server.ClearFaults();
    EXPECT_TRUE(Api->GetCsv(false));
    EXPECT_EQ(Api->LastFailure(), QString());

    // A login the service no longer takes: the client is logged out and the reason says so.
    for (const bool async : {true, false}) {
        SCOPED_TRACE(async);
        Api->SetGetCSVAsync(async);
        // Logs in again on each pass, because the previous revocation emptied the token.
        LogIn();
        Server.RevokeTokens();
        EXPECT_FALSE(Api->GetCsv(false));
        EXPECT_EQ(Api->Token(), QString());
        EXPECT_EQ(Api->LastFailure(),
                  QStringLiteral("The photo service no longer accepts the login: please log in again."));
    }
}

TEST_F(GP_APICsv, TruncatedReplyIsNoReply)
{
    // A server that announces more bytes than it sends and then closes the connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // Waits for the blank line that ends the request header before answering.
                if (!socket->readAll().contains("\r\n\r\n")) return;
                // Announces 1000 body bytes, sends far fewer and closes the connection, so the
                // reply ends early.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: 1000\r\n\r\n"
                              "\"Photo\",\"Name\"\r\n\"a.jpg\",\"Ann");
                socket->disconnectFromHost();
            });
        }
    });
    // Only the API address is moved; the login already happened in the fixture.
    Api->SetUrlApi(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    for (const bool async : {true, false}) {
        Api->SetGetCSVAsync(async);
        const int from = Api->LogAll().size();
        EXPECT_FALSE(Api->GetCsv(false));
        const QStringList lines = Bodies(Api->LogAll().mid(from));
        EXPECT_EQ(lines.last(), QStringLiteral("GetCSV finished (5) (-)."));
        // Each of the five attempts ends in a network error: under GEA1 when asynchronous, under
        // GEM when synchronous.
        EXPECT_EQ(CountContaining(lines, async ? QStringLiteral("[GEA1]: EGPNetworkError: ")
                                               : QStringLiteral("[GEM]: EGPNetworkError: ")),
                  5)
            << Joined(lines).toStdString();
        // The fixture's job was never fetched before, so the table is still empty.
        EXPECT_EQ(Api->Csv().Count(), 0);
    }
}

TEST_F(GP_APICsv, AttemptsThatTimeOutAreAbandoned)
{
    TGPTiming timing = FastTiming();
    timing.CsvWaitLimit = 150;
    Api->SetTiming(timing);
    // Far beyond the wait, so that not even a slow turn of a loaded machine sees the reply.
    Server.SetDelay(GpEndpoint::ExportCsv, 5000);
    Server.SetCsvText(Job, CsvText({QStringLiteral("Photo"), QStringLiteral("a.jpg")}));
    EXPECT_FALSE(Api->GetCsv(false));
    const QStringList lines = LogAll();
    EXPECT_EQ(lines.last(), QStringLiteral("GetCSV finished (5) (-)."));
    // All five attempts are abandoned, and each logs its loop line.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("GetCSV loop (")), 5);
    // No late reply completed an attempt or filled the table.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("CSV Async finished.")), 0);
    EXPECT_EQ(Api->Csv().Count(), 0);
}

TEST_F(GP_APICsv, StopDuringTheWaitEndsTheFetch)
{
    Server.SetCsvText(Job, CsvText({QStringLiteral("Photo"), QStringLiteral("a.jpg")}));
    // A 30000 delay that no attempt would outlast within the test's bound.
    Server.SetDelay(GpEndpoint::ExportCsv, 30000);
    // No progress handler: the wait itself keeps the event loop running, so the click arrives.
    QTimer::singleShot(150, [&] { Api->Stop(); });
    // Times the whole fetch, so a stop that went unnoticed would show as a long run.
    QElapsedTimer watch;
    watch.start();
    EXPECT_FALSE(Api->GetCsv(false));
    // The 10000 bound is well below the 30000 delay, so only the stop can end the fetch in time.
    EXPECT_LT(watch.elapsed(), 10000);
    const QStringList lines = LogAll();
    EXPECT_EQ(CountContaining(lines, QStringLiteral("Stop signalled.")), 1);
    // The first attempt ends as failed, no second attempt starts, and a stopped fetch writes no
    // finished line.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("GetCSV loop (1) (-).")), 1);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("CSV Async START (2)")), 0);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("GetCSV finished")), 0);

    // The stop flag and the busy flag are clear again.
    Server.SetDelay(GpEndpoint::ExportCsv, 0);
    // A normal fetch after the stop shows that the stop flag was reset.
    EXPECT_TRUE(Api->GetCsv(false));
    EXPECT_EQ(LogAll().last(), QStringLiteral("GetCSV finished (1) (+)."));
    // GetJobs succeeding shows that the busy flag was released too.
    EXPECT_TRUE(Api->GetJobs());
}

TEST_F(GP_APICsv, ClientCanGoWhileAnAbandonedRequestRuns)
{
    Server.SetDelay(GpEndpoint::ExportCsv, 30000);
    QTimer::singleShot(50, [&] { Api->Stop(); });
    EXPECT_FALSE(Api->GetCsv(false));
    // The destructor waits until the worker task has let go of the client.
    QElapsedTimer watch;
    watch.start();
    Api.reset();
    EXPECT_LT(watch.elapsed(), 10000);
}

TEST_F(GP_APICsv, EarlierStopEndsTheFetchAfterItsFirstAttempt)
{
    Server.SetCsvText(Job, CsvText({QStringLiteral("Photo"), QStringLiteral("a.jpg")}));
    Server.FailRequests(GpEndpoint::ExportCsv, 500, 1);
    // A stop signalled before the fetch stays pending until GetCsv sees it.
    Api->Stop();
    EXPECT_FALSE(Api->GetCsv(false));
    // The pending stop ends the fetch after its first, failed attempt, and no retry is sent.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 1);
    // That first attempt still ran to completion.
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("CSV Async finished.")), 1);
    // The stop was used up by that fetch, so the next fetch runs and succeeds.
    EXPECT_TRUE(Api->GetCsv(false));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 2);
}

TEST_F(GP_APICsv, ProgressStaysWithinBounds)
{
    TGPTiming timing = FastTiming();
    // A poll interval of 0 makes the wait loop spin as fast as it can during the 500 delay.
    timing.CsvPoll = 0;
    Api->SetTiming(timing);
    Server.SetCsvText(Job, CsvText({QStringLiteral("Photo"), QStringLiteral("a.jpg")}));
    Server.SetDelay(GpEndpoint::ExportCsv, 500);
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
    ASSERT_TRUE(Api->GetCsv(false));
    // So many polls that 10 + polls / 10 went past 100.
    const QStringList waits = Api->LogAll().filter(QStringLiteral("AsyncWait: cnt="));
    // Over 1000 polls means 10 + 1000/10 = 110 before capping, so a progress value of at most 100
    // shows the cap at work.
    ASSERT_GT(waits.size(), 1000);
    ASSERT_FALSE(progress.empty());
    // The first value is the start of attempt 1.
    EXPECT_EQ(progress.front(), 10);
    EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 100);
    EXPECT_GE(*std::min_element(progress.begin(), progress.end()), 0);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(GP_APICsv, NoJobSelected)
{
    // Job id 0 means that no job is selected.
    Api->SetCurrentJobID(0);
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
    EXPECT_FALSE(Api->GetCsv(false));
    EXPECT_EQ(LogAll().last(), QStringLiteral("Error: No Job selected."));
    // A non-forced call fails before any request and still reports 100.
    EXPECT_EQ(progress, std::vector<double>{100});
    progress.clear();
    // A forced call with no job reports no progress at all.
    EXPECT_FALSE(Api->GetCsv(true));
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 0);
    // Neither call left the busy flag set.
    Api->SetCurrentJobID(int(Job));
    // After selecting the job again, a fetch works, so neither refusal left the client busy.
    EXPECT_TRUE(Api->GetCsv(false));
}

TEST_F(GP_APICsv, RawCopyKeepsTheReply)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A German header with a trailing delimiter and a non-ASCII name, written as UTF-8.
    const QByteArray text =
        CsvText({QStringLiteral("\"Foto\",\"Name\","), QStringLiteral("\"a.jpg\",\"M\u00fcller\",")});
    Server.SetCsvText(Job, text);
    Api->SetSaveRawCSV(true);
    Api->SetSaveRawCSVFolder(folder.path());
    ASSERT_TRUE(Api->GetCsv(false));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The copy is named CSV_RAW_, then eight digits, a dash, six digits and .csv.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^CSV_RAW_\\d{8}-\\d{6}\\.csv$")).match(files.first()).hasMatch())
        << files.first().toStdString();
    QFile file(QDir(folder.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The copy holds the reply's bytes unchanged, while the table's header is normalised.
    EXPECT_EQ(file.readAll(), text);
    EXPECT_EQ(Api->Csv().Header(), QStringLiteral("photo,name,"));

    // A folder that cannot be written does not fail the fetch.
    Api->SetSaveRawCSVFolder(QDir(folder.path()).filePath(QStringLiteral("missing/deeper")));
    // The folder does not exist, yet the fetch still succeeds.
    EXPECT_TRUE(Api->GetCsv(false));
}
