#pragma once
// The small binary pieces of the layout stream (length-prefixed blocks, PNG bitmap blocks,
// zero-terminated strings in three encodings), stream and file comparison, and command-line
// switches. All integers in streams are little-endian.
//
// Stream data comes from files and is untrusted: every block length is checked against the
// bytes that remain before anything is allocated or copied.

#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>

class TnSysTools
{
public:
    // Compares two streams from their start in blocks of ABlockSize bytes (4096 when ABlockSize
    // is 0 or negative). AError is 0, or 1 when reading failed (the result is then false). Both
    // streams are left where the reading stopped.
    static bool StreamsAreIdentical(int& AError, QIODevice& AStream1, QIODevice& AStream2, int ABlockSize);
    // As StreamsAreIdentical for two files. AError 2: a file does not exist; 3: a file cannot be
    // opened for reading.
    static bool FilesAreIdentical(int& AError, const QString& AFileName1, const QString& AFileName2,
                                  int ABlockSize);

    // Writes the whole source, from its start, as one block; returns the byte count.
    // Raises EWriteError when the destination takes fewer bytes or the source exceeds a block's limit.
    static int WriteStreamToStream(QIODevice& AStreamSrc, QIODevice& AStreamDst);
    // Reads one block from the source into the destination at the destination's current
    // position, then rewinds the destination; returns the byte count. Raises EReadError for a
    // truncated block or a corrupt count (negative, or more than the bytes that remain), in
    // which case the destination is left unchanged.
    static int ReadStreamFromStream(QIODevice& AStreamSrc, QIODevice& AStreamDst);

    // Writes the bitmap as a block holding its PNG (an empty bitmap gives an empty block);
    // returns the byte count. Both arguments are required (EAssertionFailed otherwise).
    static int WriteBitmapToStream(QIODevice* AStream, const QImage* ABitmap);
    // Reads a bitmap block; a block of 12 bytes or fewer gives a 0 x 0 bitmap without decoding.
    // Returns the byte count. Raises EReadError as ReadStreamFromStream does and EImageError
    // when the bytes are no valid image. Both arguments are required (EAssertionFailed otherwise).
    static int ReadBitmapFromStream(QIODevice* AStream, QImage* ABitmap);

    // The text in Windows-1252 ("ANSI"), UTF-8 or UTF-16 LE, each without byte-order mark,
    // followed by one zero unit.
    static void WriteStringToStreamZeroTerminated(QIODevice& AStream, const QString& AString);
    static void WriteUTF8StringToStreamZeroTerminated(QIODevice& AStream, const QString& AString);
    static void WriteUnicodeStringToStreamZeroTerminated(QIODevice& AStream, const QString& AString);

    // Read up to the first zero unit, which is consumed; without a zero, up to the stream's end.
    // The ANSI and UTF-16 readers leave a zero that is the stream's very last unit unread.
    static QString ReadStringFromStreamZeroTerminated(QIODevice& AStream);
    static QString ReadUTF8StringFromStreamZeroTerminated(QIODevice& AStream);
    static QString ReadUnicodeStringFromStreamZeroTerminated(QIODevice& AStream);
    // The ANSI zero-terminated string at the start of a file. Raises EFileError when the file
    // cannot be opened.
    static QString ReadStringFromFileZeroTerminated(const QString& AFileName);

    // Whether a parameter is "-" or "/" followed by ASwitch. Without AArguments, the process's
    // command line (the program name excluded) is searched.
    static bool GetCmdLineSwitch(const QString& ASwitch, bool AIgnoreCase);
    static bool GetCmdLineSwitch(const QStringList& AArguments, const QString& ASwitch, bool AIgnoreCase);
    // Finds the first parameter "-name:value" or "/name=value" (either switch character, either
    // separator) whose name is ASwitch; AValue is its value cut to 666 characters, or empty when
    // none matches.
    static bool GetCmdLineSwitchValue(QString& AValue, const QString& ASwitch, bool AIgnoreCase);
    static bool GetCmdLineSwitchValue(const QStringList& AArguments, QString& AValue, const QString& ASwitch,
                                      bool AIgnoreCase);
};

class nSysTools : public TnSysTools
{
};
