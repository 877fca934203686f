#pragma once
// The answer to a request on the client's own connection (GP_Exchange.h), read as its bytes
// arrive, cut into reads anywhere: interim answers ("100 Continue") first, then the answer's head
// and its body, announced, chunked or ended by the connection.
//
// What the service sends is untrusted. All heads together and every line of the chunked framing
// are held to a length, also when a line's end comes in the same read as the line; every byte is
// looked at a bounded number of times (a line's end is searched for from where the last search
// stopped, and the bytes read are moved only when that costs no more than what was read since),
// and nothing recurses per part of the answer. The body's bytes and the lengths the head announces
// go to the owner as they come, so that the request's own limits (TGPTransportWatch) apply while
// the answer is read.

#include "GP_Request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TGPAnswerReader
{
public:
    enum class TState : uint8_t {
        NeedMore, // the answer goes on
        Whole,    // the answer is complete; what follows it is not read
        Broken,   // the answer cannot be read: Reason() says why
        Stopped,  // the owner ended the reading (OnAnnounced or OnBody said so)
    };

    // The longest head read, all interim heads and the answer's own together: far above any
    // service's, far below what would fill memory.
    static constexpr qint64 kMaxHead = 64 * 1024;
    // The longest line of a chunked body's framing (a size with its extensions, a trailer line),
    // its line end included.
    static constexpr qint64 kMaxFrameLine = 4096;

    // AHeadRequest: the answer to a HEAD request, which has no body whatever its head says. The
    // bounds are the ones above unless given.
    explicit TGPAnswerReader(bool AHeadRequest, qint64 AMaxHead = kMaxHead,
                             qint64 AMaxFrameLine = kMaxFrameLine);

    // The lengths the answer's head announces ("Content-Length"), before any of its body: false
    // when the request must end.
    std::function<bool(const std::vector<qint64>& ALengths)> OnAnnounced;
    // The next ASize bytes of the body: false when the request must end. Once it said so, or the
    // answer is no longer read, it is not called again.
    std::function<bool(const char* AData, qint64 ASize)> OnBody;

    // The next bytes the connection gave.
    TState Feed(const QByteArray& ABytes);
    // The connection ended: a body that ends with the connection is whole now; any other answer
    // stays as it was.
    TState End();

    TState State() const { return FState; }
    // Whether the answer's own head has not been read whole yet.
    bool InHead() const { return FPart == TPart::Head; }
    // The answer's status, reason phrase and content type, once its head was read.
    const TGPResponse& Head() const { return FHead; }
    // The length the head announces; -1: none (chunked, or ended by the connection).
    qint64 Announced() const { return FAnnounced; }
    const QString& Reason() const { return FReason; }

private:
    enum class TPart : uint8_t { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done };
    enum class TLine : uint8_t { Whole, Partial, TooLong };

    // Reads one step of the answer at FPos; false when it needs more bytes or the reading ended.
    bool Step();
    // The line at FPos without its line end ("\n" or "\r\n"), ASize its bytes with the line end.
    // Longer than AMax bytes with its line end is too long, whole or not yet.
    TLine NextLine(qint64 AMax, QByteArray& ALine, qint64& ASize);
    // The head's lines are all there: an interim answer is passed over, the answer's own head
    // says how its body comes.
    bool EndOfHead();
    // Hands ASize bytes at FPos to OnBody.
    bool Body(qint64 ASize);
    // The reading ends in AState; false, so that a step can end with it.
    bool Ends(TState AState);
    bool Break(const QString& AReason);
    // Drops the bytes before FPos once moving the rest costs no more than reading them did.
    void Compact();

    const bool FHeadRequest;
    const qint64 FMaxHead;
    const qint64 FMaxFrameLine;
    TState FState = TState::NeedMore;
    TPart FPart = TPart::Head;
    QByteArray FBuffer;
    qsizetype FPos = 0;       // where the unread bytes start
    qsizetype FScan = 0;      // how far the current line's end was searched for
    qint64 FHeadBytes = 0;    // of every head so far, the current one's lines included
    QList<QByteArray> FLines; // of the current head
    qint64 FLeft = 0;         // of an announced body or of the current chunk
    qint64 FAnnounced = -1;
    TGPResponse FHead;
    QString FReason;
};
