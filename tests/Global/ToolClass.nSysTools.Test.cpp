// Binary pieces of the layout stream, stream and file comparison, command-line switches.
#include "Sys.Errors.h"
#include "TestFiles.h"
#include "ToolClass.nSysTools.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A read/write memory stream over ABytes, positioned at APos.
std::unique_ptr<QBuffer> Stream(const QByteArray& ABytes = QByteArray(), qint64 APos = 0)
{
    // The buffer is opened for reading and writing, so a function under test can write into it and
    // the test can then seek back and read the result. The seek to APos lets a test start from a
    // non-zero position and check whether a function honours or ignores it.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(ABytes);
    buffer->open(QIODevice::ReadWrite);
    buffer->seek(APos);
    return buffer;
}

QByteArray Count(qint32 ACount)
{
    // Builds the four-byte little-endian signed count that begins every block in these tests; for
    // example Count(5) gives the bytes 05 00 00 00.
    QByteArray bytes(4, '\0');
    qToLittleEndian(ACount, bytes.data());
    return bytes;
}

QByteArray Bytes(const char* AData, int ASize)
{
    // The size is passed explicitly because the literals contain zero bytes, and the text would
    // otherwise end at the first of them.
    return QByteArray(AData, ASize);
}

} // namespace

TEST(nSysTools, BlockOfAnEmptyStreamIsFourZeroBytesAndReadsAsNothing)
{
    auto source = Stream();
    auto block = Stream();
    // An empty source still produces a block, made of a zero count and no payload. The return
    // value is the payload size, so it does not include the four prefix bytes.
    EXPECT_EQ(nSysTools::WriteStreamToStream(*source, *block), 0);
    EXPECT_EQ(block->data(), Bytes("\0\0\0\0", 4));

    block->seek(0);
    // The destination starts at position 3 inside "keep"; a zero-length block must leave its bytes
    // alone.
    auto destination = Stream("keep", 3);
    EXPECT_EQ(nSysTools::ReadStreamFromStream(*block, *destination), 0);
    EXPECT_EQ(destination->data(), QByteArray("keep"));
    // Even a zero-length block rewinds the destination to its start.
    EXPECT_EQ(destination->pos(), 0);
}

TEST(nSysTools, BlocksRoundTripFromTheSourceStartIntoTheDestinationPosition)
{
    // Larger than one copy piece of 1 MiB, so that the pieces must join up.
    QByteArray big(3 * 512 * 1024 + 7, Qt::Uninitialized);
    // Fills the data with a changing byte pattern, so a piece copied to the wrong offset or copied
    // twice would not compare equal. The size, 1572871 bytes, spans one full 1 MiB piece and one
    // partial piece.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);

    auto blocks = Stream();
    auto small = Stream("hello", 5); // written from its start, whatever its position
    EXPECT_EQ(nSysTools::WriteStreamToStream(*small, *blocks), 5);
    auto bigSource = Stream(big);
    EXPECT_EQ(nSysTools::WriteStreamToStream(*bigSource, *blocks), big.size());
    // The first block is Count(5) followed by "hello", which is 9 bytes. The second block starts
    // at offset 9 with its own 4-byte count, giving a total of 9 + 4 + big.size().
    EXPECT_EQ(blocks->data().left(9), QByteArray(Count(5) + "hello"));
    EXPECT_EQ(blocks->size(), 9 + 4 + big.size());

    blocks->seek(0);
    // The payload is written from the destination's position 2 and overwrites bytes 2 to 6. It
    // neither inserts nor truncates, so "XXXXXXXX" becomes "XXhelloX". The destination is then
    // rewound to 0.
    auto first = Stream("XXXXXXXX", 2);
    EXPECT_EQ(nSysTools::ReadStreamFromStream(*blocks, *first), 5);
    EXPECT_EQ(first->data(), QByteArray("XXhelloX"));
    EXPECT_EQ(first->pos(), 0);
    auto second = Stream();
    // The second read starts exactly where the first block ended, so blocks must be read back in
    // the order they were written.
    EXPECT_EQ(nSysTools::ReadStreamFromStream(*blocks, *second), big.size());
    EXPECT_EQ(second->data(), big);
    // Each read consumes exactly its prefix and payload; after two reads nothing is left.
    EXPECT_TRUE(blocks->atEnd());
}

TEST(nSysTools, CorruptBlockCountsRaiseReadErrorBeforeAnythingIsCopied)
{
    struct Case
    {
        const char* Name;
        QByteArray Bytes;
    };
    // In each case the count cannot be met by the bytes that follow. It is larger than the rest of
    // the data (by a lot or by one), it is negative, or the four-byte count itself is cut short.
    const Case cases[] = {
        {"count far beyond the data", Count(0x7FFFFFFF) + "abc"},
        {"count one beyond the data", Count(14) + QByteArray(13, 'x')},
        // Longer than one copy piece: nothing of it may reach the destination.
        {"count beyond the data of a long block", Count(3 << 20) + QByteArray((3 << 20) - 1, 'x')},
        {"negative count", Count(-1) + "abcd"},
        {"most negative count", Count(qint32(0x80000000)) + "abcd"},
        {"truncated count", Bytes("\x05\0\0", 3)},
    };
    for (const auto& c : cases) {
        auto source = Stream(c.Bytes);
        // The destination is positioned at 1, and its bytes are checked after the throw. The
        // reader therefore has to compare the count with the available data before it copies any
        // piece.
        auto destination = Stream("keep", 1);
        EXPECT_THROW(nSysTools::ReadStreamFromStream(*source, *destination), EReadError) << c.Name;
        EXPECT_EQ(destination->data(), QByteArray("keep")) << c.Name;

        // The bitmap reader reads the same block format, so the same bad counts must raise
        // EReadError there too and must leave the 2x2 image untouched.
        source->seek(0);
        QImage bitmap(2, 2, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::red);
        EXPECT_THROW(nSysTools::ReadBitmapFromStream(source.get(), &bitmap), EReadError) << c.Name;
        EXPECT_EQ(bitmap.size(), QSize(2, 2)) << c.Name;
    }
}

TEST(nSysTools, BitmapBlockHoldsAPngThatReadsBackThePixels)
{
    // The background is transparent and the three opaque pixels are pure red, green and blue, so
    // the round trip checks alpha and every colour channel.
    QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixel(0, 0, 0xFFFF0000);
    picture.setPixel(1, 0, 0xFF00FF00);
    picture.setPixel(2, 1, 0xFF0000FF);

    auto stream = Stream();
    const int count = nSysTools::WriteBitmapToStream(stream.get(), &picture);
    // The stream holds only the count and the payload; the returned count is the payload length
    // alone.
    EXPECT_EQ(stream->size(), 4 + count);
    EXPECT_EQ(stream->data().left(4), Count(count));
    // The payload begins with the standard PNG file signature, so the block holds a complete PNG
    // file.
    EXPECT_EQ(stream->data().mid(4, 8), Bytes("\x89PNG\r\n\x1a\n", 8));

    stream->seek(0);
    QImage read;
    EXPECT_EQ(nSysTools::ReadBitmapFromStream(stream.get(), &read), count);
    // The image is read back in the same premultiplied format, so the comparison with the source
    // is exact.
    EXPECT_EQ(read.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(read, picture);
    EXPECT_TRUE(stream->atEnd());

    // An empty bitmap is an empty block and reads back empty.
    const QImage empty;
    auto emptyStream = Stream();
    // A null image writes only a zero count, and the call returns 0.
    EXPECT_EQ(nSysTools::WriteBitmapToStream(emptyStream.get(), &empty), 0);
    EXPECT_EQ(emptyStream->data(), Count(0));
    emptyStream->seek(0);
    EXPECT_EQ(nSysTools::ReadBitmapFromStream(emptyStream.get(), &read), 0);
    // Reading the empty block replaces the previously read 3x2 image with a null image, so the
    // target is always overwritten.
    EXPECT_TRUE(read.isNull());
}

TEST(nSysTools, BitmapBlocksUpTo12BytesAreEmptyAndOthersMustDecode)
{
    struct Case
    {
        const char* Name;
        QByteArray Block;
        bool Valid;
    };
    // A payload of 12 bytes or fewer reads as an empty image whatever its content. A payload of 13
    // bytes or more must decode, otherwise EImageError is raised. The 16-byte PNG header alone is
    // over the limit and is not a full image.
    const Case cases[] = {
        {"12 bytes that are no image", QByteArray(12, '\xAB'), true},
        {"1 byte", QByteArray(1, '\0'), true},
        {"13 bytes that are no image", QByteArray(13, '\xAB'), false},
        {"a PNG signature and nothing more", Bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), false},
    };
    for (const auto& c : cases) {
        // The block is followed by "tail" to check that the reader consumes exactly the block and
        // nothing after it.
        auto stream = Stream(Count(qint32(c.Block.size())) + c.Block + "tail");
        QImage bitmap(4, 4, QImage::Format_ARGB32_Premultiplied);
        if (c.Valid) {
            EXPECT_EQ(nSysTools::ReadBitmapFromStream(stream.get(), &bitmap), c.Block.size()) << c.Name;
            // A short block resizes the 4x4 target to 0x0 instead of leaving it as it was.
            EXPECT_EQ(bitmap.size(), QSize(0, 0)) << c.Name;
            EXPECT_EQ(stream->read(4), QByteArray("tail")) << c.Name;
        } else {
            EXPECT_THROW(nSysTools::ReadBitmapFromStream(stream.get(), &bitmap), EImageError) << c.Name;
        }
    }
}

TEST(nSysTools, BitmapBlocksNeedAStreamAndABitmap)
{
    auto stream = Stream(Count(0));
    QImage bitmap;
    EXPECT_THROW(nSysTools::WriteBitmapToStream(nullptr, &bitmap), EAssertionFailed);
    EXPECT_THROW(nSysTools::WriteBitmapToStream(stream.get(), nullptr), EAssertionFailed);
    EXPECT_THROW(nSysTools::ReadBitmapFromStream(nullptr, &bitmap), EAssertionFailed);
    EXPECT_THROW(nSysTools::ReadBitmapFromStream(stream.get(), nullptr), EAssertionFailed);
    // None of the failing calls wrote to the stream or moved it, so the null checks happen before
    // any I/O.
    EXPECT_EQ(stream->data(), Count(0));
    EXPECT_EQ(stream->pos(), 0);
}

TEST(nSysTools, ZeroTerminatedStringsInThreeEncodings)
{
    using TWriter = std::function<void(QIODevice&, const QString&)>;
    using TReader = std::function<QString(QIODevice&)>;
    struct Case
    {
        const char* Name;
        TWriter Write;
        TReader Read;
        QString Text;
        QByteArray Bytes;
    };
    // The ANSI form uses one byte per character plus one zero byte: 7 characters become 8 bytes.
    // In UTF-8, ü and ß take 2 bytes each and € takes 3, so the total is 11 bytes plus the zero,
    // 12. UTF-16 is little-endian; the emoji needs a surrogate pair, so 4 code units take 8 bytes,
    // and a 2-byte zero follows.
    const Case cases[] = {
        {"ANSI", nSysTools::WriteStringToStreamZeroTerminated, nSysTools::ReadStringFromStreamZeroTerminated,
         QStringLiteral("Grüße €"),
         Bytes("Gr\xfc\xdf"
               "e \x80\0",
               8)},
        {"UTF-8", nSysTools::WriteUTF8StringToStreamZeroTerminated,
         nSysTools::ReadUTF8StringFromStreamZeroTerminated, QStringLiteral("Grüße €"),
         Bytes("Gr\xc3\xbc\xc3\x9f"
               "e \xe2\x82\xac\0",
               12)},
        {"UTF-16", nSysTools::WriteUnicodeStringToStreamZeroTerminated,
         nSysTools::ReadUnicodeStringFromStreamZeroTerminated, QStringLiteral("Ä€\U0001F600"),
         Bytes("\xc4\0\xac\x20\x3d\xd8\x00\xde\0\0", 10)},
    };
    for (const auto& c : cases) {
        auto stream = Stream();
        c.Write(*stream, c.Text);
        EXPECT_EQ(stream->data(), c.Bytes) << c.Name;
        // An empty string writes only its terminator and reads back as an empty string; it does
        // not end the sequence.
        c.Write(*stream, QString());
        c.Write(*stream, QStringLiteral("x"));
        // The trailing "!" shows that, inside a stream, each reader consumes its terminator and
        // nothing more, so the next read begins at the next string.
        stream->write("!");

        stream->seek(0);
        EXPECT_EQ(c.Read(*stream), c.Text) << c.Name;
        EXPECT_EQ(c.Read(*stream), QString()) << c.Name;
        EXPECT_EQ(c.Read(*stream), QStringLiteral("x")) << c.Name;
        EXPECT_EQ(stream->read(1), QByteArray("!")) << c.Name;
    }
}

TEST(nSysTools, ZeroAtTheStreamEnd)
{
    // The UTF-8 reader consumes it; the ANSI and UTF-16 readers stand on it.
    auto utf8 = Stream(Bytes("ab\0", 3));
    EXPECT_EQ(nSysTools::ReadUTF8StringFromStreamZeroTerminated(*utf8), QStringLiteral("ab"));
    EXPECT_EQ(utf8->pos(), 3);

    auto ansi = Stream(Bytes("ab\0", 3));
    EXPECT_EQ(nSysTools::ReadStringFromStreamZeroTerminated(*ansi), QStringLiteral("ab"));
    EXPECT_EQ(ansi->pos(), 2);

    auto utf16 = Stream(Bytes("a\0b\0\0\0", 6));
    EXPECT_EQ(nSysTools::ReadUnicodeStringFromStreamZeroTerminated(*utf16), QStringLiteral("ab"));
    EXPECT_EQ(utf16->pos(), 4);

    // Without any zero the readers return what the stream holds.
    auto noZero = Stream("abc");
    // Without a terminator the reader stops at the end of the stream and returns everything it
    // read.
    EXPECT_EQ(nSysTools::ReadStringFromStreamZeroTerminated(*noZero), QStringLiteral("abc"));
    noZero->seek(0);
    EXPECT_EQ(nSysTools::ReadUTF8StringFromStreamZeroTerminated(*noZero), QStringLiteral("abc"));
}

TEST(nSysTools, ZeroTerminatedStringAtAFileStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.bin"));
    // The 39 bytes hold text, a zero and then binary data. Only the text before the zero is
    // returned, and the byte after "Caf" decodes as one character, as in the ANSI stream reader.
    writeAll(path, Bytes("Version=1\r\nPlaceholder=Name,Caf\xe9\r\n\0\x89PNG", 39));
    EXPECT_EQ(nSysTools::ReadStringFromFileZeroTerminated(path),
              QStringLiteral("Version=1\r\nPlaceholder=Name,Café\r\n"));
    // A file that cannot be opened raises EFileError; it does not return an empty string.
    EXPECT_THROW(nSysTools::ReadStringFromFileZeroTerminated(dir.filePath(QStringLiteral("missing.bin"))),
                 EFileError);
}

TEST(nSysTools, StreamsAreIdentical)
{
    QByteArray large(10000, 'a');
    QByteArray lastDiffers = large;
    lastDiffers[9999] = 'b';
    QByteArray firstDiffers = large;
    firstDiffers[0] = 'b';
    struct Case
    {
        const char* Name;
        QByteArray A;
        QByteArray B;
        int BlockSize;
        bool Identical;
    };
    const Case cases[] = {
        {"two empty streams", {}, {}, 0, true},
        {"equal, blocks of 0 mean 4096", large, large, 0, true},
        {"last byte differs, blocks of 0", large, lastDiffers, 0, false},
        {"last byte differs, negative block size", large, lastDiffers, -5, false},
        {"first byte differs, blocks of 4096", large, firstDiffers, 4096, false},
        {"equal, blocks of 3", "abcdefg", "abcdefg", 3, true},
        {"differs in the last short block", "abcdefg", "abcdefh", 3, false},
        {"equal, block larger than the streams", "abc", "abc", 1 << 30, true},
        {"sizes differ", "abc", "abcd", 0, false},
    };
    for (const auto& c : cases) {
        // Stream a is left at its end and b at its start. The equal cases still report identical,
        // so the comparison always starts from the beginning of both streams.
        auto a = Stream(c.A, c.A.size());
        auto b = Stream(c.B);
        // The error starts at -1 so the check below proves the function writes 0 on success.
        int error = -1;
        EXPECT_EQ(nSysTools::StreamsAreIdentical(error, *a, *b, c.BlockSize), c.Identical) << c.Name;
        EXPECT_EQ(error, 0) << c.Name;
    }

    QBuffer closed;
    closed.setData("abc");
    auto open = Stream("abc");
    int error = 0;
    // If either stream is not open, the result is false and the error is set to 1.
    EXPECT_FALSE(nSysTools::StreamsAreIdentical(error, *open, closed, 0));
    EXPECT_EQ(error, 1);
}

TEST(nSysTools, FilesAreIdenticalAndItsErrorCodes)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b")),
                  c = dir.filePath(QStringLiteral("c")), missing = dir.filePath(QStringLiteral("missing")),
                  folder = dir.filePath(QStringLiteral("folder"));
    writeAll(a, QByteArray(5000, 'x'));
    writeAll(b, QByteArray(5000, 'x'));
    writeAll(c, QByteArray(4999, 'x') + 'y');
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    struct Case
    {
        QString First;
        QString Second;
        bool Identical;
        int Error;
    };
    // The error codes are 0 when both files could be opened (equal or not), 2 when either file is
    // missing, and 3 when the first path is a folder.
    const Case cases[] = {
        {a, b, true, 0},        {a, c, false, 0},      {a, missing, false, 2},
        {missing, a, false, 2}, {folder, a, false, 3},
    };
    for (const auto& t : cases) {
        int error = -1;
        EXPECT_EQ(nSysTools::FilesAreIdentical(error, t.First, t.Second, 0), t.Identical)
            << qPrintable(t.Second);
        EXPECT_EQ(error, t.Error) << qPrintable(t.First) << " " << qPrintable(t.Second);
    }
}

TEST(nSysTools, CmdLineSwitch)
{
    const QStringList arguments = {QStringLiteral("file.txt"), QStringLiteral("-Debug"), QStringLiteral("/x"),
                                   QStringLiteral("--twice"), QStringLiteral("-Mode:fast")};
    struct Case
    {
        const char* Switch;
        bool IgnoreCase;
        bool Found;
    };
    // An argument counts as a switch only if it starts with "-" or "/". Exactly one prefix
    // character is removed and the rest must equal the switch name in full. So "--twice" matches
    // "-twice" but not "twice", "file.txt" never matches, and "-Mode:fast" does not match "Mode".
    const Case cases[] = {
        {"Debug", false, true},    {"debug", false, false}, {"debug", true, true},  {"x", false, true},
        {"file.txt", true, false}, {"twice", true, false},  {"-twice", true, true}, {"Mode", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nSysTools::GetCmdLineSwitch(arguments, QString::fromLatin1(c.Switch), c.IgnoreCase),
                  c.Found)
            << c.Switch << " " << c.IgnoreCase;
}

TEST(nSysTools, CmdLineSwitchValue)
{
    const QString longValue = QString(700, QLatin1Char('v'));
    const QStringList arguments = {
        QStringLiteral("User:Plain"),
        QStringLiteral("-User:Anna"),
        QStringLiteral("/mode=fast"),
        QStringLiteral("-User:Second"),
        QStringLiteral("-file=C:\\x.csv"),
        QStringLiteral("-url:http://h"),
        QStringLiteral("-empty="),
        QStringLiteral("-flag"),
        QStringLiteral("-long:") + longValue,
    };
    struct Case
    {
        const char* Switch;
        bool IgnoreCase;
        bool Found;
        QString Value;
    };
    // Arguments without a prefix are skipped, and the first matching switch wins, so "Anna" is
    // returned and not "Second". The value starts after the first ':' or '=' that follows the
    // name, so later colons stay in the value. "-empty=" is found with an empty value, "-flag" has
    // no separator and is not found, and long values are cut to 666 characters.
    const Case cases[] = {
        {"User", false, true, QStringLiteral("Anna")},
        {"user", false, false, QString()},
        {"user", true, true, QStringLiteral("Anna")},
        {"MODE", true, true, QStringLiteral("fast")},
        {"file", false, true, QStringLiteral("C:\\x.csv")},
        {"url", false, true, QStringLiteral("http://h")},
        {"empty", false, true, QString()},
        {"flag", false, false, QString()},
        {"long", false, true, longValue.left(666)},
    };
    for (const auto& c : cases) {
        // Starting from "stale" shows that the value is overwritten on every call, and cleared
        // when the switch is not found.
        QString value = QStringLiteral("stale");
        EXPECT_EQ(
            nSysTools::GetCmdLineSwitchValue(arguments, value, QString::fromLatin1(c.Switch), c.IgnoreCase),
            c.Found)
            << c.Switch;
        EXPECT_EQ(value, c.Value) << c.Switch;
    }
    QString value;
    // A value of exactly 666 characters is kept whole, so 666 is the largest length returned.
    EXPECT_TRUE(nSysTools::GetCmdLineSwitchValue({QStringLiteral("-n:") + longValue.left(666)}, value,
                                                 QStringLiteral("n"), false));
    EXPECT_EQ(value.size(), 666);
}
