#pragma once
// The participant's barcode value as a user comment in an exported picture, added without
// re-encoding: an encoded JPEG or PNG is split into named segments, one metadata segment is
// inserted or replaced, and the segments are written back byte for byte. JPEG gets an Exif APP1
// segment (UserComment), PNG an iTXt chunk holding an XMP packet (exif:UserComment).
//
// The JPEG marker-segment reading below is shared with the EXIF reader of the photo cache.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVector>
#include <vector>

// One marker segment of a JPEG file: its marker byte (the xx of FF xx) and where its bytes lie,
// the two marker bytes and the length field included.
struct TJpegSegmentInfo
{
    quint8 Marker = 0;
    qsizetype Offset = 0;
    qsizetype Size = 0;
};

// The marker segment at AOffset (fill bytes FF before the marker are skipped and counted in
// Offset). False when there is no marker there or its length field runs past the data; the
// length field is never trusted beyond the bytes present.
bool ReadJpegSegment(const QByteArray& AData, qsizetype AOffset, TJpegSegmentInfo& ASegment);
// The segments from after the start marker up to and including the start of scan (SOS), whose
// entropy-coded data follows. False when the data is no JPEG or a segment is cut off.
bool ReadJpegHeaderSegments(const QByteArray& AData, QVector<TJpegSegmentInfo>& ASegments);
// True when ASegment is an Exif APP1 segment ("Exif" and two zero bytes after the length field).
bool IsJpegExifSegment(const QByteArray& AData, const TJpegSegmentInfo& ASegment);
// The bytes kept in front of an inserted Exif segment: the start marker, and a JFIF APP0 segment
// right after it with its real length. Raises EReadError when the data is no JPEG or that APP0
// segment is cut off.
qsizetype JpegHeaderSize(const QByteArray& AData);

// One named part of a picture file, holding that part's exact bytes.
class TDataSegment
{
public:
    QString fName;
    QByteArray fDataStream;
};

class TMetaPic
{
public:
    TMetaPic() = default;

    // Splits the stream (from position 0) into segments; see the source for the formats. False
    // for a PNG that does not start with IHDR, lacks IEND or IDAT, or has a chunk whose length
    // runs past the data (the chunks read before stay). Data that is neither JPEG nor PNG gives no
    // segments and true. Raises EReadError for a stream too short to hold a JPEG header.
    bool LoadFromStream(QIODevice& AStream);
    // Raises EFileError when the file cannot be opened.
    bool LoadFromFile(const QString& AFilename);
    // Writes nothing when there are no segments or the format is neither JPEG nor PNG; else the
    // PNG signature (PNG only) and every segment's bytes. Raises EWriteError.
    void SaveToStream(QIODevice& AStream) const;
    // A name without an extension (or with only ".") gets the loaded format's extension. The file
    // is replaced atomically; raises EFileError.
    void SaveToFile(const QString& AFilename) const;

    // JPEG: see AddJpgExifUserComment. PNG: an XMP packet with the comment (XML-escaped, UTF-8)
    // in an iTXt chunk "XML:com.adobe.xmp", replacing an existing XMP chunk or inserted before
    // the first IDAT. Nothing happens without segments or with an empty comment.
    void AddUserComment(const QString& AUserComment, double ADpi = 0);
    // Inserts an Exif APP1 segment with the UserComment right after the JPEG header. Text of
    // 7-bit characters is stored with the prefix "ASCII", any other text with "UNICODE" and
    // UTF-16 big-endian. A comment too long for one segment is cut at a character boundary.
    // ADpi is the picture's resolution (see BuildJpgExifSegment).
    void AddJpgExifUserComment(const QString& AUserComment, double ADpi = 0);

    // Load, comment, save (to AFilename). True only when all of it succeeded: data that is not a
    // complete JPEG or PNG is not written back, and no error escapes.
    bool AddCommentAndSave(QIODevice& AStream, const QString& AFilename, const QString& AUserComment);
    // The same from AFilename, saved to ANewFilename when that has 2 characters or more, else back
    // to AFilename.
    bool AddCommentAndSave(const QString& AFilename, const QString& AUserComment,
                           const QString& ANewFilename);

    // Segment list: insert (appended when AIndex is negative or not below the count), index of
    // the last segment named AName (-1 when none), free all.
    void InsertSegment(int AIndex, const QByteArray& AData, const QString& AName);
    int IndexOfSegment(const QString& AName) const;
    void ClearSegments();

    int SegmentCount() const { return int(FSegments.size()); }
    const TDataSegment& Segment(int AIndex) const { return FSegments.at(std::size_t(AIndex)); }
    bool IsJPG() const { return FIsJPG; }
    bool IsPNG() const { return FIsPNG; }
    int IDatSegment() const { return FiDatSegment; }
    QString FileExt() const { return FFileExt; }

    // The XMP packet (UTF-8) and the complete Exif APP1 segment for a comment. The segment's
    // XResolution and YResolution are ADpi rounded, over 1, in inches: programs that read Exif
    // before JFIF print the picture at its size. A resolution of 0 or less is unknown and written
    // as 0/1. Its length and offsets do not depend on the resolution.
    static QByteArray BuildXmpPacket(const QString& AUserComment);
    static QByteArray BuildJpgExifSegment(const QString& AUserComment, double ADpi = 0);
    // CRC-32 of PNG chunks.
    static quint32 Crc32(const QByteArray& AData);

private:
    std::vector<TDataSegment> FSegments;
    bool FIsJPG = false;
    bool FIsPNG = false;
    int FiDatSegment = -1;
    QString FFileExt;
};
