#pragma once
// Why a request, a photo or an upload failed, in the words the operator reads: the connection
// panel's status line, the end message of an import or an upload and the communication log's line
// of each failed file. The full log keeps the technical line (exception class and message); this
// is the sentence beside it.
//
// Failures of one kind and cause count together, so that a run of many photos can name the cause
// that most of them share: "3 photos were not found on the service (404).", "The photo service
// cannot be reached: Connection refused.", a full disk's "Cannot write "<file>": No space left on
// device." (the first such file named).

#include <QString>
#include <cstdint>
#include <exception>
#include <vector>

enum class TGPFailureKind : uint8_t {
    None,
    Unreachable,  // no reply at all: refused, host not found, connection closed before a status
    TimeOut,      // nothing came for the time-out, or too little for the rate floor
    LoginRefused, // 401 to a request that needs the login: the service no longer takes it
    NotFound,     // 404
    Status,       // any other error status
    CrcMismatch,  // the bytes differ from the record's checksum
    BadReply,     // a reply that cannot be read as what it should be (HTML, cut JSON, no export)
    File,         // a local file that cannot be written or read; the system's reason
    Transfer,     // a reply that broke off, ran over its limit, or an address that cannot be fetched
    Other,
    NoReceipt,       // an upload answered with something other than its receipt (a page, no identifier)
    NoAlbum,         // an upload held back: its album could not be read or made; the detail is the
                     // album's own sentence (which album, and why)
    NotLoggedIn,     // a run that needs the login started without one
    AnswerLost,      // the request went out and its connection ended before any answer: it may have
                     // taken effect on the service
    TooSlow,         // the line to the service, as a whole, stays below the rate floor; Detail: the
                     // rate seen (RateText)
    AnsweredEarly,   // a request that goes once got its success answer before the service had it
                     // whole: no receipt, nothing of it stored
    ConnectionEnded, // the service ended the connection before it had the whole request
};

struct TGPFailure
{
    TGPFailureKind Kind = TGPFailureKind::None;
    // What the sentence names: the system's or Qt's text, the status line, the exception's message.
    QString Detail;

    bool IsNone() const { return Kind == TGPFailureKind::None; }
    // Equal keys are the same failure, counted together.
    QString Key() const;
    // The sentence for ACount photos, or for one operation when ACount is 0; it ends with a full
    // stop.
    QString Text(int ACount = 0) const;

    // The failure an exception stands for. AWithLogin: the request needs the client's login (every
    // request to the API and upload endpoints), so a 401 means that the login is no longer taken.
    static TGPFailure Of(const std::exception_ptr& AError, bool AWithLogin);
    // The failure of one upload: whatever the service answered in place of its receipt is
    // NoReceipt, and a 404 is an answer with a status like any other (no photo was looked for).
    static TGPFailure OfUpload(const std::exception_ptr& AError);
    // A line's rate as the operator reads it: "2 KB/s" (KB = 1024 bytes, whole ones), below 1 KB/s
    // "300 bytes/s".
    static QString RateText(qint64 ABytesPerSecond);
    // The failure of a reply with this error status.
    static TGPFailure OfStatus(int AStatus, const QString& AStatusLine, bool AWithLogin);
    // The failure that most of AFailures share (the earliest of equally frequent ones) as its
    // sentence, with its count of photos when ACountPhotos (the download's failures) or as the
    // sentence of one operation otherwise; empty when AFailures holds none.
    static QString MostFrequent(const std::vector<TGPFailure>& AFailures, bool ACountPhotos = true);
};
