/*
 * Writes data so that a failed or called-off save leaves the target file as it was, and turns
 * failed writes into readable messages. WriteAllBytes loops until every byte is written and asks
 * WriteFailureReason for the cause at the first count that is not positive. WriteFileAtomic opens
 * an unbuffered QSaveFile, fills it through WriteAllBytes, asks the optional callback and only
 * then commits. WriteFailedText and ReasonWithoutFileName turn the reason into the message that is
 * shown.
 */
#include "Sys.AtomicFile.h"

#include <QFileDevice>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

QString WriteFailureReason(const QIODevice& ADevice)
{
    const auto* file = qobject_cast<const QFileDevice*>(&ADevice);
    // QIODevice::errorString() says "Unknown error" when nothing was set: only a recorded error counts.
    if (file ? file->error() != QFileDevice::NoError : !ADevice.errorString().isEmpty()) {
        const QString text = ADevice.errorString();
        // The default text is compared in its translated form, matching what errorString()
        // returns.
        if (!text.isEmpty() && text != QIODevice::tr("Unknown error")) return text;
    }
    // WriteAllBytes clears errno before its loop, so on that path a non-zero value belongs to that
    // write.
    if (errno != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return QStringLiteral("The data could not be written completely.");
}

QString WriteFailedText(const QString& AFileName, const QString& AReason)
{
    return QStringLiteral("Cannot write \"%1\": %2").arg(AFileName, AReason);
}

QString WriteFailedText(const QIODevice& ADevice, const QString& AReason)
{
    const auto* file = qobject_cast<const QFileDevice*>(&ADevice);
    if (file && !file->fileName().isEmpty()) return WriteFailedText(file->fileName(), AReason);
    return QStringLiteral("Cannot write the data: %1").arg(AReason);
}

QString ReasonWithoutFileName(const QString& AReason, const QString& AFileName)
{
    const QString quoted = QLatin1Char('"') + AFileName + QLatin1Char('"');
    const qsizetype at = AReason.indexOf(quoted);
    // Only a name in the reason's opening words, before anything else is said.
    if (AFileName.isEmpty() || at < 0 || AReason.left(at).contains(QLatin1Char('"')) ||
        AReason.left(at).contains(QLatin1Char('\n')))
        return AReason;
    // Example: AReason `Cannot write "/j/A": No space left on device` with AFileName "/j/A" finds
    // the quoted name at index 13 with no quote before it, so rest is ": No space left on device"
    // and the result is "No space left on device". A separator with nothing after it keeps the
    // whole reason.
    const QString rest = AReason.mid(at + quoted.size());
    for (const QLatin1String separator : {QLatin1String(": "), QLatin1String(". ")})
        if (rest.startsWith(separator) && rest.size() > separator.size()) return rest.mid(separator.size());
    return AReason;
}

bool WriteAllBytes(QIODevice& ADevice, const char* AData, qint64 ASize, QString* AReason)
{
    qint64 done = 0;
    errno = 0;
    while (done < ASize) {
        const qint64 n = ADevice.write(AData + done, ASize - done);
        // A count of zero is treated as a failure too, since retrying it would loop without
        // progress.
        if (n <= 0) {
            if (AReason) *AReason = WriteFailureReason(ADevice);
            return false;
        }
        done += n;
    }
    return true;
}

bool WriteAllBytes(QIODevice& ADevice, const QByteArray& ABytes, QString* AReason)
{
    return WriteAllBytes(ADevice, ABytes.constData(), ABytes.size(), AReason);
}

bool WriteFileAtomic(const QString& AFileName, const QByteArray& ABytes, QString* AError)
{
    // With no callback the write is never called off, so only Written maps to true.
    return WriteFileAtomic(AFileName, ABytes, nullptr, AError) == TAtomicWrite::Written;
}

TAtomicWrite WriteFileAtomic(const QString& AFileName, const QByteArray& ABytes,
                             const std::function<bool()>& AMayReplace, QString* AError)
{
    QSaveFile file(AFileName);
    // Unbuffered: through Qt's write buffer a short write (a full disk) goes unnoticed and the
    // commit would replace the old file with a truncated one.
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = WriteFailureReason(file);
    } else if (WriteAllBytes(file, ABytes, &reason)) {
        // Asked only after every byte is in the temporary file; refusing discards that file and
        // leaves the target untouched.
        if (AMayReplace && !AMayReplace()) {
            file.cancelWriting();
            return TAtomicWrite::CalledOff;
        }
        if (file.commit()) return TAtomicWrite::Written;
    }
    // A failed commit leaves no reason of its own, so it is taken from the file here.
    if (reason.isEmpty()) reason = WriteFailureReason(file);
    if (AError) *AError = reason;
    file.cancelWriting();
    return TAtomicWrite::Failed;
}
