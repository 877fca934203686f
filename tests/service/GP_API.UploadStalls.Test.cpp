// Uploads to a service that stalls once it has the body, or stops taking it: the stall is the
// service's ("did not answer in time"), never the user's line, however large the body that went
// before it. The client reaches the stand-in through a raw front that answers the uploads badly.
#include "GpRawFront.h"
#include "UploadFixture.h"

#include <QElapsedTimer>

using namespace GpTest;

class GP_APIUploadStalls : public GP_APIUpload
{
protected:
    void SetUp() override
    {
        GP_APIUpload::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Front.Start(Server));
        Api->SetUrlUpload(Front.UrlUpload());
        // The client's rules at a small scale: a second of silence, the floor of 20 KB/s from the
        // second second after the first byte.
        TGPTiming timing = Api->Timing();
        timing.RateFloorBytesPerSecond = TGPRateFloor().BytesPerSecond;
        timing.RateFloorFrom = 2000;
        Api->SetTiming(timing);
        Api->SetTimeOut(1000);
    }

    // Runs the upload; its milliseconds.
    qint64 Upload()
    {
        QElapsedTimer watch;
        watch.start();
        EXPECT_FALSE(Api->TASK_UploadPhotos());
        return watch.elapsed();
    }

    void ExpectTheServicesStall() const
    {
        EXPECT_EQ(Api->UploadFailure(), QStringLiteral("The photo service did not answer in time."));
        EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("too slow")), 0) << Joined().toStdString();
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
    }

    QString Joined() const { return LogAll().join(QLatin1Char('\n')); }

    GpRawFront Front;
};

// The service stores each body, then sends its answer a byte every 100 ms: the 4 MiB that went
// before at full speed do not keep the request above the floor.
TEST_F(GP_APIUploadStalls, AServiceThatStoresThenTricklesItsAnswerDidNotAnswerInTime)
{
    const QStringList files = AddOutputs(QStringLiteral("big"), 2, 4 * 1024 * 1024);
    Front.SetBehaviour({GpRawMode::StoreThenTrickle, GpEndpoint::Upload, false, 100, 0, {}});
    const qint64 ms = Upload();
    ExpectTheServicesStall();
    // About the floor's start after the answer's first byte; a body counted toward the floor
    // would have held each for 4 MiB at 20 KB/s, over three minutes.
    EXPECT_LT(ms, 20000) << Joined().toStdString();
    ExpectEachStoredOnce(files);
}

// The service takes the head and 100 KB of a 4 MiB body, then reads no more: the line took those
// at once, and nothing of the run moves since.
TEST_F(GP_APIUploadStalls, AServiceThatStopsReadingTheBodyDidNotAnswerInTime)
{
    AddOutputs(QStringLiteral("big"), 1, 4 * 1024 * 1024);
    Front.SetBehaviour({GpRawMode::StopReading, GpEndpoint::Upload, false, 0, 100 * 1024, {}});
    const qint64 ms = Upload();
    ExpectTheServicesStall();
    EXPECT_LT(ms, 20000);
    EXPECT_TRUE(Server.Uploads().isEmpty());
}

// Interim answers without end, to the upload and to the album's creation, as fast as the
// connection takes them or one every 5 ms: the run ends in bounded time with a reason, nothing is
// stored and no album made, and the program does not crash.
TEST_F(GP_APIUploadStalls, InterimAnswersWithoutEndEndTheRunInBoundedTime)
{
    const struct
    {
        GpEndpoint Endpoint;
        int IntervalMs;
    } cases[] = {
        {GpEndpoint::Upload, 0},
        {GpEndpoint::Upload, 5},
        {GpEndpoint::CreateGallery, 0},
        {GpEndpoint::CreateGallery, 5},
    };
    Api->SetUrlApi(Front.UrlApi());
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Endpoint) << " " << c.IntervalMs);
        Api->UploadList().clear();
        const QString album =
            c.Endpoint == GpEndpoint::Upload ? QStringLiteral("Class A") : QStringLiteral("Class B");
        const QString file = MakeFile(QStringLiteral("card%1.jpg").arg(++index));
        AddItem(file, album);
        Front.SetBehaviour({GpRawMode::EndlessInterim, c.Endpoint, false, c.IntervalMs, 0, {}});
        const qint64 ms = Upload();
        EXPECT_LT(ms, 20000);
        EXPECT_FALSE(Api->UploadFailure().isEmpty());
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
        EXPECT_TRUE(Server.Uploads().isEmpty());
        EXPECT_FALSE(Server.GalleryNames(Job).contains(QStringLiteral("Class B")));
        ASSERT_FALSE(Front.Requests().isEmpty());
        EXPECT_EQ(Front.Requests().last().Endpoint, c.Endpoint);
    }
}
