// The operator's sentence for a failure, and the cause that most failed photos share.
#include "GP_Failure.h"

#include "GP_Json.h"
#include "GP_Transport.h"

#include <gtest/gtest.h>

// Each case turns one exception into a failure with TGPFailure::Of and checks its kind and both
// sentences, Text() for one operation and Text(3) for three photos; causes that concern the line
// or the login read alike either way, while NotFound, BadReply and Transfer name the photo count
// when counted.
TEST(GP_Failure, ExceptionsBecomeTheirSentence)
{
    const struct
    {
        std::exception_ptr Error;
        // Whether the request carried a login: only then does a 401 become LoginRefused, otherwise
        // it stays a plain Status answer.
        bool WithLogin;
        TGPFailureKind Kind;
        const char* One;  // for an operation
        const char* Many; // for 3 photos
    } cases[] = {
        {std::make_exception_ptr(EGPNetworkError(QStringLiteral("Connection refused"), true)), true,
         TGPFailureKind::Unreachable, "The photo service cannot be reached: Connection refused.",
         "The photo service cannot be reached: Connection refused."},
        {std::make_exception_ptr(
             EGPTimeOut(QStringLiteral("The request timed out: nothing came for 30000 ms"))),
         true, TGPFailureKind::TimeOut, "The photo service did not answer in time.",
         "The photo service did not answer in time."},
        // A line too slow says so with the rate it moved, however many photos it ended.
        {std::make_exception_ptr(EGPTooSlow(
             QStringLiteral("The connection is too slow: 2100 bytes in 1000 ms, less than 20480 bytes per "
                            "second"),
             2100)),
         true, TGPFailureKind::TooSlow, "The connection to the photo service is too slow: 2 KB/s.",
         "The connection to the photo service is too slow: 2 KB/s."},
        {std::make_exception_ptr(EGPStatusError(QStringLiteral("401 Unauthorized"))), true,
         TGPFailureKind::LoginRefused, "The photo service no longer accepts the login: please log in again.",
         "The photo service no longer accepts the login: please log in again."},
        // The file host needs no login: its 401 is only a status.
        {std::make_exception_ptr(EGPStatusError(QStringLiteral("401 Unauthorized"))), false,
         TGPFailureKind::Status, "The photo service answered 401 Unauthorized.",
         "The photo service answered 401 Unauthorized."},
        {std::make_exception_ptr(EGPStatusError(QStringLiteral("404 Not Found"))), false,
         TGPFailureKind::NotFound, "The photo service answered 404 Not Found.",
         "3 photos were not found on the service (404)."},
        {std::make_exception_ptr(EGPJsonError(QStringLiteral("The photo record is no JSON object"))), true,
         TGPFailureKind::BadReply,
         "The reply of the photo service could not be read: The photo record is no JSON object.",
         "The service's records of 3 photos could not be read."},
        {std::make_exception_ptr(EGPNetworkError(QStringLiteral("The reply broke off after 5 of 9 bytes"))),
         false, TGPFailureKind::Transfer, "The transfer failed: The reply broke off after 5 of 9 bytes.",
         "3 photos could not be fetched: The reply broke off after 5 of 9 bytes."},
        {std::make_exception_ptr(
             EGPAnswerLost(QStringLiteral("The connection ended before the service answered"))),
         true, TGPFailureKind::AnswerLost, "The connection to the photo service ended before it answered.",
         "The connection to the photo service ended before it answered."},
        // A success answer before the service had the request whole is none: nothing was stored.
        {std::make_exception_ptr(EGPAnsweredEarly(
             QStringLiteral("The service answered 201 before it had acknowledged the whole request"))),
         true, TGPFailureKind::AnsweredEarly, "The photo service answered before it had the upload.",
         "The photo service answered before it had the upload."},
        // The service ended the connection: the socket's own words are none of the operator's.
        {std::make_exception_ptr(EGPConnectionEnded(QStringLiteral("Invalid socket descriptor"), true)), true,
         TGPFailureKind::ConnectionEnded, "The photo service ended the connection during the upload.",
         "The photo service ended the connection during the upload."},
        {std::make_exception_ptr(
             EFileError(QStringLiteral("Cannot write \"/j/a.jpg\": No space left on device"))),
         false, TGPFailureKind::File, "Cannot write \"/j/a.jpg\": No space left on device.",
         "Cannot write \"/j/a.jpg\": No space left on device."},
    };
    for (const auto& c : cases) {
        const TGPFailure failure = TGPFailure::Of(c.Error, c.WithLogin);
        // The failure's Detail is traced so that a mismatch shows which case it came from.
        SCOPED_TRACE(failure.Detail.toStdString());
        EXPECT_EQ(failure.Kind, c.Kind);
        EXPECT_EQ(failure.Text(), QString::fromUtf8(c.One));
        EXPECT_EQ(failure.Text(3), QString::fromUtf8(c.Many));
    }
    // Built directly with an empty detail, a NotFound counted once takes the singular "1 photo
    // was".
    const TGPFailure notFound{TGPFailureKind::NotFound, QString()};
    EXPECT_EQ(notFound.Text(1), QStringLiteral("1 photo was not found on the service (404)."));
    // CrcMismatch comes from no exception here, and its counted sentence needs no detail.
    const TGPFailure differs{TGPFailureKind::CrcMismatch, QString()};
    EXPECT_EQ(differs.Text(1), QStringLiteral("1 photo did not match its checksum."));
    // A default failure reads as the empty string.
    EXPECT_EQ(TGPFailure().Text(), QString());
}

// RateText shows bytes below 1024 and whole KB, rounded down, from there on, with no larger unit:
// 2047 gives 1 KB/s, 20479 gives 19 KB/s and 10485760 gives 10240 KB/s; a negative rate reads as 0
// bytes/s.
TEST(GP_Failure, ALinesRateAsTheOperatorReadsIt)
{
    const struct
    {
        qint64 BytesPerSecond;
        const char* Text;
    } cases[] = {
        {-5, "0 bytes/s"},
        {0, "0 bytes/s"},
        {300, "300 bytes/s"},
        {1023, "1023 bytes/s"},
        {1024, "1 KB/s"},
        {2047, "1 KB/s"},
        {2560, "2 KB/s"},
        // Just below a floor of 20 KB/s is below it.
        {20479, "19 KB/s"},
        {65536, "64 KB/s"},
        {10485760, "10240 KB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGPFailure::RateText(c.BytesPerSecond), QString::fromUtf8(c.Text)) << c.BytesPerSecond;
    // Every request the line ended is one cause, whatever rate each saw.
    const TGPFailure slowA{TGPFailureKind::TooSlow, TGPFailure::RateText(2048)};
    const TGPFailure slowB{TGPFailureKind::TooSlow, TGPFailure::RateText(4096)};
    const TGPFailure notFound{TGPFailureKind::NotFound, QStringLiteral("404 Not Found")};
    EXPECT_EQ(TGPFailure::MostFrequent({notFound, slowA, notFound, slowB, slowB}),
              QStringLiteral("The connection to the photo service is too slow: 2 KB/s."));
}

// MostFrequent counts each cause and returns the sentence of the largest, counted with Text(n),
// and default failures add nothing to any count.
TEST(GP_Failure, TheCauseMostPhotosShareIsNamedWithItsCount)
{
    const TGPFailure notFound{TGPFailureKind::NotFound, QStringLiteral("404 Not Found")};
    const TGPFailure refused{TGPFailureKind::Unreachable, QStringLiteral("Connection refused")};
    const TGPFailure closed{TGPFailureKind::Unreachable, QStringLiteral("Connection closed")};
    const TGPFailure fullA{TGPFailureKind::File,
                           QStringLiteral("Cannot write \"/j/a.jpg\": No space left on device")};
    const TGPFailure fullB{TGPFailureKind::File,
                           QStringLiteral("Cannot write \"/j/b.jpg\": No space left on device")};
    // An empty list and a list of only default failures both give the empty string.
    const struct
    {
        std::vector<TGPFailure> Failures;
        const char* Expected;
    } cases[] = {
        {{}, ""},
        {{TGPFailure(), TGPFailure()}, ""},
        {{refused, notFound, notFound, TGPFailure(), notFound},
         "3 photos were not found on the service (404)."},
        // Different causes of one kind are apart; equally frequent ones: the earliest.
        {{closed, refused, refused, closed}, "The photo service cannot be reached: Connection closed."},
        // One full disk, whatever file met it: the first file named.
        {{fullA, notFound, fullB}, "Cannot write \"/j/a.jpg\": No space left on device."},
    };
    // Each expected sentence is printed with its case so that a failing one is named.
    for (const auto& c : cases)
        EXPECT_EQ(TGPFailure::MostFrequent(c.Failures), QString::fromUtf8(c.Expected)) << c.Expected;
}

// OfUpload reads an upload's errors: a JSON error means the answer was no upload receipt
// (NoReceipt) rather than an unreadable photo record, a 401 is LoginRefused, and a 404 reads as
// the service's plain answer.
TEST(GP_Failure, AnUploadsFailureIsTheServicesAnswerNotAPhotoOfIt)
{
    // Each error is wrapped in an exception_ptr here so that every check below stays one line.
    const auto of = [](auto AError) { return TGPFailure::OfUpload(std::make_exception_ptr(AError)); };
    const TGPFailure page = of(EGPJsonError(QStringLiteral("The member \"resource_id\" is missing")));
    EXPECT_EQ(page.Kind, TGPFailureKind::NoReceipt);
    EXPECT_EQ(page.Text(), QStringLiteral("The photo service answered something that is no upload receipt."));
    const TGPFailure notFound = of(EGPStatusError(QStringLiteral("404 Not Found")));
    const TGPFailure status = of(EGPStatusError(QStringLiteral("500 Internal Server Error")));
    EXPECT_EQ(notFound.Text(), QStringLiteral("The photo service answered 404 Not Found."));
    EXPECT_EQ(of(EGPStatusError(QStringLiteral("401 Unauthorized"))).Kind, TGPFailureKind::LoginRefused);
    // Counted per upload, the sentence names no photos and no fetch.
    const TGPFailure cut{TGPFailureKind::Transfer, QStringLiteral("Connection reset")};
    // With false the causes are counted per upload, so the winner reads as its one-operation
    // Text(): two Transfer failures beat one NoReceipt and one Status, giving "The transfer
    // failed", not "photos could not be fetched".
    EXPECT_EQ(TGPFailure::MostFrequent({page, cut, cut, status}, false),
              QStringLiteral("The transfer failed: Connection reset."));
    // The receipt failure appears twice against one each of the two status answers, so its own
    // uncounted sentence wins.
    EXPECT_EQ(TGPFailure::MostFrequent({page, notFound, status, page}, false), page.Text());
}
