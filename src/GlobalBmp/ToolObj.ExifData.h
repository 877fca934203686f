#pragma once
// The EXIF data of a JPEG file: the TIFF structure of its Exif APP1 segment, read into tags by
// section (main image, Exif, GPS, interoperability, thumbnail) and written back into a JPEG file
// as the exact bytes it was read from, so that nothing the reader does not understand (maker
// notes with their own offsets, unknown tags) is damaged on the way.
//
// The data is untrusted: every offset and count is checked against the bytes present, broken
// entries are skipped, and IFD chains that loop are cut.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

enum class TExifSection : uint8_t { Main, Exif, Gps, Interop, Thumbnail };

// One IFD entry: its value bytes as stored, in the data's byte order.
struct TExifTag
{
    quint16 ID = 0;
    quint16 DataType = 0;
    quint32 ElementCount = 0;
    QByteArray Data;
};

class TExifData
{
public:
    enum : quint16 {
        TagMake = 0x010F,
        TagModel = 0x0110,
        TagOrientation = 0x0112,
        TagFocalLengthIn35mmFilm = 0xA405,
    };

    void Clear();
    bool Empty() const { return FTiff.isEmpty(); }

    // Reads the first Exif segment of a JPEG file's bytes. False (and empty data) when there is
    // none or its TIFF header or first IFD is unreadable.
    bool LoadFromJpeg(const QByteArray& AJpeg);
    // Reads a TIFF structure as it follows "Exif\0\0" in the segment.
    bool LoadFromTiff(const QByteArray& ATiff);
    // LoadFromJpeg of the file; false also when the file cannot be read.
    bool LoadFromFile(const QString& AFilename);

    // AJpeg with every Exif segment of its header removed and this data inserted after the start
    // marker and a JFIF APP0 segment; without data the Exif segments are only removed. Raises
    // EReadError when AJpeg is no JPEG or its segments are cut off.
    QByteArray SaveToJpeg(const QByteArray& AJpeg) const;
    // SaveToJpeg applied to the file, which is replaced atomically. Raises EFileError, EReadError.
    void SaveToFile(const QString& AFilename) const;

    // The TIFF structure as read.
    QByteArray TiffData() const { return FTiff; }
    bool BigEndian() const { return FBigEndian; }
    const QVector<TExifTag>& Tags(TExifSection ASection) const { return FSections[std::size_t(ASection)]; }
    const TExifTag* FindTag(TExifSection ASection, quint16 AID) const;
    // The first value of an integer tag (BYTE, SHORT, LONG and their signed forms).
    bool TagInteger(TExifSection ASection, quint16 AID, qint64& AValue) const;
    // An ASCII tag's text up to its first zero byte, trimmed; UTF-8 when it is valid UTF-8, else
    // Windows-1252, as cameras and programs write both. Empty when the tag is missing.
    QString TagString(TExifSection ASection, quint16 AID) const;

    // Orientation values 1-8 of the main image and the thumbnail; 0 when missing.
    int Orientation() const;
    int ThumbnailOrientation() const;
    // The embedded JPEG thumbnail's bytes; empty when there is none.
    QByteArray Thumbnail() const { return FThumbnail; }

private:
    bool ReadIfd(quint32 AOffset, TExifSection ASection, QVector<quint32>& AVisited, quint32* ANext);
    quint32 Read16(qsizetype AOffset) const;
    quint32 Read32(qsizetype AOffset) const;

    QByteArray FTiff;
    bool FBigEndian = false;
    std::array<QVector<TExifTag>, 5> FSections;
    QByteArray FThumbnail;
};
