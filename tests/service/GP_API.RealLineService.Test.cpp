// Uploads to a service that misbehaves, over a real rate-limited line, with the client's own
// time-out, rate floor and wait for outputs that may still arrive: the stand-in, its raw front and
// the client run in a network namespace whose loopback a token bucket limits
// (scripts/real-line.sh KBIT 'RealLineService.*'). Elsewhere they are disabled, as they need root
// and take minutes.
#include "GpRawFront.h"
#include "UploadFixture.h"

#include <QElapsedTimer>
#include <iostream>

using namespace GpTest;

namespace {

const QString kLate = QStringLiteral("The photo service did not answer in time.");

} // namespace

class RealLineService : public GP_APIUpload
{
protected:
    void SetUp() override
    {
        if (RealLineKbit() <= 0) GTEST_SKIP() << "runs over the line that scripts/real-line.sh sets up";
        GP_APIUpload::SetUp();
        if (HasFatalFailure()) return;
        OwnTimings(*Api);
        ASSERT_TRUE(Front.Start(Server));
        Api->SetUrlUpload(Front.UrlUpload());
        Api->SetUrlApi(Front.UrlApi());
    }

    // Runs the upload and says how it ended and when; whether it succeeded.
    bool Upload(const QString& AWhat)
    {
        QElapsedTimer watch;
        watch.start();
        const bool success = Api->TASK_UploadPhotos();
        std::cout << "  " << AWhat.toStdString() << ": "
                  << (success ? std::string("Success") : Api->UploadFailure().toStdString()) << " after "
                  << watch.elapsed() / 1000.0 << " s" << std::endl;
        LastMs = watch.elapsed();
        return success;
    }

    static GpRawBehaviour Behaviour(GpRawMode AMode, GpEndpoint AEndpoint = GpEndpoint::Upload,
                                    int AIntervalMs = 0, qint64 ABytes = 0)
    {
        return {AMode, AEndpoint, false, AIntervalMs, ABytes, {}};
    }

    GpRawFront Front;
    qint64 LastMs = 0;
};

// The service stores each of two 4 MiB outputs, then sends its answer a byte a second.
TEST_F(RealLineService, DISABLED_AServiceThatStoresThenTricklesItsAnswerDidNotAnswerInTime)
{
    const QStringList files = AddOutputs(QStringLiteral("big"), 2, 4 * 1024 * 1024);
    Front.SetBehaviour(Behaviour(GpRawMode::StoreThenTrickle, GpEndpoint::Upload, 1000));
    EXPECT_FALSE(Upload(QStringLiteral("stores, then trickles its answer")));
    EXPECT_EQ(Api->UploadFailure(), kLate);
    EXPECT_LT(LastMs, 3 * 60000);
    ExpectEachStoredOnce(files);
}

// The service takes 200 KB of a 4 MiB body, then reads no more.
TEST_F(RealLineService, DISABLED_AServiceThatStopsReadingABodyDidNotAnswerInTime)
{
    AddOutputs(QStringLiteral("big"), 1, 4 * 1024 * 1024);
    Front.SetBehaviour(Behaviour(GpRawMode::StopReading, GpEndpoint::Upload, 0, 200 * 1024));
    EXPECT_FALSE(Upload(QStringLiteral("stops reading the body")));
    EXPECT_EQ(Api->UploadFailure(), kLate);
    EXPECT_TRUE(Server.Uploads().isEmpty());
}

// Interim answers without end to the upload and to an album's creation, as fast as they go and
// one a second.
TEST_F(RealLineService, DISABLED_InterimAnswersWithoutEndEndTheRunInBoundedTime)
{
    int index = 0;
    for (const GpEndpoint endpoint : {GpEndpoint::Upload, GpEndpoint::CreateGallery})
        for (const int interval : {0, 1000}) {
            SCOPED_TRACE(testing::Message() << int(endpoint) << " " << interval);
            Api->UploadList().clear();
            AddItem(MakeFile(QStringLiteral("card%1.jpg").arg(++index)),
                    endpoint == GpEndpoint::Upload ? QStringLiteral("Class A") : QStringLiteral("Class B"));
            Front.SetBehaviour(Behaviour(GpRawMode::EndlessInterim, endpoint, interval));
            EXPECT_FALSE(Upload(QStringLiteral("interim answers without end, %1, every %2 ms")
                                    .arg(endpoint == GpEndpoint::Upload ? "upload" : "album")
                                    .arg(interval)));
            EXPECT_LT(LastMs, 3 * 60000);
            EXPECT_TRUE(Server.Uploads().isEmpty());
        }
}

// The service stores each of eight 1 MiB outputs 100 s after it has its body; a second run
// starts at once.
TEST_F(RealLineService, DISABLED_AServiceThatStoresLateGetsEachOutputOnce)
{
    const QStringList files = AddOutputs(QStringLiteral("late"), 8, 1024 * 1024);
    Server.SetUploadProcessing(100000);
    EXPECT_FALSE(Upload(QStringLiteral("run 1")));
    EXPECT_EQ(Api->UploadFailure(), kLate);
    EXPECT_TRUE(Upload(QStringLiteral("run 2, at once")));
    ExpectEachStoredOnce(files);
}

// The service swallows the bodies and never stores them; a second run starts at once.
TEST_F(RealLineService, DISABLED_WhatTheServiceSwallowedGoesAgainAfterTheWait)
{
    const QStringList files = AddOutputs(QStringLiteral("swallowed"), 2, 256 * 1024);
    Front.SetBehaviour(Behaviour(GpRawMode::Swallow));
    EXPECT_FALSE(Upload(QStringLiteral("run 1")));
    EXPECT_EQ(Api->UploadFailure(), kLate);
    Front.SetBehaviour(GpRawBehaviour());
    EXPECT_TRUE(Upload(QStringLiteral("run 2, at once")));
    EXPECT_GE(LastMs, Api->Timing().MayLandWait - 60000);
    ExpectEachStoredOnce(files);
}
