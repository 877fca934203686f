/*
 * Turns a request's exception into an operator's failure and its sentence, and picks the cause
 * that most failures of a run share. Of maps each caught exception type to a kind with a detail;
 * OfUpload and OfStatus refine that mapping for uploads and status replies. Key groups failures so
 * that equal causes count together, MostFrequent counts them by key and keeps the earliest of
 * each, and Text words the winner for one operation or for a number of photos.
 */
#include "GP_Failure.h"

#include "GP_Json.h"
#include "GP_Request.h"

#include <map>

namespace {

// A sentence ends with one full stop, whatever its last part brought.
QString Sentence(QString AText)
{
    // Trailing dots are stripped before one is added, so "Connection refused." and "Connection
    // refused" both end as "Connection refused.".
    AText = AText.trimmed();
    while (AText.endsWith(QLatin1Char('.')))
        AText.chop(1);
    return AText + QLatin1Char('.');
}

// "1 photo was ..." / "3 photos were ...".
QString Photos(int ACount, const char* AOne, const char* AMany)
{
    return ACount == 1 ? QStringLiteral("1 photo ") + QLatin1String(AOne)
                       : QStringLiteral("%1 photos ").arg(ACount) + QLatin1String(AMany);
}

// The system's reason at the end of a file failure ("Cannot write "x": No space left on device"),
// so that the same reason for several files counts as one failure.
QString FileReason(const QString& ADetail)
{
    // The last ": " is taken, so a reason is cut off even when the quoted file name holds a colon;
    // without one the whole detail is the reason.
    const qsizetype colon = ADetail.lastIndexOf(QStringLiteral(": "));
    return colon < 0 ? ADetail : ADetail.mid(colon + 2);
}

} // namespace

QString TGPFailure::Key() const
{
    // Kinds not listed keep an empty cause, so every time-out, every 404 and every checksum
    // mismatch counts as one failure whatever its detail.
    QString cause;
    switch (Kind) {
    case TGPFailureKind::Unreachable:
    case TGPFailureKind::Status:
    case TGPFailureKind::NoAlbum: // each album's failure is a cause of its own
        cause = Detail;
        break;
    case TGPFailureKind::File:
        cause = FileReason(Detail);
        break;
    default:
        break;
    }
    // The kind's number keeps kinds apart even where causes match: a full disk's "Cannot write
    // "a": No space left on device" gives "8|No space left on device", shared by every file that
    // failed for that reason.
    return QString::number(int(Kind)) + QLatin1Char('|') + cause;
}

QString TGPFailure::Text(int ACount) const
{
    switch (Kind) {
    case TGPFailureKind::None:
        return QString();
    case TGPFailureKind::Unreachable:
        return Sentence(QStringLiteral("The photo service cannot be reached: ") + Detail);
    case TGPFailureKind::TimeOut:
        return QStringLiteral("The photo service did not answer in time.");
    case TGPFailureKind::LoginRefused:
        return QStringLiteral("The photo service no longer accepts the login: please log in again.");
    case TGPFailureKind::NotFound:
        if (ACount > 0)
            return Photos(ACount, "was not found on the service (404).",
                          "were not found on the service (404).");
        // Without a count, the 404's status line is the sentence.
        return Sentence(QStringLiteral("The photo service answered ") + Detail);
    case TGPFailureKind::Status:
        return Sentence(QStringLiteral("The photo service answered ") + Detail);
    case TGPFailureKind::CrcMismatch:
        return ACount > 0 ? Photos(ACount, "did not match its checksum.", "did not match their checksum.")
                          : QStringLiteral("The photo did not match its checksum.");
    case TGPFailureKind::BadReply:
        if (ACount > 0)
            return ACount == 1
                       ? QStringLiteral("The service's record of 1 photo could not be read.")
                       : QStringLiteral("The service's records of %1 photos could not be read.").arg(ACount);
        return Sentence(QStringLiteral("The reply of the photo service could not be read: ") + Detail);
    case TGPFailureKind::Transfer:
        if (ACount > 0)
            return Sentence(Photos(ACount, "could not be fetched: ", "could not be fetched: ") + Detail);
        return Sentence(QStringLiteral("The transfer failed: ") + Detail);
    case TGPFailureKind::File:
    case TGPFailureKind::Other:
        return Sentence(Detail);
    case TGPFailureKind::NoReceipt:
        return QStringLiteral("The photo service answered something that is no upload receipt.");
    case TGPFailureKind::NoAlbum:
        return Sentence(Detail);
    case TGPFailureKind::NotLoggedIn:
        return QStringLiteral("You are not logged in to the photo service: please log in first.");
    case TGPFailureKind::AnswerLost:
        return QStringLiteral("The connection to the photo service ended before it answered.");
    case TGPFailureKind::TooSlow:
        return Sentence(QStringLiteral("The connection to the photo service is too slow: ") + Detail);
    case TGPFailureKind::AnsweredEarly:
        return QStringLiteral("The photo service answered before it had the upload.");
    case TGPFailureKind::ConnectionEnded:
        return QStringLiteral("The photo service ended the connection during the upload.");
    }
    // Reached only by a value outside the enumerators, since every kind returns above.
    return Sentence(Detail);
}

TGPFailure TGPFailure::OfUpload(const std::exception_ptr& AError)
{
    // Uploads always carry the login, so a 401 to one still reads as a refused login.
    TGPFailure failure = Of(AError, true);
    if (failure.Kind == TGPFailureKind::BadReply) failure.Kind = TGPFailureKind::NoReceipt;
    if (failure.Kind == TGPFailureKind::NotFound) failure.Kind = TGPFailureKind::Status;
    return failure;
}

QString TGPFailure::RateText(qint64 ABytesPerSecond)
{
    // Cut, not rounded: a rate just below the floor never reads as the floor itself.
    const qint64 rate = qMax(qint64(0), ABytesPerSecond);
    // Negative rates read as 0; 1023 gives "1023 bytes/s", 1535 gives "1 KB/s" and 2047 still "1
    // KB/s".
    if (rate < 1024) return QStringLiteral("%1 bytes/s").arg(rate);
    return QStringLiteral("%1 KB/s").arg(rate / 1024);
}

TGPFailure TGPFailure::OfStatus(int AStatus, const QString& AStatusLine, bool AWithLogin)
{
    // Without the login a 401 is an answer like any other and falls through to Status.
    if (AStatus == 401 && AWithLogin) return {TGPFailureKind::LoginRefused, AStatusLine};
    if (AStatus == 404) return {TGPFailureKind::NotFound, AStatusLine};
    return {TGPFailureKind::Status, AStatusLine};
}

TGPFailure TGPFailure::Of(const std::exception_ptr& AError, bool AWithLogin)
{
    try {
        // Handlers are tried in order and the first that matches wins, so an exception that fits
        // several takes the earliest one's kind.
        std::rethrow_exception(AError);
    } catch (const EGPTooSlow& E) {
        return {TGPFailureKind::TooSlow, RateText(E.BytesPerSecond())};
    } catch (const EGPTimeOut& E) {
        return {TGPFailureKind::TimeOut, E.Message()};
    } catch (const EGPAnswerLost& E) {
        return {TGPFailureKind::AnswerLost, E.Message()};
    } catch (const EGPAnsweredEarly& E) {
        return {TGPFailureKind::AnsweredEarly, E.Message()};
    } catch (const EGPConnectionEnded& E) {
        // The socket's own words ("Invalid socket descriptor") tell the operator nothing.
        return {TGPFailureKind::ConnectionEnded, E.Message()};
    } catch (const EGPNetworkError& E) {
        // The first word of "404 Not Found" gives 404; a first word that is no number gives 0,
        // which OfStatus reads as Status.
        return {E.Unreachable() ? TGPFailureKind::Unreachable : TGPFailureKind::Transfer, E.Message()};
    } catch (const EGPStatusError& E) {
        // The message is the status line: the code, a blank and the reason phrase.
        return OfStatus(E.Message().section(QLatin1Char(' '), 0, 0).toInt(), E.Message(), AWithLogin);
    } catch (const EGPJsonError& E) {
        return {TGPFailureKind::BadReply, E.Message()};
    } catch (const EFileError& E) {
        return {TGPFailureKind::File, E.Message()};
    } catch (const Exception& E) {
        return {TGPFailureKind::Other, E.Message()};
    } catch (const std::exception& E) {
        return {TGPFailureKind::Other, QString::fromUtf8(E.what())};
    } catch (...) {
        return {TGPFailureKind::Other, QStringLiteral("Unknown error")};
    }
}

QString TGPFailure::MostFrequent(const std::vector<TGPFailure>& AFailures, bool ACountPhotos)
{
    // Per key: how often, and the first failure of it (whose detail the sentence names).
    std::map<QString, std::pair<int, size_t>> counts;
    // None entries are skipped, so a list of only successes yields an empty string.
    for (size_t i = 0; i < AFailures.size(); ++i) {
        if (AFailures[i].IsNone()) continue;
        // try_emplace inserts (0, i) only for a new key, so the stored index stays the key's first
        // failure while the count grows.
        auto& entry = counts.try_emplace(AFailures[i].Key(), 0, i).first->second;
        ++entry.first;
    }
    int best = 0;
    size_t first = 0;
    for (const auto& [key, entry] : counts)
        if (entry.first > best || (entry.first == best && entry.second < first)) {
            best = entry.first;
            first = entry.second;
        }
    // The earliest failure of the winning key supplies the detail, so a full disk names its first
    // file.
    return best == 0 ? QString() : AFailures[first].Text(ACountPhotos ? best : 0);
}
