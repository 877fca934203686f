// Replies longer than their kind allows: the service (or something posing as it) answers with a
// body far beyond the limit, announced or not, or without end. The operation fails with an error
// line, writes nothing and reads no more than the limit.
#include "GP_API.h"

#include "GpStandIn.h"
#include "GpTestSupport.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace GpTest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The operations' limits in these tests: low, so that a run is quick, and far below what the
// stand-in offers.
constexpr qint64 kLowLimit = 1 * kMiB;
constexpr qint64 kOffered = 256 * kMiB;

// How much the process's peak memory may grow while it refuses a reply: a few times the low
// limit, for Qt's buffers and the client's own working memory.
constexpr qint64 kPeakGrowth = 48 * kMiB;

} // namespace

class GP_APILimits : public JobFixture
{
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        if (HasFatalFailure()) return;
        Import = QDir(Folder.path()).filePath(QStringLiteral("Import"));
        RawFolder = QDir(Folder.path()).filePath(QStringLiteral("Raw"));
        ASSERT_TRUE(QDir().mkpath(RawFolder));
        GpStandInPhoto photo;
        photo.JobId = Job;
        photo.GalleryId = Server.AddGallery(Job, QStringLiteral("Class 1a"));
        photo.FileName = QStringLiteral("IMG_0001.jpg");
        photo.Bytes = QByteArray(3000, 'p');
        Server.AddPhoto(photo);
        ASSERT_TRUE(Api->GetCsv(false));
        ASSERT_EQ(Api->Csv().Count(), 1);
        Api->SetSaveRawCSV(true);
        Api->SetSaveRawCSVFolder(RawFolder);
    }

    QStringList FilesIn(const QString& AFolder) const
    {
        return QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString Import;
    QString RawFolder;
};

TEST(GP_APILimitsDefaults, OneLimitPerKindOfReply)
{
    const TGPReplyLimits limits;
    EXPECT_EQ(limits.Json, 16 * kMiB);
    EXPECT_EQ(limits.CsvExport, 256 * kMiB);
    EXPECT_EQ(limits.Photo, 256 * kMiB);
    const TGPApi api;
    EXPECT_EQ(api.ReplyLimits().Json, limits.Json);
    EXPECT_EQ(api.ReplyLimits().CsvExport, limits.CsvExport);
    EXPECT_EQ(api.ReplyLimits().Photo, limits.Photo);
}

TEST_F(GP_APILimits, OversizedRepliesFailTheOperationWriteNothingAndStaySmall)
{
    struct Kind
    {
        const char* Name;
        GpEndpoint Endpoint;
        std::function<bool()> Run;
        const char* ErrorLine; // the start of the line that reports the refusal
        int Lines;             // how often it is logged (the CSV fetch tries five times)
    };
    const Kind kinds[] = {
        {"job list (JSON)", GpEndpoint::Jobs, [&] { return Api->GetJobs(); },
         "[GTJ]: EGPNetworkError: The reply ", 1},
        {"CSV export, background", GpEndpoint::ExportCsv,
         [&] {
             Api->SetGetCSVAsync(true);
             return Api->GetCsv(false);
         },
         "[GEA1]: EGPNetworkError: The reply ", 5},
        {"CSV export, in line", GpEndpoint::ExportCsv,
         [&] {
             Api->SetGetCSVAsync(false);
             return Api->GetCsv(false);
         },
         "[GEM]: EGPNetworkError: The reply ", 5},
        {"photo, parallel", GpEndpoint::PhotoFile, [&] { return Api->TASK_GetPhotos(Import, 1); },
         "[DTC2]: EGPNetworkError: The reply ", 1},
        {"photo, one after another", GpEndpoint::PhotoFile, [&] { return Api->GetPhotos(Import); },
         "[GPH1]: EGPNetworkError: The reply ", 1},
    };
    TGPReplyLimits limits;
    limits.Json = kLowLimit;
    limits.CsvExport = kLowLimit;
    limits.Photo = kLowLimit;
    Api->SetReplyLimits(limits);

    for (const Kind& kind : kinds)
        for (const qint64 bytes : {kOffered, qint64(-1)})
            for (const bool announced : {true, false}) {
                SCOPED_TRACE(kind.Name);
                SCOPED_TRACE(bytes);
                SCOPED_TRACE(announced);
                Server.ClearFaults();
                Server.SetHugeReply(kind.Endpoint, bytes, announced);
                const int from = Api->LogAll().size();
                const bool measured = ResetPeakMemory();
                const qint64 before = PeakMemory();

                EXPECT_FALSE(kind.Run());

                if (measured) {
                    EXPECT_LT(PeakMemory() - before, kPeakGrowth);
                }
                const QStringList lines = LogFrom(from);
                const QString refusal =
                    announced ? QStringLiteral("announces %1 bytes, more than the 1048576 allowed")
                                    .arg(bytes < 0 ? qint64(1) << 40 : bytes)
                              : QStringLiteral("is longer than the 1048576 bytes allowed");
                EXPECT_EQ(CountContaining(lines, QString::fromUtf8(kind.ErrorLine) + refusal), kind.Lines)
                    << lines.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(FilesIn(Import), QStringList());
                EXPECT_EQ(FilesIn(RawFolder), QStringList());
            }
    // The table the CSV fetches failed on stays as the last good fetch left it.
    EXPECT_EQ(Api->Csv().Count(), 1);
    EXPECT_EQ(Api->Jobs().Count(), 0);
}

TEST_F(GP_APILimits, TheDefaultLimitHoldsAgainstAnEndlessReply)
{
    Server.SetHugeReply(GpEndpoint::Jobs, -1, false);
    const int from = Api->LogAll().size();
    const bool measured = ResetPeakMemory();
    const qint64 before = PeakMemory();
    EXPECT_FALSE(Api->GetJobs());
    if (measured) {
        EXPECT_LT(PeakMemory() - before, 16 * kMiB + kPeakGrowth);
    }
    EXPECT_EQ(CountContaining(LogFrom(from),
                              QStringLiteral("[GTJ]: EGPNetworkError: The reply is longer than the 16777216 "
                                             "bytes allowed")),
              1);
}

TEST_F(GP_APILimits, RepliesToRequestsThatSendABodyAreRefusedToo)
{
    // The login sends its form: Qt does not hold such a reply back to the read buffer's bound, so
    // only the refusal is shown here, not the memory.
    TGPReplyLimits limits;
    limits.Json = kLowLimit;
    Api->SetReplyLimits(limits);
    Server.SetHugeReply(GpEndpoint::Login, 8 * kMiB, false);
    const int from = Api->LogAll().size();
    EXPECT_FALSE(Api->GetToken());
    EXPECT_EQ(Api->Token(), QString());
    EXPECT_EQ(
        CountContaining(
            LogFrom(from),
            QStringLiteral("[GTK]: EGPNetworkError: The reply is longer than the 1048576 bytes allowed")),
        1);
}

TEST_F(GP_APILimits, APhotoAddressThatIsNoWebAddressIsNeverRead)
{
    // The record names a local file as the photo's address.
    QFile secret(QDir(Folder.path()).filePath(QStringLiteral("secret.jpg")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("local bytes");
    secret.close();
    const QByteArray record =
        QByteArrayLiteral("{\"id\": \"1\", \"file_name\": \"IMG_0001.jpg\", \"url\": {\"original\": \"") +
        QUrl::fromLocalFile(secret.fileName()).toEncoded() + QByteArrayLiteral("\"}}");
    Server.SetRawReply(GpEndpoint::PhotoRecord, 200, record);
    Api->SetPhotoCRCCheck(false);
    const int from = Api->LogAll().size();
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("[DTC2]: EGPNetworkError: \"file://")), 1)
        << LogFrom(from).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FilesIn(Import), QStringList());
}
