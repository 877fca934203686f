#pragma once
// Every data file (job file, CSV, options, layouts) is replaced atomically: the bytes go to a
// temporary file beside the target, which replaces the old file only once every byte is on disk.
// A failed save leaves the old file whole.
//
// Every writer of the program goes through WriteAllBytes: a full disk or a file-size limit first
// shows only as a short count, without an error, and Qt then reports "Unknown error". Writing the
// rest again makes the system name its reason ("No space left on device", "File too large").

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QIODevice;

// Writes ASize bytes from AData to ADevice. Returns false, with the system's reason in AReason
// when given, when not every byte was written.
bool WriteAllBytes(QIODevice& ADevice, const char* AData, qint64 ASize, QString* AReason = nullptr);
bool WriteAllBytes(QIODevice& ADevice, const QByteArray& ABytes, QString* AReason = nullptr);

// The reason a write to or a commit of ADevice failed: its own error text when it has one, else
// the system's last error, never Qt's "Unknown error".
QString WriteFailureReason(const QIODevice& ADevice);

// What a failed write reports: the file and the reason, as in
//   Cannot write "/jobs/A/Job.VemitraJob": No space left on device
QString WriteFailedText(const QString& AFileName, const QString& AReason);
// The same for a device: a file (also a QSaveFile) is named by its file name, any other device
// is "the data".
QString WriteFailedText(const QIODevice& ADevice, const QString& AReason);

// AReason without the naming of AFileName that the writers put before the system's reason
// ("Cannot write "<f>": ", "Cannot create file "<f>". "), for a message that names the file in
// its own words already; a reason that names no file, or names it elsewhere, is kept whole.
QString ReasonWithoutFileName(const QString& AReason, const QString& AFileName);

// Writes ABytes to AFileName. Returns false, with the reason in AError when given, on failure.
bool WriteFileAtomic(const QString& AFileName, const QByteArray& ABytes, QString* AError = nullptr);

// How a write that may still be called off ended.
enum class TAtomicWrite : uint8_t { Written, CalledOff, Failed };
// The same, with AMayReplace asked once every byte is in the temporary file, just before it
// replaces the old one: the last moment at which the file on disk can be looked at before it is
// gone. False calls the write off and leaves the file as it is.
TAtomicWrite WriteFileAtomic(const QString& AFileName, const QByteArray& ABytes,
                             const std::function<bool()>& AMayReplace, QString* AError = nullptr);
