#pragma once
// What the client's tests share: reading its log lines and waits short enough for a test run.

#include "GP_API.h"
#include "GpStandIn.h"
#include "Sanitizers.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// A scheme by its name in a parameterised test's output.
inline void PrintTo(GpScheme AScheme, std::ostream* AOut)
{
    *AOut << (AScheme == GpScheme::Https ? "https" : "http");
}

namespace GpTest {

// The time stamp that starts every log line.
inline const QRegularExpression& Stamp()
{
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: "));
    return stamp;
}

// The log lines without their time stamps; a line without one is marked, so that a test comparing
// bodies also notices a missing stamp.
inline QStringList Bodies(const QStringList& ALog)
{
    QStringList bodies;
    for (const QString& line : ALog) {
        const QRegularExpressionMatch match = Stamp().match(line);
        bodies << (match.hasMatch() ? line.mid(match.capturedLength())
                                    : QStringLiteral("<no stamp> ") + line);
    }
    return bodies;
}

inline int CountContaining(const QStringList& ALines, const QString& APart)
{
    return int(std::count_if(ALines.begin(), ALines.end(),
                             [&](const QString& ALine) { return ALine.contains(APart); }));
}

// The process's peak resident memory (Linux: VmHWM), in bytes; -1 where the system does not tell.
inline qint64 PeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s*(\\d+)\\s*kB"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// Starts a new peak at the memory in use now (Linux); false where the system cannot, and under
// the address sanitizer, whose allocator keeps freed memory in a quarantine instead of reusing it,
// so that the peak grows with what was freed as well.
inline bool ResetPeakMemory()
{
    if (AddressSanitizerBuild) return false;
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Every pause and poll of the client shortened to a few milliseconds.
inline TGPTiming FastTiming()
{
    TGPTiming timing;
    timing.CsvAttemptPause = 1;
    timing.CsvWaitLimit = 20000;
    timing.CsvPoll = 5;
    timing.CsvErrorPause = 2;
    timing.SimulateShort = 1;
    timing.SimulateLong = 1;
    timing.SimulateRandomMin = 1;
    timing.SimulateRandomMax = 3;
    timing.CancelPoll = 5;
    timing.TaskPoll = 5;
    timing.TaskGraceTurn = 2;
    timing.DownloadPassPause = 2;
    timing.DownloadCancelPause = 2;
    timing.DownloadFilePause = 1;
    timing.DownloadFetchPause = 1;
    timing.DownloadTaskEndPause = 1;
    timing.UploadTaskPause = 1;
    timing.UploadStopPause = 2;
    // A service that stores an upload late has it listed within seconds here.
    timing.MayLandWait = 5000;
    timing.MayLandPoll = 100;
    return timing;
}

// A slow line between the client and the stand-in: the rate floor (AFloor bytes per second, 20 KB/s
// as the client's) judged from a second after the first byte rather than a minute, and the
// stand-in's line at ALineRate bytes per second for everything both ways. Set before the client
// connects: a connection open before stays off the line. With the measured line of 512 kbit/s
// (HonestLine) each of eight transfers that share it moves far below the floor of 20 KB/s while
// the line moves well above it; TooSlowLine is below that floor however its transfers share it.
constexpr qint64 HonestLine = 64 * 1024;
constexpr qint64 TooSlowLine = 8 * 1024;
inline void OverASlowLine(TGPApi& AApi, GpStandIn& AServer, qint64 ALineRate,
                          qint64 AFloor = TGPRateFloor().BytesPerSecond)
{
    TGPTiming timing = AApi.Timing();
    timing.RateFloorBytesPerSecond = AFloor;
    timing.RateFloorFrom = 1000;
    AApi.SetTiming(timing);
    AServer.SetLineRate(ALineRate);
}

// The schemes the client's transfers are tried over: the service's own is https, and a line
// judged over TLS must name what it carried as over plain HTTP.
inline const GpScheme kSchemes[] = {GpScheme::Http, GpScheme::Https};
inline std::string SchemeName(const ::testing::TestParamInfo<GpScheme>& AInfo)
{
    return AInfo.param == GpScheme::Https ? "Https" : "Http";
}

// Starts the stand-in over AScheme on a free port; for https this process trusts the stand-in's
// certificate first.
inline bool Start(GpStandIn& AServer, GpScheme AScheme)
{
    if (AScheme == GpScheme::Https) GpStandIn::TrustTestAuthority();
    return AServer.Start(0, AScheme);
}

// The line's rate in kbit/s that scripts/real-line.sh set up for the real-line tests; 0 elsewhere.
inline int RealLineKbit()
{
    return qEnvironmentVariableIntValue("VEMITRA_REAL_LINE_KBIT");
}

// The client's own time-out, rate floor and wait for outputs that may still arrive, with the
// short pauses of the tests: as a photographer's program meets a real line.
inline void OwnTimings(TGPApi& AApi)
{
    const TGPTiming own;
    TGPTiming timing = FastTiming();
    timing.RateFloorBytesPerSecond = own.RateFloorBytesPerSecond;
    timing.RateFloorFrom = own.RateFloorFrom;
    timing.MayLandWait = own.MayLandWait;
    timing.MayLandPoll = own.MayLandPoll;
    AApi.SetTiming(timing);
    AApi.SetTimeOut(30000);
}

// Points the client at the stand-in, with the short waits and a time-out that a loaded machine
// still meets.
inline void ConnectTo(TGPApi& AApi, const GpStandIn& AServer)
{
    AApi.SetUrlAuth(AServer.UrlAuth());
    AApi.SetUrlApi(AServer.UrlApi());
    AApi.SetUrlUpload(AServer.UrlUpload());
    AApi.SetTiming(FastTiming());
    AApi.SetTimeOut(10000);
}

// A client logged in at a stand-in whose one job, "School", is the current job; with a folder for
// the files a test makes. The stand-in speaks the scheme Scheme() names.
class JobFixture : public ::testing::Test
{
protected:
    virtual GpScheme Scheme() const { return GpScheme::Http; }

    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(Start(Server, Scheme()));
        Api = std::make_unique<TGPApi>();
        ConnectTo(*Api, Server);
        Api->SetToken(Server.IssueToken());
        GpStandInJob job;
        job.Name = QStringLiteral("School");
        Job = Server.AddJob(job);
        Api->SetCurrentJobID(int(Job));
    }

    QStringList LogAll() const { return Bodies(Api->LogAll()); }
    QStringList LogFrom(int AFrom) const { return Bodies(Api->LogAll().mid(AFrom)); }

    QTemporaryDir Folder;
    GpStandIn Server;
    std::unique_ptr<TGPApi> Api;
    qint64 Job = 0;
};

} // namespace GpTest
