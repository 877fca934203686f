// Fuzz target for the readers of picture files from outside: the JPEG/PNG segment reader that
// the export's user comment goes through, and the EXIF reader of the photo cache. The first input
// byte picks the reader; the rest is the file's bytes:
//   0: JPEG or PNG segments; a picture that reads gets a user comment and is written; what is
//      written must read again as the same kind of picture and carry the comment;
//   1: the EXIF data of a JPEG; data that reads is written into the picture again and must read
//      back as the same TIFF structure;
//   2: a bare TIFF structure as it follows "Exif\0\0", with the same property;
//   3: the JPEG marker segments up to the start of scan.
// A reader may refuse input only with the project's own exceptions.

#include "FuzzSupport.h"
#include "MetaXMP.h"
#include "Sys.Errors.h"
#include "ToolObj.ExifData.h"

#include <QBuffer>

namespace {

constexpr quint16 kUserComment = 0x9286;

// The smallest JPEG frame the EXIF writer accepts: start marker, JFIF APP0, start of scan, end.
const QByteArray& SmallJpeg()
{
    static const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000"
                                                       "ffda0008010100003f00d2cf20ffd9");
    return jpeg;
}

bool LoadPicture(TMetaPic& APicture, QByteArray ABytes)
{
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        return APicture.LoadFromStream(buffer);
    } catch (const EReadError&) {
        return false;
    }
}

void Segments(const QByteArray& AData, const QString& AComment)
{
    TMetaPic picture;
    if (!LoadPicture(picture, AData) || picture.SegmentCount() == 0) return;
    const bool jpeg = picture.IsJPG();
    picture.AddUserComment(AComment);
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    picture.SaveToStream(out);

    TMetaPic again;
    Fuzz::Check(LoadPicture(again, written), "a commented picture does not read again");
    Fuzz::Check(again.IsJPG() == jpeg && again.IsPNG() == !jpeg, "a commented picture changed its kind");
    if (jpeg) {
        TExifData exif;
        Fuzz::Check(exif.LoadFromJpeg(written), "the comment's Exif segment does not read");
        Fuzz::Check(exif.FindTag(TExifSection::Exif, kUserComment) != nullptr, "the user comment is missing");
    } else {
        Fuzz::Check(again.IndexOfSegment(QStringLiteral("iTXt")) >= 0, "the XMP chunk is missing");
    }
}

void ReadTags(const TExifData& AExif)
{
    for (TExifSection section : {TExifSection::Main, TExifSection::Exif, TExifSection::Gps,
                                 TExifSection::Interop, TExifSection::Thumbnail})
        for (const TExifTag& tag : AExif.Tags(section)) {
            qint64 value = 0;
            (void)AExif.TagInteger(section, tag.ID, value);
            (void)AExif.TagString(section, tag.ID);
        }
    (void)AExif.Orientation();
    (void)AExif.ThumbnailOrientation();
    (void)AExif.Thumbnail();
}

// What is written into a picture reads back as the structure that was read.
void ExifRoundTrip(const TExifData& AExif, const QByteArray& AJpeg)
{
    QByteArray written;
    try {
        written = AExif.SaveToJpeg(AJpeg);
    } catch (const EReadError&) {
        return;
    }
    TExifData again;
    Fuzz::Check(again.LoadFromJpeg(written), "written EXIF data does not read again");
    Fuzz::Check(again.TiffData() == AExif.TiffData(), "written EXIF data reads back changed");
}

void ExifOfJpeg(const QByteArray& AData)
{
    TExifData exif;
    if (!exif.LoadFromJpeg(AData)) return;
    ReadTags(exif);
    ExifRoundTrip(exif, AData);
}

void ExifOfTiff(const QByteArray& AData)
{
    TExifData exif;
    if (!exif.LoadFromTiff(AData)) return;
    ReadTags(exif);
    ExifRoundTrip(exif, SmallJpeg());
}

void JpegSegments(const QByteArray& AData)
{
    QVector<TJpegSegmentInfo> segments;
    if (!ReadJpegHeaderSegments(AData, segments)) return;
    for (const TJpegSegmentInfo& segment : segments) {
        Fuzz::Check(segment.Offset >= 0 && segment.Size >= 2 && segment.Offset + segment.Size <= AData.size(),
                    "a segment lies outside the data");
        (void)IsJpegExifSegment(AData, segment);
    }
    try {
        (void)JpegHeaderSize(AData);
    } catch (const EReadError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    uint8_t selector = 0;
    QByteArray data;
    if (!Fuzz::Split(AData, ASize, &selector, &data)) return 0;
    switch (selector % 4) {
    case 0:
        // The comment is the participant's barcode value: any text that is not empty (an empty one
        // adds nothing), here made from the input's first bytes.
        Segments(data, QStringLiteral("ID ") + QString::fromUtf8(data.left(40)));
        break;
    case 1:
        ExifOfJpeg(data);
        break;
    case 2:
        ExifOfTiff(data);
        break;
    default:
        JpegSegments(data);
        break;
    }
    return 0;
}
