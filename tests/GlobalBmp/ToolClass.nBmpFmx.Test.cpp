/*
 * Exercises the nBmpFmx painting, copying, saving and loading helpers by drawing onto in-memory
 * images and checking the resulting rectangles, pixel colours, sizes and thrown errors. Small
 * helpers make blank canvases, run CalcPaintRects on a throwaway copy of a canvas, and find the
 * painted area of an image by comparing every pixel with the background. The file tests work
 * inside a QTemporaryDir, so every written file disappears when its test ends.
 */
#include "ToolClass.nBmpFmx.h"

#include "ExifTestFiles.h"
#include "Sys.Errors.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every canvas uses premultiplied ARGB32, the format LoadFromFile is expected to return. The fill
// matters because a new QImage holds undefined pixels, and PaintedBounds compares each pixel with
// the fill colour.
QImage Canvas(int AWidth, int AHeight, QColor AColor = Qt::white)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(AColor);
    return image;
}

struct TPaintRects
{
    // The -1 rectangles mark results that CalcPaintRects did not write.
    // CalcPaintRectsTurnsAndSkips relies on them to see that a null picture leaves both outputs
    // alone.
    QRectF Src{-1, -1, -1, -1}, Dst{-1, -1, -1, -1};
    bool Rotate = false;
};

TPaintRects Calc(const QImage& ABitmap, const QImage& ACanvas, const QRectF& ASrc, const QRectF& ADst,
                 bool AAuto, TBmpPaintMode AMode, THorzRectAlign AH = THorzRectAlign::Center,
                 TVertRectAlign AV = TVertRectAlign::Center, float AScale = 1, float ADx = 0, float ADy = 0)
{
    // The canvas is copied so that a const canvas can be passed in. The painter tells
    // CalcPaintRects about the paint device, whose orientation decides the auto-rotation. The
    // trailing 1 and false take the slots where DrawBitmapEx receives its opacity and its last
    // flag.
    QImage canvas = ACanvas;
    QPainter painter(&canvas);
    TPaintRects r;
    nBmpFmx::CalcPaintRects(r.Src, r.Dst, r.Rotate, ABitmap, &painter, ASrc, ADst, AAuto, AMode, AH, AV,
                             AScale, ADx, ADy, 1, false);
    return r;
}

// The bounding box of the pixels that differ from the background colour.
QRect PaintedBounds(const QImage& AImage, QRgb ABackground)
{
    // A default QRect is null, and uniting it with a pixel gives that pixel, so the result grows
    // from the first differing pixel. An image that equals the background everywhere yields an
    // empty rectangle, which the ASSERT_FALSE(isEmpty()) checks catch.
    QRect bounds;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixel(x, y) != ABackground) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool IsRed(QRgb APixel)
{
    // The loose thresholds accept colours softened by smoothing or JPEG compression while still
    // telling red from blue and from white.
    return qRed(APixel) > 200 && qGreen(APixel) < 60 && qBlue(APixel) < 60;
}
bool IsBlue(QRgb APixel)
{
    return qBlue(APixel) > 200 && qGreen(APixel) < 60 && qRed(APixel) < 60;
}

} // namespace

TEST(nBmpFmx, CalcPaintRectsByMode)
{
    // A 400 x 200 picture goes into a 100 x 100 box at (10, 10). Inside fits it to 100 x 50 and
    // centres it: y = 10 + (100 - 50) / 2 = 35. Outside and Scaled at scale 1 crop the source to a
    // centred 200 x 200 square: x = (400 - 200) / 2 = 100. Scaled 2 halves that square to 100 x
    // 100 at (150, 50).
    const QImage picture = Canvas(400, 200);
    const QImage canvas = Canvas(300, 300);
    struct Case
    {
        const char* Name;
        TBmpPaintMode Mode;
        QRectF Src;
        float Scale, Dx, Dy;
        QRectF WantSrc, WantDst;
    };
    const QRectF dst(10, 10, 100, 100);
    // In "Inside shifted" the offsets move the destination by half a unit each way, to (10.5,
    // 34.5). In "Scaled 2 top-left", Dx = Dy = -1 moves the source to the picture's top-left
    // corner and moves the destination by -1 to (9, 9).
    const Case cases[] = {
        {"Inside", TBmpPaintMode::Inside, {}, 1, 0, 0, {0, 0, 400, 200}, {10, 35, 100, 50}},
        {"Inside shifted",
         TBmpPaintMode::Inside,
         {},
         1,
         0.5f,
         -0.5f,
         {0, 0, 400, 200},
         {10.5, 34.5, 100, 50}},
        {"Stretch", TBmpPaintMode::Stretch, {}, 1, 0, 0, {0, 0, 400, 200}, {10, 10, 100, 100}},
        {"Stretch part",
         TBmpPaintMode::Stretch,
         {50, 20, 100, 60},
         1,
         0,
         0,
         {50, 20, 100, 60},
         {10, 10, 100, 100}},
        {"Outside", TBmpPaintMode::Outside, {}, 1, 0, 0, {100, 0, 200, 200}, {10, 10, 100, 100}},
        {"Scaled 1", TBmpPaintMode::Scaled, {}, 1, 0, 0, {100, 0, 200, 200}, {10, 10, 100, 100}},
        {"Scaled 2", TBmpPaintMode::Scaled, {}, 2, 0, 0, {150, 50, 100, 100}, {10, 10, 100, 100}},
        {"Scaled 2 top-left", TBmpPaintMode::Scaled, {}, 2, -1, -1, {0, 0, 100, 100}, {9, 9, 100, 100}},
        // a scale of 0 would divide by zero; it shows the whole fitted box like any scale up to 1
        {"Scaled 0", TBmpPaintMode::Scaled, {}, 0, 0, 0, {100, 0, 200, 200}, {10, 10, 100, 100}},
    };
    // Every case passes AAuto = false, so Rotate must stay false in every mode.
    for (const Case& c : cases) {
        const TPaintRects r = Calc(picture, canvas, c.Src, dst, false, c.Mode, THorzRectAlign::Center,
                                   TVertRectAlign::Center, c.Scale, c.Dx, c.Dy);
        EXPECT_EQ(r.Src, c.WantSrc) << c.Name;
        EXPECT_EQ(r.Dst, c.WantDst) << c.Name;
        EXPECT_FALSE(r.Rotate) << c.Name;
    }
    // Alignment inside the box.
    EXPECT_EQ(Calc(picture, canvas, {}, dst, false, TBmpPaintMode::Inside, THorzRectAlign::Left,
                   TVertRectAlign::Bottom)
                  .Dst,
              QRectF(10, 60, 100, 50));
}

TEST(nBmpFmx, CalcPaintRectsTurnsAndSkips)
{
    // A landscape picture on a portrait canvas is turned: source and area become portrait.
    const TPaintRects turned =
        Calc(Canvas(400, 200), Canvas(100, 300), {}, QRectF(0, 0, 100, 300), true, TBmpPaintMode::Stretch);
    EXPECT_TRUE(turned.Rotate);
    EXPECT_EQ(turned.Src, QRectF(0, 0, 200, 400));
    // The decision follows the canvas, not the destination rectangle. Both calls use the same
    // portrait area (0, 0, 100, 300), but only the 100 x 300 canvas turns the 400 x 200 source
    // into 200 x 400.
    const TPaintRects same =
        Calc(Canvas(400, 200), Canvas(300, 100), {}, QRectF(0, 0, 100, 300), true, TBmpPaintMode::Stretch);
    EXPECT_FALSE(same.Rotate);

    // Without a picture the results are not touched.
    const TPaintRects none =
        Calc(QImage(), Canvas(10, 10), {}, QRectF(0, 0, 5, 5), true, TBmpPaintMode::Inside);
    EXPECT_EQ(none.Src, QRectF(-1, -1, -1, -1));
    EXPECT_EQ(none.Dst, QRectF(-1, -1, -1, -1));
}

TEST(nBmpFmx, DrawBitmapExPaintsAndTurns)
{
    // TwoColourImage is expected to be red on its left half and blue on its right half. The probes
    // below sit in the middle of each half.
    const QImage picture = TwoColourImage(40, 20); // red left, blue right
    QImage canvas = Canvas(100, 100);
    {
        QPainter painter(&canvas);
        // Inside with Top alignment fits 40 x 20 into 100 x 100 as 100 x 50 at the top, so the
        // painted pixels end at row 49.
        nBmpFmx::DrawBitmapEx(picture, &painter, QRectF(), QRectF(0, 0, 100, 100), false,
                               TBmpPaintMode::Inside, THorzRectAlign::Center, TVertRectAlign::Top, 1, 0, 0, 1,
                               true);
    }
    EXPECT_EQ(PaintedBounds(canvas, qRgb(255, 255, 255)), QRect(0, 0, 100, 50));
    EXPECT_TRUE(IsRed(canvas.pixel(20, 25)));
    EXPECT_TRUE(IsBlue(canvas.pixel(80, 25)));

    // On a portrait canvas with auto-rotation the picture is turned clockwise: red on top.
    QImage portrait = Canvas(50, 100);
    {
        QPainter painter(&portrait);
        // Stretch on a 50 x 100 canvas with auto-rotation: the turned picture is 20 x 40 stretched
        // to 50 x 100, so the former left half covers rows 0-49.
        nBmpFmx::DrawBitmapEx(picture, &painter, QRectF(), QRectF(0, 0, 50, 100), true,
                               TBmpPaintMode::Stretch, THorzRectAlign::Center, TVertRectAlign::Center, 1, 0,
                               0, 1, true);
    }
    EXPECT_TRUE(IsRed(portrait.pixel(25, 20)));
    EXPECT_TRUE(IsBlue(portrait.pixel(25, 80)));
    EXPECT_EQ(picture.size(), QSize(40, 20)); // the caller's bitmap is not turned

    // Opacity blends with the canvas.
    QImage faint = Canvas(40, 20);
    {
        QPainter painter(&faint);
        // Opacity 0.5 over white: a red pixel (255, 0, 0) keeps red at 255, while green becomes
        // about 255 x 0.5 = 127.5. That is why the check expects 128 with a tolerance of 3 for
        // rounding.
        nBmpFmx::DrawBitmapEx(picture, &painter, QRectF(), QRectF(0, 0, 40, 20), false,
                               TBmpPaintMode::Stretch, THorzRectAlign::Center, TVertRectAlign::Center, 1, 0,
                               0, 0.5f, true);
    }
    EXPECT_NEAR(qGreen(faint.pixel(5, 5)), 128, 3);
    EXPECT_EQ(qRed(faint.pixel(5, 5)), 255);
}

TEST(nBmpFmx, DrawTextFitsTheRectangle)
{
    const QRgb white = qRgb(255, 255, 255);
    // Each call draws on a fresh 400 x 200 white canvas with a fixed 20-pixel font. The brush
    // fills the glyphs and NoPen keeps an outline from widening them, so PaintedBounds measures
    // only the text.
    const auto draw = [&](const QString& AText, const QRectF& ARect, TTextAlign AH, TTextAlign AV,
                          bool AWrap) {
        QImage canvas = Canvas(400, 200);
        QPainter painter(&canvas);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        nBmpFmx::DrawText(&painter, ARect, AText, AWrap, 1, AH, AV);
        painter.end();
        return PaintedBounds(canvas, white);
    };

    // A text that fits is drawn where the layout puts it: aligned, at its natural size.
    const QRectF box(50, 50, 300, 100);
    // Tolerances of a few pixels allow for glyph side bearings and for the space the layout
    // reserves above and below the letters. A height under 30 shows the text was not enlarged to
    // fill the 100-pixel box.
    const QRect centred = draw(QStringLiteral("Hello"), box, TTextAlign::Center, TTextAlign::Center, false);
    ASSERT_FALSE(centred.isEmpty());
    EXPECT_TRUE(box.contains(QRectF(centred)));
    EXPECT_NEAR(centred.center().x(), box.center().x(), 4);
    EXPECT_NEAR(centred.center().y(), box.center().y(), 6);
    EXPECT_LT(centred.height(), 30);
    const QRect leading = draw(QStringLiteral("Hello"), box, TTextAlign::Leading, TTextAlign::Leading, false);
    EXPECT_LE(leading.left() - box.left(), 4);
    EXPECT_LE(leading.top() - box.top(), 8);
    const QRect trailing =
        draw(QStringLiteral("Hello"), box, TTextAlign::Trailing, TTextAlign::Trailing, false);
    EXPECT_LE(box.right() - trailing.right(), 4);
    EXPECT_LE(box.bottom() - trailing.bottom(), 8);
    // the same natural size wherever it stands (up to sub-pixel placement)
    EXPECT_NEAR(leading.width(), centred.width(), 1);
    EXPECT_NEAR(leading.height(), centred.height(), 1);

    // A longer text is scaled down into the rectangle and aligned there.
    const QRectF small(20, 20, 60, 30);
    const QString longText = QStringLiteral("A much longer caption");
    // At 20 pixels the caption is far wider than 60, so the width sets the scale. The result may
    // touch the box edges, hence the 1-pixel margin in contains().
    const QRect shrunk = draw(longText, small, TTextAlign::Leading, TTextAlign::Center, false);
    ASSERT_FALSE(shrunk.isEmpty());
    EXPECT_TRUE(small.adjusted(-1, -1, 1, 1).contains(QRectF(shrunk)));
    EXPECT_LE(shrunk.left() - small.left(), 2);
    EXPECT_GE(shrunk.width(), 55); // the width limits the scale

    // With word wrap a long text breaks into lines instead.
    const QRect wrapped = draw(QStringLiteral("one two three four five six"), QRectF(0, 0, 120, 200),
                               TTextAlign::Leading, TTextAlign::Leading, true);
    // A single scaled line would be far lower than 50 pixels, so a height over 50 shows the text
    // was broken into lines. Each line still ends within the 120-pixel width.
    EXPECT_GT(wrapped.height(), 50);
    EXPECT_LE(wrapped.right(), 120);
}

TEST(nBmpFmx, BitmapCopy)
{
    const QImage source = TwoColourImage(400, 200);
    QImage target;
    // A target width of 0 copies the source unchanged.
    nBmpFmx::BitmapCopy(target, source, 0, 100, false);
    EXPECT_EQ(target, source);
    // In a 100 x 100 box, 400 x 200 shrinks by a factor of 4 to 100 x 50, and the red and blue
    // halves keep their sides.
    nBmpFmx::BitmapCopy(target, source, 100, 100, false);
    EXPECT_EQ(target.size(), QSize(100, 50));
    EXPECT_TRUE(IsRed(target.pixel(10, 25)));
    EXPECT_TRUE(IsBlue(target.pixel(90, 25)));
    // A portrait box is turned to the source's orientation first.
    nBmpFmx::BitmapCopy(target, source, 100, 200, false);
    EXPECT_EQ(target.size(), QSize(100, 50));
    nBmpFmx::BitmapCopy(target, source, 100, 200, true);
    EXPECT_EQ(target.size(), QSize(200, 100));
    // Enlarged as well.
    nBmpFmx::BitmapCopy(target, TwoColourImage(3, 2), 30, 30, false);
    EXPECT_EQ(target.size(), QSize(30, 20));
}

TEST(nBmpFmx, SaveToFileByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = TwoColourImage(64, 32);
    // The nested folders a/b/c do not exist yet, so the save must create them.
    const QString png = dir.filePath(QStringLiteral("a/b/c/picture.png"));
    nBmpFmx::SaveToFile(picture, png, 90);
    QImage loaded(png);
    ASSERT_FALSE(loaded.isNull());
    // PNG is lossless, so after converting back to the canvas format every pixel must match.
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied), picture);

    const QString low = dir.filePath(QStringLiteral("low.jpg"));
    const QString high = dir.filePath(QStringLiteral("high.JPG"));
    // The noisy pattern keeps JPEG from compressing the image to almost nothing, so the file size
    // reflects the quality setting: quality 10 must give a smaller file than 95. The upper-case
    // .JPG shows that the extension is matched regardless of case.
    QImage noisy(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            noisy.setPixel(x, y, qRgb(x ^ y, (x * 7) & 255, (y * 13) & 255));
    nBmpFmx::SaveToFile(noisy, low, 10);
    nBmpFmx::SaveToFile(noisy, high, 95);
    EXPECT_LT(QFileInfo(low).size(), QFileInfo(high).size());
    EXPECT_FALSE(QImage(high).isNull());

    EXPECT_THROW(nBmpFmx::SaveToFile(picture, dir.filePath(QStringLiteral("x.unknownext")), 90),
                 EImageError);
    EXPECT_THROW(nBmpFmx::SaveToFile(picture, dir.filePath(QStringLiteral("noextension")), 90), EImageError);
    // A plain file named "file" stands where a folder is needed, so file/sub cannot be created.
    // The save must then fail with a directory error rather than an image error.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(nBmpFmx::SaveToFile(picture, dir.filePath(QStringLiteral("file/sub/x.png")), 90),
                 EDirectoryError);
}

#ifdef Q_OS_UNIX
TEST(nBmpFmx, ASaveThatCannotBeCompletedLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    writeAll(png, "old");
    // The 64 x 64 noisy image holds 12288 bytes of RGB data that compress poorly. Its encoded file
    // is therefore expected to exceed the 1000 passed to TFileSizeLimit, which should make the
    // save throw.
    QImage noisy(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.setPixel(x, y, qRgb((x * 37) ^ (y * 11), (x * 7) & 255, (y * 13) & 255));
    {
        TFileSizeLimit limit(1000);
        EXPECT_THROW(nBmpFmx::SaveToFile(noisy, png, 90), EFileError);
    }
    // The old contents survive and the directory holds only the target file. So a failed save
    // leaves neither a truncated target nor a partly written extra file.
    EXPECT_EQ(readAll(png), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("picture.png")});
}
#endif

TEST(nBmpFmx, LoadTurnsByExifOrientation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& AName, const QByteArray& ABytes) {
        const QString path = dir.filePath(AName);
        writeAll(path, ABytes);
        return path;
    };
    struct Case
    {
        int Orientation;
        QSize Size;
        QPoint RedAt;
    };
    // The 40 x 20 picture is red on its left half; orientation 6 turns it clockwise.
    const Case cases[] = {{1, {40, 20}, {5, 10}},
                          {6, {20, 40}, {10, 5}},
                          {3, {40, 20}, {35, 10}},
                          {8, {20, 40}, {10, 35}},
                          {5, {40, 20}, {5, 10}}};
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("o%1.jpg").arg(c.Orientation),
                                   OrientedJpeg(c.Orientation, 40, 20, c.Orientation == 8));
        QImage image;
        nBmpFmx::LoadFromFile(image, path);
        EXPECT_EQ(image.size(), c.Size) << c.Orientation;
        // Loaded images are expected in premultiplied ARGB32 whatever format the file held.
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(IsRed(image.pixel(c.RedAt))) << c.Orientation;
    }

    // A thumbnail is reduced (never enlarged) and then turned.
    const QString big = write(QStringLiteral("big.jpg"), OrientedJpeg(6, 400, 200));
    QImage thumb;
    nBmpFmx::LoadThumbnailFromFile(thumb, big, 100, 100, false);
    EXPECT_EQ(thumb.size(), QSize(50, 100));
    nBmpFmx::LoadThumbnailFromFile(thumb, big, 1000, 1000, false);
    EXPECT_EQ(thumb.size(), QSize(200, 400));
    nBmpFmx::LoadThumbnailFromFile(thumb, big, 0, 0, false);
    EXPECT_EQ(thumb.size(), QSize(200, 400));

    // The embedded thumbnail is used only when asked for.
    TTiffBuilder tiff(false);
    tiff.Main.append(tiff.Short(0x0112, 1));
    QImage green(16, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    tiff.Thumbnail = EncodeImage(green, "JPG");
    const QString withThumb = write(QStringLiteral("thumb.jpg"),
                                    WithExif(EncodeImage(TwoColourImage(400, 200), "JPG"), tiff.Build()));
    // With the last argument true, the embedded 16 x 8 thumbnail comes back as stored despite the
    // 100 x 100 limit. With false, the main picture is reduced to 100 x 50 instead.
    nBmpFmx::LoadThumbnailFromFile(thumb, withThumb, 100, 100, true);
    EXPECT_EQ(thumb.size(), QSize(16, 8));
    EXPECT_GT(qGreen(thumb.pixel(8, 4)), 200);
    nBmpFmx::LoadThumbnailFromFile(thumb, withThumb, 100, 100, false);
    EXPECT_EQ(thumb.size(), QSize(100, 50));

    // Bytes that begin like a JPEG but cannot be decoded raise EImageError, and so does a file
    // that does not exist.
    const QString broken = write(QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8garbage", 9));
    EXPECT_THROW(nBmpFmx::LoadFromFile(thumb, broken), EImageError);
    EXPECT_THROW(
        nBmpFmx::LoadThumbnailFromFile(thumb, dir.filePath(QStringLiteral("none.jpg")), 10, 10, true),
        EImageError);
}
