/*
 * Reads an HTTP/1.1 answer from bytes fed in pieces of any size. Feed appends to one buffer, runs
 * Step until it makes no progress, then Compact drops the consumed bytes. Step works on FPart: it
 * reads head lines through NextLine, hands body bytes to OnBody through Body, or reads chunk
 * framing lines. EndOfHead turns the gathered lines into FHead and picks how the body comes. Ends
 * and Break set a final state, after which Feed and End return it unchanged.
 */
#include "GP_AnswerReader.h"

#include <utility>

TGPAnswerReader::TGPAnswerReader(bool AHeadRequest, qint64 AMaxHead, qint64 AMaxFrameLine)
    : FHeadRequest(AHeadRequest), FMaxHead(AMaxHead), FMaxFrameLine(AMaxFrameLine)
{}

TGPAnswerReader::TState TGPAnswerReader::Feed(const QByteArray& ABytes)
{
    // After a final state, further bytes are ignored; empty input changes nothing.
    if (FState != TState::NeedMore || ABytes.isEmpty()) return FState;
    FBuffer += ABytes;
    // Each Step that returns true consumed a line or body bytes, so the loop ends; nothing
    // recurses.
    while (Step()) {
    }
    Compact();
    return FState;
}

TGPAnswerReader::TState TGPAnswerReader::End()
{
    // A half-read head or chunk stays NeedMore, and the caller judges it as broken off.
    if (FState == TState::NeedMore && FPart == TPart::UntilClose) Ends(TState::Whole);
    return FState;
}

bool TGPAnswerReader::Step()
{
    if (FState != TState::NeedMore) return false;
    const qint64 available = FBuffer.size() - FPos;
    QByteArray line;
    qint64 size = 0;
    TLine got = TLine::Partial;
    switch (FPart) {
    case TPart::Head:
        // The bound holds for all heads together, so that interim answers without end end too.
        got = NextLine(FMaxHead - FHeadBytes, line, size);
        if (got == TLine::TooLong)
            return Break(
                QStringLiteral("The answer's head is longer than the %1 bytes allowed").arg(FMaxHead));
        if (got == TLine::Partial) return false;
        FHeadBytes += size;
        if (line.isEmpty()) return EndOfHead();
        FLines << line;
        return true;
    case TPart::Length:
    case TPart::ChunkData:
        // Example: FLeft 10 with 4 bytes there hands on 4 and leaves 6; the next Step finds size 0
        // and waits for more.
        size = qMin(FLeft, available);
        if (size == 0 || !Body(size)) return false;
        FLeft -= size;
        if (FLeft > 0) return true;
        if (FPart == TPart::Length) return Ends(TState::Whole);
        // Each chunk's data is followed by an empty line.
        FPart = TPart::ChunkEnd;
        return true;
    case TPart::UntilClose:
        return available > 0 && Body(available);
    case TPart::ChunkSize:
    case TPart::ChunkEnd:
    case TPart::Trailer:
        break;
    case TPart::Done:
        return false;
    }

    // ChunkSize, ChunkEnd and Trailer each read one framing line here.
    got = NextLine(FMaxFrameLine, line, size);
    if (got == TLine::Partial) return false;
    const QString broken = QStringLiteral("The answer's chunks are broken");
    if (got == TLine::TooLong) return Break(broken);
    if (FPart == TPart::ChunkSize) {
        const qsizetype extension = line.indexOf(';');
        const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
        bool ok = false;
        // At most 15 hex digits is at most 60 bits, so the value cannot overflow qint64; longer
        // sizes and empty digits both break.
        FLeft = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
        if (!ok || FLeft < 0) return Break(broken);
        // Size 0 is the last chunk; trailer lines then follow until an empty one.
        FPart = FLeft == 0 ? TPart::Trailer : TPart::ChunkData;
    } else if (FPart == TPart::ChunkEnd) {
        if (!line.isEmpty()) return Break(broken);
        FPart = TPart::ChunkSize;
    } else if (line.isEmpty()) {
        return Ends(TState::Whole);
    }
    return true;
}

TGPAnswerReader::TLine TGPAnswerReader::NextLine(qint64 AMax, QByteArray& ALine, qint64& ASize)
{
    // Bytes searched in an earlier Feed are not searched again.
    const qsizetype end = FBuffer.indexOf('\n', qMax(FPos, FScan));
    if (end < 0) {
        FScan = FBuffer.size();
        // The line's end comes after what is there, so the line is longer than that.
        return FBuffer.size() - FPos >= AMax ? TLine::TooLong : TLine::Partial;
    }
    // Example: "ab\r\n" at FPos 0 gives end 3, ASize 4 and the line "ab".
    ASize = end + 1 - FPos;
    if (ASize > AMax) return TLine::TooLong;
    ALine = FBuffer.mid(FPos, end - FPos);
    if (ALine.endsWith('\r')) ALine.chop(1);
    FPos = FScan = end + 1;
    return TLine::Whole;
}

bool TGPAnswerReader::EndOfHead()
{
    // Clearing FLines lets the next head after an interim one start empty.
    const QList<QByteArray> lines = std::exchange(FLines, {});
    // "HTTP/1.1 201 Created": the version, the code and the reason phrase, each after a blank.
    const QByteArray status = lines.value(0);
    // Example "HTTP/1.1 201 Created": code 9, reason 13, mid(9, 3) is "201"; "HTTP/1.1 204" gives
    // reason 0 and mid(9, -1).
    const qsizetype code = status.indexOf(' ') + 1;
    const qsizetype reason = code > 0 ? status.indexOf(' ', code) + 1 : 0;
    bool ok = false;
    const int number = code > 0 ? status.mid(code, reason > 0 ? reason - 1 - code : -1).toInt(&ok) : 0;
    if (!status.startsWith("HTTP/") || !ok || number < 100 || number > 999)
        return Break(QStringLiteral("The answer is no HTTP answer"));
    // An interim answer ("100 Continue") comes before the answer itself.
    if (number < 200) return true;

    FHead.Status = number;
    FHead.StatusText =
        TGPHttp::ReasonPhrase(reason > 0 ? QString::fromLatin1(status.mid(reason)) : QString());
    QByteArray contentLength;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A line without a colon states nothing and is left out, as a lenient reader does.
        if (colon <= 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        // The first Content-Type wins.
        if (name == "content-type" && FHead.ContentType.isEmpty()) FHead.ContentType = value;
        if (name == "transfer-encoding" && value.toLower().contains("chunked")) chunked = true;
        // A header sent twice is one field of comma-separated values.
        if (name == "content-length") contentLength += (contentLength.isEmpty() ? "" : ",") + value;
    }
    const std::vector<qint64> lengths = TGPHttp::AnnouncedLengths(contentLength);
    // The owner hears the lengths, even none, before they are checked.
    if (OnAnnounced && !OnAnnounced(lengths)) return Ends(TState::Stopped);
    // Two lengths that disagree leave the body's end to the reader's guess: no answer to take.
    for (const qint64 length : lengths)
        if (length != lengths.front() || length < 0)
            return Break(QStringLiteral("The answer announces no length it can have"));
    // These answers have no body whatever their head announces.
    if (FHeadRequest || number == 204 || number == 304) return Ends(TState::Whole);
    // Chunked framing wins over any Content-Length.
    if (chunked) {
        FPart = TPart::ChunkSize;
    } else if (!lengths.empty()) {
        // Only here is FAnnounced set, so chunked and connection-ended bodies keep -1.
        FAnnounced = FLeft = lengths.front();
        if (FLeft == 0) return Ends(TState::Whole);
        FPart = TPart::Length;
    } else {
        FPart = TPart::UntilClose;
    }
    return true;
}

bool TGPAnswerReader::Body(qint64 ASize)
{
    // The pointer is valid only during the callback, since Compact may move or clear the buffer
    // afterwards.
    const char* data = FBuffer.constData() + FPos;
    FPos += ASize;
    if (OnBody && !OnBody(data, ASize)) return Ends(TState::Stopped);
    return true;
}

bool TGPAnswerReader::Ends(TState AState)
{
    FState = AState;
    // Stopped and Broken keep FPart, so InHead still tells where reading stopped.
    if (AState == TState::Whole) FPart = TPart::Done;
    return false;
}

bool TGPAnswerReader::Break(const QString& AReason)
{
    FReason = AReason;
    return Ends(TState::Broken);
}

void TGPAnswerReader::Compact()
{
    if (FState != TState::NeedMore) {
        // Nothing more is read.
        FBuffer.clear();
        FPos = FScan = 0;
        return;
    }
    // Example: FPos 100 in 150 bytes moves 50; FPos 40 in 150 would move 110 and waits.
    if (FPos == 0 || FPos < FBuffer.size() - FPos) return;
    FBuffer.remove(0, FPos);
    // FScan shifts by the same amount so it still marks the searched bytes.
    FScan = qMax(qsizetype(0), FScan - FPos);
    FPos = 0;
}
