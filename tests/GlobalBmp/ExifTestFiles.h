#pragma once
// Test pictures with EXIF data assembled byte by byte, independently of the reader under test:
// a TIFF structure (main IFD, Exif IFD, thumbnail IFD with an embedded JPEG) in either byte order,
// inserted into a JPEG that Qt wrote.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QVector>
#include <algorithm>

struct TTestTag
{
    quint16 Tag = 0;
    quint16 Type = 0;
    quint32 Count = 0;
    QByteArray Value; // already in the builder's byte order
};

class TTiffBuilder
{
public:
    explicit TTiffBuilder(bool ABigEndian) : FBigEndian(ABigEndian) {}

    QByteArray U16(quint32 AValue) const
    {
        QByteArray b(2, '\0');
        b[FBigEndian ? 0 : 1] = char(AValue >> 8 & 0xFF);
        b[FBigEndian ? 1 : 0] = char(AValue & 0xFF);
        return b;
    }
    QByteArray U32(quint32 AValue) const
    {
        return FBigEndian ? U16(AValue >> 16) + U16(AValue & 0xFFFF)
                          : U16(AValue & 0xFFFF) + U16(AValue >> 16);
    }
    TTestTag Short(quint16 ATag, quint32 AValue) const { return {ATag, 3, 1, U16(AValue)}; }
    TTestTag Ascii(quint16 ATag, const QByteArray& AText) const
    {
        return {ATag, 2, quint32(AText.size() + 1), AText + '\0'};
    }

    QVector<TTestTag> Main, Exif, Thumb;
    QByteArray Thumbnail;

    QByteArray Build() const
    {
        QVector<TTestTag> main = Main, thumb = Thumb;
        const bool hasExif = !Exif.isEmpty();
        const bool hasThumb = !Thumb.isEmpty() || !Thumbnail.isEmpty();
        if (hasExif) main.append({0x8769, 4, 1, U32(0)});
        if (!Thumbnail.isEmpty()) {
            thumb.append({0x0201, 4, 1, U32(0)});
            thumb.append({0x0202, 4, 1, U32(quint32(Thumbnail.size()))});
        }
        const auto ifdSize = [](const QVector<TTestTag>& AIfd) { return 2 + 12 * AIfd.size() + 4; };
        const qsizetype main0 = 8;
        const qsizetype exif0 = main0 + ifdSize(main);
        const qsizetype thumb0 = exif0 + (hasExif ? ifdSize(Exif) : 0);
        // The value area follows the IFDs and starts with the thumbnail.
        const qsizetype thumbnailAt = thumb0 + (hasThumb ? ifdSize(thumb) : 0);
        for (auto& tag : main)
            if (tag.Tag == 0x8769) tag.Value = U32(quint32(exif0));
        for (auto& tag : thumb)
            if (tag.Tag == 0x0201) tag.Value = U32(quint32(thumbnailAt));

        QByteArray out = FBigEndian ? QByteArray("MM") : QByteArray("II");
        out += U16(42) + U32(quint32(main0));
        QByteArray area = Thumbnail;
        const auto writeIfd = [&](QVector<TTestTag> AIfd, quint32 ANext) {
            std::sort(AIfd.begin(), AIfd.end(),
                      [](const TTestTag& A, const TTestTag& B) { return A.Tag < B.Tag; });
            out += U16(quint32(AIfd.size()));
            for (const TTestTag& tag : AIfd) {
                out += U16(tag.Tag) + U16(tag.Type) + U32(tag.Count);
                if (tag.Value.size() <= 4) {
                    out += tag.Value.leftJustified(4, '\0');
                } else {
                    out += U32(quint32(thumbnailAt + area.size()));
                    area += tag.Value;
                    if (area.size() % 2) area += '\0';
                }
            }
            out += U32(ANext);
        };
        writeIfd(main, hasThumb ? quint32(thumb0) : 0);
        if (hasExif) writeIfd(Exif, 0);
        if (hasThumb) writeIfd(thumb, 0);
        return out + area;
    }

private:
    bool FBigEndian;
};

// A picture whose left half is red and right half blue, so turns can be told apart.
inline QImage TwoColourImage(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, AWidth / 2, AHeight, Qt::red);
    return image;
}

inline QByteArray EncodeImage(const QImage& AImage, const char* AFormat, int AQuality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, AFormat, AQuality);
    return bytes;
}

// AJpeg with an Exif APP1 segment holding ATiff, placed after the start marker and a JFIF APP0.
inline QByteArray WithExif(const QByteArray& AJpeg, const QByteArray& ATiff)
{
    qsizetype at = 2;
    if (quint8(AJpeg[2]) == 0xFF && quint8(AJpeg[3]) == 0xE0)
        at = 4 + (quint8(AJpeg[4]) << 8 | quint8(AJpeg[5]));
    const qsizetype length = 2 + 6 + ATiff.size();
    QByteArray segment;
    segment += char(0xFF);
    segment += char(0xE1);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += QByteArray("Exif\0\0", 6) + ATiff;
    return AJpeg.left(at) + segment + AJpeg.mid(at);
}

// A JPEG of the two-colour picture with the given main-image orientation.
inline QByteArray OrientedJpeg(int AOrientation, int AWidth = 40, int AHeight = 20, bool ABigEndian = false)
{
    TTiffBuilder tiff(ABigEndian);
    tiff.Main.append(tiff.Short(0x0112, quint32(AOrientation)));
    return WithExif(EncodeImage(TwoColourImage(AWidth, AHeight), "JPG"), tiff.Build());
}
