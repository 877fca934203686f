#pragma once
// Photos for image items, decoded at the size at which they are drawn and kept while their file is
// unchanged. A job's export draws the same template once per participant: a 24-megapixel portrait
// is decoded reduced (JPEG decoders reduce while they decode) and only once for all the outputs
// that show it.
//
// A kept picture serves only requests of the size it was decoded at. A larger decode scaled down
// by the painter gives other pixels than a decode at the smaller size, so serving it would make an
// output depend on what the cache rendered before (another template's larger photo box, another
// order of the outputs, another share of them per export worker).

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <list>

// What an image item needs of a picture: enough pixels to cover its box, with the box's sides
// exchanged when the picture will be turned, times the zoom of Scaled mode; the whole picture
// when it is cropped to its opaque part (the crop is only known after decoding).
struct TDocPictureRequest
{
    QSizeF Box;
    float Scale = 1;
    bool MayTurn = false;
    bool FullSize = false;

    // The decoded size for a picture of AFullSize (upright): aspect kept, never above AFullSize,
    // at least 1 x 1.
    QSize DecodeSize(const QSize& AFullSize) const;
};

// One cache serves one thread: a view that renders on another thread brings its own.
class TDocPictureCache
{
public:
    // Keeps at most AMaxCount pictures and, when AMaxBytes is above 0, no more pixel bytes than
    // that; the most recently used picture always stays, however large.
    explicit TDocPictureCache(int AMaxCount = 8, qint64 AMaxBytes = 0);

    // The picture of AFileName for ARequest, turned upright by its EXIF orientation, as ARGB32
    // premultiplied; a null image when the file cannot be read or is no picture. A kept picture is
    // used while the file's size and last-write time are unchanged and it was decoded at the size
    // ARequest asks for; one file may be kept at several sizes.
    // AFullSize, when given, receives the picture's own (upright) size.
    QImage Load(const QString& AFileName, const TDocPictureRequest& ARequest, QSize* AFullSize = nullptr);
    // The same for picture bytes (a picture embedded in a layout); not kept.
    static QImage Decode(const QByteArray& ABytes, const TDocPictureRequest& ARequest,
                         QSize* AFullSize = nullptr);

    int Count() const { return int(FEntries.size()); }
    // The pixel bytes of the kept pictures.
    qint64 Bytes() const { return FBytes; }
    void Clear()
    {
        FEntries.clear();
        FBytes = 0;
    }

private:
    struct TEntry
    {
        QString FileName;
        qint64 FileSize = 0;
        QDateTime LastModified;
        QSize FullSize;
        // ARequest.DecodeSize(FullSize) of the request it was decoded for.
        QSize DecodedSize;
        QImage Picture;
    };
    void Trim();

    int FMaxCount;
    qint64 FMaxBytes;
    qint64 FBytes = 0;
    // Most recently used first.
    std::list<TEntry> FEntries;
};

// The program-wide cache of the page renderer (user-interface thread only).
TDocPictureCache& DocPictureCache();
