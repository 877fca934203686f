/*
 * Decodes photos reduced to the size they are drawn at, turned upright by EXIF, and keeps them in
 * a most-recently-used list by file. Load walks the list, drops entries whose file changed, and
 * returns an entry decoded at the size the request now maps to, moving it to the front. Otherwise
 * it decodes through Read, puts the result at the front and trims. Decode runs the same Read on
 * bytes held in memory and keeps nothing.
 */
#include "Obj.DocPictureCache.h"

#include "ToolClass.nBmpTools.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace {

// Fills AFullSize with the upright size and returns the decoded picture, or a null image when
// nothing could be read.
QImage Read(QImageReader& AReader, const TDocPictureRequest& ARequest, QSize* AFullSize)
{
    // Cameras store many portraits turned and say so in their EXIF orientation; read as stored,
    // such a photo would stand sideways on every card. The designer, the preview and the export
    // all read pictures here, so they show them alike.
    AReader.setAutoTransform(true);
    const QSize stored = AReader.size();
    if (stored.isValid()) {
        // The decoder reduces the stored picture; the turn to upright comes afterwards.
        const bool turned = AReader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // E.g. a stored 4000 x 3000 with a 90-degree turn is 3000 x 4000 upright; a target of 600
        // x 800 is then asked of the decoder as 800 x 600.
        const QSize upright = turned ? stored.transposed() : stored;
        if (AFullSize) *AFullSize = upright;
        const QSize target = ARequest.DecodeSize(upright);
        if (target != upright) AReader.setScaledSize(turned ? target.transposed() : target);
    }
    QImage picture = AReader.read();
    if (picture.isNull()) return QImage();
    // Without a size in the header no scaled size was set, so the decoded picture is the full
    // size.
    if (AFullSize && !stored.isValid()) *AFullSize = picture.size();
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QSize TDocPictureRequest::DecodeSize(const QSize& AFullSize) const
{
    // FullSize, or either size empty, asks for the whole picture.
    if (FullSize || AFullSize.isEmpty() || Box.isEmpty()) return AFullSize;
    QSizeF box = Box;
    // When the picture and the box differ in orientation and may be turned, the box is measured
    // with its sides exchanged.
    if (MayTurn && IsLandscapeRatio(float(AFullSize.width()), float(AFullSize.height())) !=
                       IsLandscapeRatio(float(box.width()), float(box.height())))
        box.transpose();
    // The larger ratio covers the box in both directions. E.g. full 6000 x 4000 and box 300 x 300
    // give max(0.05, 0.075) = 0.075, so 450 x 300; with Scale 2 it is 0.15, so 900 x 600. A Scale
    // below 1 counts as 1.
    const double scale = std::max(box.width() / AFullSize.width(), box.height() / AFullSize.height()) *
                         std::max(1.0, double(Scale));
    // Written as !(scale < 1) so that 1 and above, and NaN, all keep the full size: a picture is
    // never enlarged.
    if (!(scale < 1)) return AFullSize;
    // Rounding up keeps the box covered; the clamp keeps each side within 1 and the full size.
    return QSize(std::clamp(int(std::ceil(AFullSize.width() * scale)), 1, AFullSize.width()),
                 std::clamp(int(std::ceil(AFullSize.height() * scale)), 1, AFullSize.height()));
}

TDocPictureCache::TDocPictureCache(int AMaxCount, qint64 AMaxBytes)
    : FMaxCount(std::max(1, AMaxCount)), FMaxBytes(std::max<qint64>(0, AMaxBytes))
{}

void TDocPictureCache::Trim()
{
    // The size > 1 test keeps the front entry, the one just used or added, whatever it costs.
    while (FEntries.size() > 1 &&
           (int(FEntries.size()) > FMaxCount || (FMaxBytes > 0 && FBytes > FMaxBytes))) {
        FBytes -= FEntries.back().Picture.sizeInBytes();
        FEntries.pop_back();
    }
}

QImage TDocPictureCache::Load(const QString& AFileName, const TDocPictureRequest& ARequest, QSize* AFullSize)
{
    const QFileInfo info(AFileName);
    // A missing path or a directory gives a null image and keeps nothing.
    if (!info.isFile()) return QImage();
    const QString path = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        if (it->FileName != path) {
            ++it;
            continue;
        }
        // A changed file loses each of its entries as the walk reaches them, not only the first.
        if (it->FileSize != size || it->LastModified != modified) {
            // The file changed: none of its pictures is right any more.
            FBytes -= it->Picture.sizeInBytes();
            it = FEntries.erase(it);
            continue;
        }
        // One file may be kept at several sizes; only the entry decoded at the size this request
        // maps to serves it.
        if (it->DecodedSize == ARequest.DecodeSize(it->FullSize)) {
            // splice moves the node to the front without copying the picture.
            FEntries.splice(FEntries.begin(), FEntries, it);
            if (AFullSize) *AFullSize = FEntries.front().FullSize;
            return FEntries.front().Picture;
        }
        ++it;
    }
    QImageReader reader(path);
    TEntry entry{path, size, modified, QSize(), QSize(), QImage()};
    entry.Picture = Read(reader, ARequest, &entry.FullSize);
    // A failed decode is not kept, so the next Load tries the file again.
    if (entry.Picture.isNull()) return QImage();
    entry.DecodedSize = ARequest.DecodeSize(entry.FullSize);
    if (AFullSize) *AFullSize = entry.FullSize;
    FEntries.push_front(entry);
    FBytes += entry.Picture.sizeInBytes();
    Trim();
    return entry.Picture;
}

QImage TDocPictureCache::Decode(const QByteArray& ABytes, const TDocPictureRequest& ARequest,
                                QSize* AFullSize)
{
    if (ABytes.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(ABytes);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    QImageReader reader(&buffer);
    return Read(reader, ARequest, AFullSize);
}

TDocPictureCache& DocPictureCache()
{
    // Created on first use and shared by every caller of this function.
    static TDocPictureCache instance;
    return instance;
}
