/*
 * Provides stream and command-line helpers: two streams or files are compared block by block; a
 * stream or a PNG image is written as a length-prefixed block (a little-endian 32-bit count, then
 * the bytes) and read back; strings are written and read zero-terminated in ANSI, UTF-8 or
 * UTF-16LE; and switches are looked up in the argument list. The block readers check the count
 * against the bytes left before they allocate anything, and the exact read and write helpers turn
 * any short transfer into EReadError or EWriteError. The ANSI and UTF-16 readers leave the stream
 * standing on a terminating zero that is the last data in the stream.
 */
#include "ToolClass.nSysTools.h"

#include "Sys.AtomicFile.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Copies pass through a buffer of at most 1 MiB, so a large stream is never held in memory whole.
constexpr qint64 CopyPieceSize = 1024 * 1024;
// Used when the caller's block size is zero or negative.
constexpr int DefaultCompareBlockSize = 4096;
// Blocks of this size or less cannot hold a PNG; they stand for an empty bitmap.
constexpr qint32 MaxEmptyBitmapBlock = 12;
// A switch value longer than this is cut off at 666 characters.
constexpr qsizetype MaxSwitchValueLength = 666;

void ReadExactly(QIODevice& AStream, char* AData, qint64 ACount)
{
    // A short read, or -1, raises with both the expected and the actual byte counts.
    const qint64 got = AStream.read(AData, ACount);
    if (got != ACount)
        throw EReadError(
            QStringLiteral("Stream read error: %1 bytes expected, %2 read").arg(ACount).arg(got));
}

void WriteExactly(QIODevice& AStream, const char* AData, qint64 ACount)
{
    QString reason;
    // A false result from WriteAllBytes raises with the reason it gives.
    if (!WriteAllBytes(AStream, AData, ACount, &reason)) throw EWriteError(WriteFailedText(AStream, reason));
}

void WriteCount(QIODevice& AStream, qint32 ACount)
{
    // Little-endian, so the block format does not depend on the host's byte order.
    const qint32 le = qToLittleEndian(ACount);
    WriteExactly(AStream, reinterpret_cast<const char*>(&le), sizeof le);
}

// The count of a block, refused before anything is allocated when it cannot be right.
qint32 ReadBlockCount(QIODevice& AStream)
{
    qint32 le = 0;
    ReadExactly(AStream, reinterpret_cast<char*>(&le), sizeof le);
    const qint32 count = qFromLittleEndian(le);
    const qint64 remaining = AStream.bytesAvailable();
    // A count of 5000 with 100 bytes remaining raises here, before any buffer of 5000 bytes is
    // made.
    if (count < 0 || count > remaining)
        throw EReadError(QStringLiteral("Stream read error: block length %1 with %2 bytes remaining")
                             .arg(count)
                             .arg(remaining));
    return count;
}

void WriteBlock(QIODevice& AStream, const QByteArray& ABytes)
{
    // The count is a signed 32-bit field and cannot describe anything larger.
    if (ABytes.size() > std::numeric_limits<qint32>::max())
        throw EWriteError(QStringLiteral("Stream write error: %1 bytes exceed a block").arg(ABytes.size()));
    WriteCount(AStream, qint32(ABytes.size()));
    WriteExactly(AStream, ABytes.constData(), ABytes.size());
}

void Rewind(QIODevice& AStream)
{
    if (!AStream.seek(0)) throw EReadError(QStringLiteral("Stream read error: cannot rewind the stream"));
}

// Puts the last read zero unit (ACount zero bytes) back, so that the stream stands on it.
void UnreadZeros(QIODevice& AStream, int ACount)
{
    if (!AStream.isSequential()) {
        // A device that can seek simply steps back; a sequential one has each zero byte pushed
        // back instead.
        AStream.seek(AStream.pos() - ACount);
        return;
    }
    for (int i = 0; i < ACount; ++i)
        AStream.ungetChar('\0');
}

bool IsSwitchChar(QChar AChar)
{
    return AChar == QLatin1Char('-') || AChar == QLatin1Char('/');
}

Qt::CaseSensitivity Sensitivity(bool AIgnoreCase)
{
    return AIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

bool TnSysTools::StreamsAreIdentical(int& AError, QIODevice& AStream1, QIODevice& AStream2, int ABlockSize)
{
    // AError 0 means the compare ran, even when the result is false; 1 means a stream could not be
    // read or rewound.
    AError = 0;
    const qint64 size = AStream1.size();
    // Different sizes give false, with no error, before anything is read.
    if (size != AStream2.size()) return false;
    if (!AStream1.isReadable() || !AStream2.isReadable() || !AStream1.seek(0) || !AStream2.seek(0)) {
        AError = 1;
        return false;
    }
    const qint64 blockSize = ABlockSize > 0 ? ABlockSize : DefaultCompareBlockSize;
    // A block larger than the streams reads the same bytes as one of their size; no need to allocate more.
    const qint64 bufferSize = std::max<qint64>(1, std::min(blockSize, size));
    QByteArray block1(bufferSize, Qt::Uninitialized);
    QByteArray block2(bufferSize, Qt::Uninitialized);
    // Starts at 1 so that the loop is entered at least once.
    qint64 read1 = 1;
    while (read1 > 0 && AStream1.pos() < size) {
        read1 = AStream1.read(block1.data(), bufferSize);
        const qint64 read2 = AStream2.read(block2.data(), bufferSize);
        if (read1 < 0 || read2 < 0) {
            AError = 1;
            return false;
        }
        // A short read before the end of the data counts as a difference.
        if (read1 != read2 || (read1 < bufferSize && AStream1.pos() < size)) return false;
        // Only the bytes actually read are compared.
        if (std::memcmp(block1.constData(), block2.constData(), size_t(read1)) != 0) return false;
    }
    return true;
}

bool TnSysTools::FilesAreIdentical(int& AError, const QString& AFileName1, const QString& AFileName2,
                                   int ABlockSize)
{
    // Codes 2 (a file is missing) and 3 (a file cannot be opened) are set here;
    // StreamsAreIdentical sets 0 or 1.
    if (!QFileInfo::exists(AFileName1) || !QFileInfo::exists(AFileName2)) {
        AError = 2;
        return false;
    }
    QFile file1(AFileName1);
    QFile file2(AFileName2);
    if (!file1.open(QIODevice::ReadOnly) || !file2.open(QIODevice::ReadOnly)) {
        AError = 3;
        return false;
    }
    return StreamsAreIdentical(AError, file1, file2, ABlockSize);
}

int TnSysTools::WriteStreamToStream(QIODevice& AStreamSrc, QIODevice& AStreamDst)
{
    // Always copies from the start of the source, whatever its current position; the count written
    // first is the whole size.
    Rewind(AStreamSrc);
    const qint64 size = AStreamSrc.size();
    if (size > std::numeric_limits<qint32>::max())
        throw EWriteError(QStringLiteral("Stream write error: %1 bytes exceed a block").arg(size));
    WriteCount(AStreamDst, qint32(size));
    // A 3 MiB source is copied in three 1 MiB pieces; an empty one writes just the count 0.
    QByteArray piece(std::min(size, CopyPieceSize), Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min(left, CopyPieceSize);
        ReadExactly(AStreamSrc, piece.data(), n);
        WriteExactly(AStreamDst, piece.constData(), n);
        left -= n;
    }
    return int(size);
}

int TnSysTools::ReadStreamFromStream(QIODevice& AStreamSrc, QIODevice& AStreamDst)
{
    // The count has already been checked against the bytes left, so the copy cannot run past the
    // source.
    const qint32 count = ReadBlockCount(AStreamSrc);
    QByteArray piece(std::min<qint64>(count, CopyPieceSize), Qt::Uninitialized);
    for (qint64 left = count; left > 0;) {
        const qint64 n = std::min(left, CopyPieceSize);
        ReadExactly(AStreamSrc, piece.data(), n);
        WriteExactly(AStreamDst, piece.constData(), n);
        left -= n;
    }
    // Rewound so the caller reads the copied data from the start of the destination.
    Rewind(AStreamDst);
    return count;
}

int TnSysTools::WriteBitmapToStream(QIODevice* AStream, const QImage* ABitmap)
{
    Assert(AStream != nullptr, QStringLiteral("WriteBitmapToStream needs a stream"));
    Assert(ABitmap != nullptr, QStringLiteral("WriteBitmapToStream needs a bitmap"));
    QByteArray png;
    // A null image skips encoding and writes an empty block, with count 0.
    if (!ABitmap->isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!ABitmap->save(&buffer, "PNG"))
            throw EImageError(QStringLiteral("Cannot encode a %1 x %2 bitmap as PNG")
                                  .arg(ABitmap->width())
                                  .arg(ABitmap->height()));
    }
    WriteBlock(*AStream, png);
    // The return value counts the PNG bytes only, not the 4 count bytes.
    return int(png.size());
}

int TnSysTools::ReadBitmapFromStream(QIODevice* AStream, QImage* ABitmap)
{
    Assert(AStream != nullptr, QStringLiteral("ReadBitmapFromStream needs a stream"));
    Assert(ABitmap != nullptr, QStringLiteral("ReadBitmapFromStream needs a bitmap"));
    const qint32 count = ReadBlockCount(*AStream);
    QByteArray bytes(count, Qt::Uninitialized);
    ReadExactly(*AStream, bytes.data(), count);
    // A block of 12 bytes or less, including the empty block of a null image, reads back as a null
    // image.
    if (count <= MaxEmptyBitmapBlock) {
        *ABitmap = QImage();
        return count;
    }
    QImage image;
    if (!image.loadFromData(bytes))
        throw EImageError(QStringLiteral("The %1 bytes of a bitmap block are no valid image").arg(count));
    *ABitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return count;
}

void TnSysTools::WriteStringToStreamZeroTerminated(QIODevice& AStream, const QString& AString)
{
    QByteArray bytes = StringToAnsi(AString);
    // A single zero byte ends the ANSI text.
    bytes.append('\0');
    WriteExactly(AStream, bytes.constData(), bytes.size());
}

void TnSysTools::WriteUTF8StringToStreamZeroTerminated(QIODevice& AStream, const QString& AString)
{
    QByteArray bytes = AString.toUtf8();
    bytes.append('\0');
    WriteExactly(AStream, bytes.constData(), bytes.size());
}

void TnSysTools::WriteUnicodeStringToStreamZeroTerminated(QIODevice& AStream, const QString& AString)
{
    QByteArray bytes = EncodeText(AString, TTextEncoding::UTF16LE, false);
    // The terminator is one zero UTF-16 unit, written as two zero bytes.
    bytes.append(2, '\0');
    WriteExactly(AStream, bytes.constData(), bytes.size());
}

QString TnSysTools::ReadStringFromStreamZeroTerminated(QIODevice& AStream)
{
    QByteArray bytes;
    char c = 0;
    // When the stream ends with no zero, the text read so far is returned.
    while (AStream.getChar(&c)) {
        if (c == '\0') {
            // The stored format's readers have always stood on a zero that ends the stream.
            if (AStream.atEnd()) UnreadZeros(AStream, 1);
            break;
        }
        bytes.append(c);
    }
    return AnsiToString(bytes);
}

QString TnSysTools::ReadUTF8StringFromStreamZeroTerminated(QIODevice& AStream)
{
    // Collected first and decoded in one piece, so that multi-byte sequences stay whole.
    QByteArray bytes;
    char c = 0;
    // Unlike the ANSI and UTF-16 readers, this one always consumes its terminating zero.
    while (AStream.getChar(&c) && c != '\0')
        bytes.append(c);
    return QString::fromUtf8(bytes);
}

QString TnSysTools::ReadUnicodeStringFromStreamZeroTerminated(QIODevice& AStream)
{
    QString text;
    char unit[2];
    // A single trailing odd byte is consumed and ends the loop without being added to the text.
    while (AStream.read(unit, 2) == 2) {
        const quint16 code = qFromLittleEndian<quint16>(unit);
        if (code == 0) {
            // As the ANSI reader: a zero unit that ends the stream stays unread.
            if (AStream.atEnd()) UnreadZeros(AStream, 2);
            break;
        }
        // Surrogate units are appended one at a time, so a pair still forms one character in the
        // result.
        text.append(QChar(code));
    }
    return text;
}

QString TnSysTools::ReadStringFromFileZeroTerminated(const QString& AFileName)
{
    QFile file(AFileName);
    // A file that cannot be opened raises with its path and the error text.
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\": %2").arg(AFileName, file.errorString()));
    return ReadStringFromStreamZeroTerminated(file);
}

bool TnSysTools::GetCmdLineSwitch(const QString& ASwitch, bool AIgnoreCase)
{
    // mid(1) drops the program path, which is the first argument.
    return GetCmdLineSwitch(QCoreApplication::arguments().mid(1), ASwitch, AIgnoreCase);
}

bool TnSysTools::GetCmdLineSwitch(const QStringList& AArguments, const QString& ASwitch, bool AIgnoreCase)
{
    return std::any_of(AArguments.cbegin(), AArguments.cend(), [&](const QString& AArgument) {
        // "-" or "/", then everything after it must equal the switch, so "-v=1" does not match
        // "v".
        return !AArgument.isEmpty() && IsSwitchChar(AArgument.front()) &&
               QStringView(AArgument).mid(1).compare(ASwitch, Sensitivity(AIgnoreCase)) == 0;
    });
}

bool TnSysTools::GetCmdLineSwitchValue(QString& AValue, const QString& ASwitch, bool AIgnoreCase)
{
    return GetCmdLineSwitchValue(QCoreApplication::arguments().mid(1), AValue, ASwitch, AIgnoreCase);
}

bool TnSysTools::GetCmdLineSwitchValue(const QStringList& AArguments, QString& AValue, const QString& ASwitch,
                                       bool AIgnoreCase)
{
    // Cleared first, so the value is empty whenever the result is false.
    AValue.clear();
    for (const QString& argument : AArguments) {
        if (argument.isEmpty() || !IsSwitchChar(argument.front())) continue;
        const QStringView body = QStringView(argument).mid(1);
        // The earlier of the two separators ends the name, so that "-file=C:\x" keeps its value whole.
        const qsizetype colon = body.indexOf(QLatin1Char(':'));
        const qsizetype equals = body.indexOf(QLatin1Char('='));
        // With "-file=C:\x", the body "file=C:\x" has "=" at 4 and ":" at 6; 4 wins, giving the
        // name "file" and the value "C:\x".
        const qsizetype separator = colon < 0 ? equals : (equals < 0 ? colon : std::min(colon, equals));
        // A bare switch with neither separator cannot carry a value and is skipped.
        if (separator < 0) continue;
        if (body.left(separator).compare(ASwitch, Sensitivity(AIgnoreCase)) == 0) {
            // The first matching argument wins.
            AValue = body.mid(separator + 1, MaxSwitchValueLength).toString();
            return true;
        }
    }
    return false;
}
