/*
 * Loads, scales, paints and saves pictures with Qt. Reading goes through ReadPicture, which asks
 * the decoder for a reduced size when the file reports one, shrinks the result again if it is
 * still too big, and hands back premultiplied ARGB32. The public loaders then turn the image by
 * its EXIF orientation. For painting, CalcPaintRects works out the source part, the destination
 * box and whether a quarter turn is needed, and DrawBitmapEx paints with exactly those values.
 * DrawText turns a laid-out text into one outline path and shrinks it only when it overflows the
 * box. SaveToFile encodes the whole picture in memory before anything touches the target file.
 */
#include "ToolClass.nBmpFmx.h"

#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"
#include "Sys.RectFit.h"
#include "ToolClass.nBmpExif.h"
#include "ToolObj.ExifData.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGlyphRun>
#include <QImageReader>
#include <QImageWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>
#include <limits>

namespace {

// Returns the image as it is when it is already premultiplied ARGB32, otherwise a converted copy,
// so every picture loaded here ends up in that one format.
QImage ToPremultiplied(QImage AImage)
{
    if (AImage.format() != QImage::Format_ARGB32_Premultiplied)
        AImage = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return AImage;
}

// The turned copy has width and height exchanged, which matches the swapped rectangles that
// CalcPaintRects produces when it asks for a turn.
QImage TurnedQuarter(const QImage& AImage)
{
    return AImage.transformed(QTransform().rotate(90));
}

// The size of ASize reduced (never enlarged) to fit AFitWidth x AFitHeight; ASize itself when
// no reduction is asked for or needed.
QSize ReducedSize(const QSize& ASize, int AFitWidth, int AFitHeight)
{
    // An invalid reader size such as -1 x -1 counts as empty, so it passes through unchanged. A
    // fit side of 0 or less likewise means no reduction.
    if (AFitWidth <= 0 || AFitHeight <= 0 || ASize.isEmpty()) return ASize;
    double ratio = 0;
    // As used here, ratio is how many times ASize exceeds the box. A value of 1 or less means it
    // already fits, and nothing is enlarged.
    FitRect(QRectF(QPointF(0, 0), ASize), QRectF(0, 0, AFitWidth, AFitHeight), &ratio);
    if (ratio <= 1.0) return ASize;
    // With a ratio of 20, 4000 x 3000 becomes 200 x 150. The max with 1 keeps a very thin side
    // from rounding down to 0 pixels.
    return QSize(std::max(1, RoundToInt(ASize.width() / ratio)),
                 std::max(1, RoundToInt(ASize.height() / ratio)));
}

QImage ReadPicture(const QString& AFilename, int AFitWidth, int AFitHeight)
{
    QImageReader reader(AFilename);
    // The EXIF orientation is applied by the callers that ask for it, never twice.
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    const QSize wanted = ReducedSize(full, AFitWidth, AFitHeight);
    // Letting the decoder produce the smaller size avoids decoding a large image in full. It is
    // only asked when the reader knows the real size.
    if (full.isValid() && wanted != full) reader.setScaledSize(wanted);
    QImage image = reader.read();
    if (image.isNull())
        throw EImageError(
            QStringLiteral("Cannot load the picture \"%1\": %2").arg(AFilename, reader.errorString()));
    // This second reduction catches files whose size the reader could not report, and any result
    // still larger than the box. An image that already fits comes back unchanged, so it is never
    // scaled twice.
    const QSize reduced = ReducedSize(image.size(), AFitWidth, AFitHeight);
    if (reduced != image.size())
        image = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return ToPremultiplied(image);
}

} // namespace

void TnBmpFmx::CalcPaintRects(QRectF& AOutRectSrc, QRectF& AOutRectDst, bool& AOutRotate90,
                              const QImage& ABmpSrc, const QPainter* ACanvasDst, QRectF ARectSrc,
                              const QRectF& ARectDst, bool AAutoRotate, TBmpPaintMode ABmpPaintMode,
                              THorzRectAlign ABmpAlignH, TVertRectAlign ABmpAlignV, float ABmpScale,
                              float ABmpDeltaX, float ABmpDeltaY, float AOpacity, bool AHighspeed)
{
    Q_UNUSED(AOpacity);
    Q_UNUSED(AHighspeed);
    if (ABmpSrc.isNull()) return;

    // An empty ARectSrc means the whole picture.
    QRectF area = ARectSrc.isEmpty() ? QRectF(0, 0, ABmpSrc.width(), ABmpSrc.height()) : ARectSrc;
    QRectF canvas;
    // Without a painter or device the canvas stays empty, and its height of 0 makes it count as
    // not landscape. A landscape or square picture is then turned whenever AAutoRotate is set.
    if (ACanvasDst && ACanvasDst->device())
        canvas = QRectF(0, 0, ACanvasDst->device()->width(), ACanvasDst->device()->height());
    const bool rotate = AAutoRotate && IsBitmapLandscape(ABmpSrc) != IsRectLandscape(canvas);
    if (rotate) {
        ARectSrc = SwapRectSides(ARectSrc);
        // The turned picture is what gets painted, so the source area is measured in its exchanged
        // width and height.
        area = SwapRectSides(area);
    }

    // The box is built at the origin and only moved to ARectDst's corner at the end, so every mode
    // can fit against plain sizes.
    const QRectF box(0, 0, ARectDst.width(), ARectDst.height());
    QRectF src, dst;
    switch (ABmpPaintMode) {
    // Example: a 400 x 200 area in a 100 x 100 box, aligned left and top, gives dst 0, 0, 100, 50
    // with the whole picture shown.
    case TBmpPaintMode::Inside:
        src = area;
        dst = FitAndAlignRect(area, box, ABmpAlignH, ABmpAlignV);
        break;
    case TBmpPaintMode::Outside:
        // The box is fitted into the picture, which crops out the largest part that has the box's
        // aspect. That part fills the box completely.
        dst = box;
        src = FitAndAlignRect(box, area, ABmpAlignH, ABmpAlignV);
        break;
    case TBmpPaintMode::Scaled: {
        dst = box;
        // Every scale up to 1 shows the whole fitted box; 0 would divide by zero.
        const double scale = ABmpScale > 0 ? double(ABmpScale) : 1.0;
        // The fitted part is divided by the scale, so a scale of 2 shows half its width and
        // height. PlaceRectInto then shifts it by the relative deltas, and shrinks it back into
        // the area when a scale below 1 made it larger.
        QRectF part = FitRect(box, area);
        part.setSize(part.size() / scale);
        src = PlaceRectInto(part, area, ABmpDeltaX, ABmpDeltaY);
        break;
    }
    default:
        // Stretch, and any other value, maps the whole area onto the whole box with no aspect
        // kept.
        src = area;
        dst = box;
        break;
    }
    dst.translate(ARectDst.topLeft());
    // In every mode the deltas are also added to dst as plain pixel offsets, on top of their
    // relative use in Scaled mode.
    dst.translate(ABmpDeltaX, ABmpDeltaY);

    AOutRectSrc = src;
    AOutRectDst = dst;
    AOutRotate90 = rotate;
}

void TnBmpFmx::DrawBitmapEx(const QImage& ABmpSrc, QPainter* ACanvasDst, const QRectF& ARectSrc,
                            const QRectF& ARectDst, bool AAutoRotate, TBmpPaintMode ABmpPaintMode,
                            THorzRectAlign ABmpAlignH, TVertRectAlign ABmpAlignV, float ABmpScale,
                            float ABmpDeltaX, float ABmpDeltaY, float AOpacity, bool AHighspeed)
{
    if (ABmpSrc.isNull() || !ACanvasDst) return;
    QRectF src, dst;
    bool rotate = false;
    CalcPaintRects(src, dst, rotate, ABmpSrc, ACanvasDst, ARectSrc, ARectDst, AAutoRotate, ABmpPaintMode,
                   ABmpAlignH, ABmpAlignV, ABmpScale, ABmpDeltaX, ABmpDeltaY, AOpacity, AHighspeed);
    // save and restore keep the opacity and the smoothing hint from leaking into the caller's
    // painter.
    ACanvasDst->save();
    ACanvasDst->setOpacity(AOpacity);
    ACanvasDst->setRenderHint(QPainter::SmoothPixmapTransform, !AHighspeed);
    // When a turn is needed, src was computed in turned coordinates, so it has to be applied to
    // the turned copy and not to ABmpSrc.
    if (rotate)
        ACanvasDst->drawImage(dst, TurnedQuarter(ABmpSrc), src);
    else
        ACanvasDst->drawImage(dst, ABmpSrc, src);
    ACanvasDst->restore();
}

void TnBmpFmx::DrawText(QPainter* ACanvasDst, const QRectF& ARectDst, const QString& AText, bool AWordWrap,
                        float AOpacity, TTextAlign AHTextAlign, TTextAlign AVTextAlign)
{
    if (!ACanvasDst) return;
    const double width = ARectDst.width();
    const double height = ARectDst.height();
    QString text = AText;
    // "\r\n" is replaced first so that it becomes one line separator rather than two.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    QTextLayout layout(text, ACanvasDst->font());
    QTextOption option;
    option.setWrapMode(AWordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without wrapping, or with a width of 0 or less, each line gets the largest float width
        // so it never breaks. Lines then come only from the separators.
        line.setLineWidth(AWordWrap && width > 0 ? width : std::numeric_limits<float>::max());
        // Each line is aligned on its own natural width. For example, a 60-wide line centred in
        // 100 starts at x 20. A line wider than the box gets a negative offset.
        line.setPosition(QPointF(TextAlignOffset(AHTextAlign, width - line.naturalTextWidth()), y));
        y += line.height();
    }
    layout.endLayout();
    // The vertical offset uses the summed height of all lines, so the whole block is aligned as
    // one unit.
    const double top = TextAlignOffset(AVTextAlign, height - y);

    QPainterPath path;
    // Winding fill keeps overlapping glyph outlines from cancelling each other out.
    path.setFillRule(Qt::WindingFill);
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            QPainterPath glyph = font.pathForGlyph(glyphs[i]);
            // The run positions already hold each line's x and y from the layout, so only the
            // vertical alignment offset is added.
            glyph.translate(positions[i].x(), positions[i].y() + top);
            path.addPath(glyph);
        }
    }
    // An empty or whitespace-only text yields no outlines and paints nothing.
    if (path.isEmpty()) return;

    // Only a text larger than the box is scaled; one that fits stays where the layout put it.
    const QRectF bounds = path.boundingRect();
    // The slack keeps a text that fits exactly, but for rounding, from being rescaled.
    constexpr double kSlack = 1e-6;
    if (bounds.width() > width + kSlack || bounds.height() > height + kSlack)
        FitPathToRect(path, QRectF(0, 0, width, height), AHTextAlign, AVTextAlign);
    // The path was built relative to the box's origin, so it is moved onto ARectDst only at the
    // very end.
    path.translate(ARectDst.topLeft());

    ACanvasDst->save();
    ACanvasDst->setOpacity(AOpacity);
    ACanvasDst->fillPath(path, ACanvasDst->brush());
    ACanvasDst->strokePath(path, ACanvasDst->pen());
    ACanvasDst->restore();
}

void TnBmpFmx::BitmapCopy(QImage& ABmpDst, const QImage& ABmpSrc, int ADstWidth, int ADstHeight,
                          bool AMatchOriginalOrientation)
{
    if (ABmpSrc.isNull() || ADstWidth <= 0 || ADstHeight <= 0) {
        ABmpDst = ABmpSrc;
        return;
    }
    const QRectF whole(0, 0, ABmpSrc.width(), ABmpSrc.height());
    QRectF box(0, 0, ADstWidth, ADstHeight);
    // For example, a 200 x 100 box with a 300 x 600 source becomes 100 x 200, so the copy comes
    // out at 100 x 200 instead of 50 x 100.
    if (AMatchOriginalOrientation) box = MatchRectOrientation(box, whole);
    // Only the fitted size matters here, since drawing always starts at the origin. That is why
    // the alignment is simply left and top.
    const QRectF fitted = FitAndAlignRect(whole, box, THorzRectAlign::Left, TVertRectAlign::Top);
    const QSize size(std::max(1, RoundToInt(fitted.width())), std::max(1, RoundToInt(fitted.height())));
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        // The painter is closed by the end of this scope, before target is handed to ABmpDst.
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Source mode copies the source's alpha as it is, instead of blending it over the
        // transparent fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(QPointF(0, 0), size), ABmpSrc, whole);
    }
    ABmpDst = target;
}

void TnBmpFmx::SaveToFile(const QImage& ABitmap, const QString& AFilename, int AJpgQuality)
{
    const QFileInfo info(AFilename);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        throw EDirectoryError(QStringLiteral("Cannot create the folder \"%1\"").arg(info.absolutePath()));
    // The suffix is lower-cased, so "photo.JPG" looks for the format "jpg".
    const QByteArray format = info.suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw EImageError(QStringLiteral("No picture format for the file \"%1\"").arg(AFilename));

    // Encoded in memory first: an encoder failure then leaves no trace on disk.
    QBuffer encoded;
    // Without a byte array of its own, the buffer writes into its internal array, which data()
    // returns afterwards.
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    // Qt reads "quality" as the compression level for PNG; the JPEG quality means only JPEG.
    if (format == "jpg" || format == "jpeg") writer.setQuality(AJpgQuality);
    if (!writer.write(ABitmap))
        throw EImageError(
            QStringLiteral("Cannot save the picture \"%1\": %2").arg(AFilename, writer.errorString()));
    QString error;
    // Only fully encoded bytes reach WriteFileAtomic. The error text it reports is put into the
    // EFileError.
    if (!WriteFileAtomic(AFilename, encoded.data(), &error))
        throw EFileError(WriteFailedText(AFilename, error));
}

void TnBmpFmx::LoadFromFile(QImage& ABitmap, const QString& AFilename)
{
    // A fit of 0 x 0 reads the picture at full size.
    ABitmap = ReadPicture(AFilename, 0, 0);
    // The orientation is applied here because ReadPicture leaves automatic transformation switched
    // off.
    TnBmpExif::ApplyExifRotationFromFile(ABitmap, AFilename);
}

void TnBmpFmx::LoadThumbnailFromFile(QImage& ABitmap, const QString& AFilename, int AFitWidth, int AFitHeight,
                                     bool UseEmbedded)
{
    ABitmap = LoadThumbnailImage(AFilename, AFitWidth, AFitHeight, UseEmbedded);
    TnBmpExif::ApplyExifRotationFromFile(ABitmap, AFilename);
}

QImage LoadThumbnailImage(const QString& AFilename, int AFitWidth, int AFitHeight, bool AUseEmbedded)
{
    // When the EXIF data cannot be loaded, or its thumbnail cannot be decoded, this falls through
    // to reading the file itself.
    if (AUseEmbedded) {
        TExifData exif;
        if (exif.LoadFromFile(AFilename)) {
            QImage embedded;
            if (embedded.loadFromData(exif.Thumbnail())) {
                // An embedded thumbnail is only ever reduced, never enlarged, so it can come out
                // smaller than the box.
                const QSize reduced = ReducedSize(embedded.size(), AFitWidth, AFitHeight);
                if (reduced != embedded.size())
                    embedded = embedded.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                return ToPremultiplied(embedded);
            }
        }
    }
    return ReadPicture(AFilename, AFitWidth, AFitHeight);
}
