// Imports over a real rate-limited line, with the client's own time-out and rate floor: the
// stand-in and the client run in a network namespace whose loopback a token bucket limits
// (scripts/real-line.sh KBIT 'RealLineImport.*'). Elsewhere they are disabled, as they need root
// and take minutes.
#include "GpTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <iostream>

using namespace GpTest;

class RealLineImport : public JobFixture
{
protected:
    void SetUp() override
    {
        LineKbit = RealLineKbit();
        if (LineKbit <= 0) GTEST_SKIP() << "runs over the line that scripts/real-line.sh sets up";
        JobFixture::SetUp();
        if (HasFatalFailure()) return;
        OwnTimings(*Api);
        Gallery = Server.AddGallery(Job, QStringLiteral("Class 1a"));
        Import = QDir(Folder.path()).filePath(QStringLiteral("Job/Import"));
    }

    // ACount photos of ABytes each; their identifiers.
    QStringList AddPhotos(int ACount, int ABytes)
    {
        QStringList ids;
        for (int i = 0; i < ACount; ++i) {
            GpStandInPhoto photo;
            photo.JobId = Job;
            photo.GalleryId = Gallery;
            photo.FileName = QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
            photo.Bytes = GpStandIn::MakePortraitJpeg(i, 120, 160, ABytes);
            ids << Server.AddPhoto(photo);
        }
        EXPECT_TRUE(Api->GetCsv(false));
        return ids;
    }

    // The line's rate from now on.
    static void SetLine(int AKbit)
    {
        const int code = QProcess::execute(
            QStringLiteral("tc"),
            {QStringLiteral("qdisc"), QStringLiteral("change"), QStringLiteral("dev"), QStringLiteral("lo"),
             QStringLiteral("root"), QStringLiteral("tbf"), QStringLiteral("rate"),
             QStringLiteral("%1kbit").arg(AKbit), QStringLiteral("burst"), QStringLiteral("16kbit"),
             QStringLiteral("latency"), QStringLiteral("2s")});
        EXPECT_EQ(code, 0);
    }

    static void Report(const QString& AWhat, qint64 AMs)
    {
        std::cout << "  " << AWhat.toStdString() << ": " << AMs / 1000.0 << " s" << std::endl;
    }

    int LineKbit = 0;
    qint64 Gallery = 0;
    QString Import;
};

// 12 x 2 MiB over the line (2000 kbit/s), which drops to 16 kbit/s for good at the 20th second.
TEST_F(RealLineImport, DISABLED_ALineThatDropsForGoodIsNamedTooSlowWithinFiveMinutes)
{
    AddPhotos(12, 2 * 1024 * 1024);
    QElapsedTimer sinceDrop;
    QTimer::singleShot(20000, [&] {
        SetLine(16);
        sinceDrop.start();
    });
    QElapsedTimer run;
    run.start();
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 3));
    Report(QStringLiteral("ended \"%1\", after the drop").arg(Api->DownloadFailure()), sinceDrop.elapsed());
    Report(QStringLiteral("the whole run"), run.elapsed());
    SetLine(LineKbit);
    ASSERT_TRUE(sinceDrop.isValid());
    EXPECT_LT(sinceDrop.elapsed(), 5 * 60000);
    EXPECT_TRUE(Api->DownloadFailure().contains(QStringLiteral("too slow")))
        << Api->DownloadFailure().toStdString();
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("Download Loop 2")), 0);
}

// The sample job's twelve small photos on a fast line, two of which trickle a byte a second side by
// side once the others are whole: each the service's stall, asked for again in every pass.
TEST_F(RealLineImport, DISABLED_TwoPhotosThatStallTogetherAreTheServicesStallInEveryPass)
{
    const QStringList ids = AddPhotos(12, 0);
    Server.SetPhotoFault(ids[1], GpPhotoFault::Trickle);
    Server.SetPhotoFault(ids[7], GpPhotoFault::Trickle);
    Server.SetTrickleInterval(1000);
    // As the import screen fetches: the photos that are whole stay.
    Api->SetDownloadOverwrite(false);
    QElapsedTimer run;
    run.start();
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 3));
    Report(QStringLiteral("ended \"%1\"").arg(Api->DownloadFailure()), run.elapsed());
    EXPECT_EQ(Api->NumPhotosWhole(), 10);
    EXPECT_EQ(Api->DownloadFailure(), QStringLiteral("The photo service did not answer in time."));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 10 + 3 * 2);
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("too slow")), 0);
}
