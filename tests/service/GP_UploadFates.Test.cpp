// The record of outputs whose upload has an unknown fate: until when a run waits for each, and by
// which names it knows them.
#include "GP_UploadFates.h"

#include "GP_Request.h"

#include <gtest/gtest.h>

TEST(GP_UploadFates, AnOutputIsWaitedForUntilItsBytesOnTheWayAndTheServicesTimeHavePassed)
{
    // A wait of 3 minutes after the body, bytes on their way at a floor of 20 KiB/s.
    const struct
    {
        const char* Name;
        qint64 OnTheWay;
        qint64 Floor;
        qint64 Until; // from a cut at 1000 ms
    } cases[] = {
        {"a body the service acknowledged whole", 0, 20480, 1000 + 180000},
        // The bytes still on their way arrive at the floor's rate at least: 2 s for 40 KiB.
        {"a body cut with 40 KiB unacknowledged", 40960, 20480, 1000 + 2000 + 180000},
        {"the client's default floor", 40960, 0,
         1000 + 40960 * 1000 / TGPRateFloor().BytesPerSecond + 180000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGPUploadFates fates;
        fates.SetRules(180000, c.Floor);
        EXPECT_EQ(fates.MayLand(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), c.OnTheWay, 1000),
                  c.Until);
        EXPECT_EQ(fates.WaitUntil(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 1000), c.Until);
        EXPECT_EQ(fates.WaitUntil(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), c.Until - 1), c.Until);
        // Its wait is over: a run sends it, once the service's list says it is not there.
        EXPECT_EQ(fates.WaitUntil(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), c.Until), std::nullopt);
    }

    // A later cut of the same output waits at least as long as the earlier one.
    TGPUploadFates fates;
    fates.SetRules(10000, 1000);
    EXPECT_EQ(fates.MayLand(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 5000, 0), 15000);
    EXPECT_EQ(fates.MayLand(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 0, 2000), 15000);
    EXPECT_EQ(fates.MayLand(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 0, 9000), 19000);
}

TEST(GP_UploadFates, AnOutputIsKnownByItsJobAlbumAndFileAsTheServiceListsThem)
{
    TGPUploadFates fates;
    fates.SetRules(60000, 20480);
    fates.MayLand(7, QStringLiteral(" Red "), QStringLiteral("/home/me/Export/Red/r1.jpg"), 0, 0);
    const struct
    {
        int Job;
        const char* Album;
        const char* File;
        bool Waits;
    } cases[] = {
        {7, "Red", "r1.jpg", true},
        {7, "RED", "C:\\Export\\R1.JPG", true},
        {7, "red", " r1.jpg ", true},
        // Another job with an album and a file of the same names: none of the first job's business.
        {8, "Red", "r1.jpg", false},
        {7, "Blue", "r1.jpg", false},
        {7, "Red", "r2.jpg", false},
        {7, "", "r1.jpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            fates.WaitUntil(c.Job, QString::fromUtf8(c.Album), QString::fromUtf8(c.File), 10).has_value(),
            c.Waits)
            << c.Job << " " << c.Album << " " << c.File;

    // Settled under any spelling of its names.
    fates.MayLand(8, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 0, 0);
    fates.Settle(7, QStringLiteral("red"), QStringLiteral("D:\\R1.jpg"));
    EXPECT_FALSE(fates.WaitUntil(7, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 10));
    EXPECT_TRUE(fates.WaitUntil(8, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 10));

    // Records whose wait is over go; the others stay.
    fates.MayLand(8, QStringLiteral("Red"), QStringLiteral("r2.jpg"), 0, 50000);
    fates.ForgetExpired(60000);
    EXPECT_FALSE(fates.WaitUntil(8, QStringLiteral("Red"), QStringLiteral("r1.jpg"), 0));
    EXPECT_TRUE(fates.WaitUntil(8, QStringLiteral("Red"), QStringLiteral("r2.jpg"), 60000));
}
