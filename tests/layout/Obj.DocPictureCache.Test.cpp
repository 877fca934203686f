#include "Obj.DocPictureCache.h"

#include "Obj.DocClientDocView.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"
#include "TestFiles.h"
#include "TurnedPhoto.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Jpeg(const QImage& AImage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, "JPG", 95);
    return bytes;
}

QImage Halves(int AWidth, int AHeight, Qt::GlobalColor ALeft, Qt::GlobalColor ARight)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, AWidth / 2, AHeight, ALeft);
    p.fillRect(AWidth / 2, 0, AWidth - AWidth / 2, AHeight, ARight);
    return image;
}

TEST(DocPictureCache, DecodeSizeCoversTheBox)
{
    struct Case
    {
        QSizeF Box;
        float Scale;
        bool MayTurn, FullSize;
        QSize Full, Expected;
    };
    const Case cases[] = {
        {{200, 150}, 1, false, false, {2000, 1500}, {200, 150}},
        {{200, 100}, 1, false, false, {2000, 1500}, {200, 150}},     // covers the wider side
        {{200, 150}, 1, false, false, {1500, 2000}, {200, 267}},     // portrait in a landscape box
        {{200, 150}, 1, true, false, {1500, 2000}, {150, 200}},      // ... that turns it
        {{200, 150}, 2, false, false, {2000, 1500}, {400, 300}},     // Scaled mode at 2
        {{200, 150}, 0.5f, false, false, {2000, 1500}, {200, 150}},  // never below the box
        {{200, 150}, 1, false, true, {2000, 1500}, {2000, 1500}},    // cropped: all of it
        {{4000, 3000}, 1, false, false, {2000, 1500}, {2000, 1500}}, // never enlarged
        {{0, 0}, 1, false, false, {2000, 1500}, {2000, 1500}},
        {{1, 1}, 1, false, false, {6000, 4000}, {2, 1}},
    };
    for (const Case& c : cases) {
        TDocPictureRequest request{c.Box, c.Scale, c.MayTurn, c.FullSize};
        EXPECT_EQ(request.DecodeSize(c.Full), c.Expected) << c.Box.width() << "x" << c.Box.height();
    }
}

TEST(DocPictureCache, KeepsAPictureWhileTheFileIsUnchanged)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    writeAll(file, Jpeg(Halves(1200, 1600, Qt::red, Qt::blue)));
    TDocPictureCache cache;
    QSize full;
    const QImage first = cache.Load(file, TDocPictureRequest{QSizeF(300, 400)}, &full);
    EXPECT_EQ(first.size(), QSize(300, 400));
    EXPECT_EQ(full, QSize(1200, 1600));
    // The same size: the kept picture, not a new decode; a box that needs the same size too.
    EXPECT_EQ(cache.Load(file, TDocPictureRequest{QSizeF(300, 400)}).cacheKey(), first.cacheKey());
    EXPECT_EQ(cache.Load(file, TDocPictureRequest{QSizeF(300, 300)}).cacheKey(), first.cacheKey());
    // Any other size is a decode of its own, kept beside the first.
    EXPECT_EQ(cache.Load(file, TDocPictureRequest{QSizeF(150, 200)}).size(), QSize(150, 200));
    EXPECT_EQ(cache.Load(file, TDocPictureRequest{QSizeF(600, 800)}).size(), QSize(600, 800));
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.Load(file, TDocPictureRequest{QSizeF(300, 400)}).cacheKey(), first.cacheKey());

    // A changed file is read again, and none of its old pictures stays.
    writeAll(file, Jpeg(Halves(1200, 1000, Qt::green, Qt::green)));
    const QImage changed = cache.Load(file, TDocPictureRequest{QSizeF(300, 250)});
    EXPECT_EQ(changed.size(), QSize(300, 250));
    EXPECT_GT(qGreen(changed.pixel(10, 10)), 200);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Bytes(), changed.sizeInBytes());

    EXPECT_TRUE(cache.Load(dir.filePath(QStringLiteral("none.jpg")), TDocPictureRequest{}).isNull());
    writeAll(dir.filePath(QStringLiteral("bad.jpg")), "no picture");
    EXPECT_TRUE(cache.Load(dir.filePath(QStringLiteral("bad.jpg")), TDocPictureRequest{}).isNull());
}

TEST(DocPictureCache, KeepsOnlyTheMostRecentPictures)
{
    QTemporaryDir dir;
    TDocPictureCache cache(2);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        writeAll(files.last(), Jpeg(Halves(40, 40, Qt::red, Qt::red)));
    }
    const QImage p0 = cache.Load(files[0], TDocPictureRequest{});
    cache.Load(files[1], TDocPictureRequest{});
    cache.Load(files[0], TDocPictureRequest{});
    cache.Load(files[2], TDocPictureRequest{});
    EXPECT_EQ(cache.Count(), 2);
    // p0 was used last before p2 came, so it is still there.
    EXPECT_EQ(cache.Load(files[0], TDocPictureRequest{}).cacheKey(), p0.cacheKey());
}

TEST(DocPictureCache, KeepsNoMorePixelBytesThanAllowed)
{
    QTemporaryDir dir;
    // Room for two 40 x 40 pictures (6400 bytes each), not three.
    TDocPictureCache cache(100, 15000);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        writeAll(files.last(), Jpeg(Halves(40, 40, Qt::red, Qt::blue)));
    }
    const QImage p0 = cache.Load(files[0], TDocPictureRequest{});
    cache.Load(files[1], TDocPictureRequest{});
    cache.Load(files[0], TDocPictureRequest{});
    cache.Load(files[2], TDocPictureRequest{});
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Bytes(), 2 * 6400);
    EXPECT_EQ(cache.Load(files[0], TDocPictureRequest{}).cacheKey(), p0.cacheKey());

    // A picture larger than the whole allowance is still kept while it is the newest.
    const QString large = dir.filePath(QStringLiteral("large.jpg"));
    writeAll(large, Jpeg(Halves(100, 100, Qt::red, Qt::blue)));
    const QImage big = cache.Load(large, TDocPictureRequest{});
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Load(large, TDocPictureRequest{}).cacheKey(), big.cacheKey());
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0);
}

// A page with one photo box whose photo comes from a placeholder, as an export worker's page shows
// output after output; its picture cache may be shared by several pages (templates).
struct TPhotoPage
{
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;
    PItem Photo = nullptr;

    TPhotoPage(TDocPictureCache& ACache, const QString& APhoto)
    {
        View.SetPictureCache(&ACache);
        Client.Attach(Doc, View);
        Doc.ClearWithNewPage();
        TDocItem& page = *Doc.DocItems(Doc.Page());
        page.SizeX = 400;
        page.SizeY = 500;
        page.DPI = 300;
        page.Fill.Color = 0xFFFFFFFF;
        Doc.ClientsUpdateItem(Doc.Page(), nullptr);
        Photo = Doc.InsertItem(TDocItemKind::Image, false);
        Doc.DocItems(Photo)->Filename = QStringLiteral("[IndivPhoto1]");
        Doc.PlaceHolderList().SetValue(QStringLiteral("IndivPhoto1"), APhoto);
    }

    // The page with the photo box at ABox pixels.
    QImage Render(const QSizeF& ABox)
    {
        Doc.DocItems(Photo)->SetBoundsRect(QRectF(QPointF(10, 10), ABox));
        Doc.ClientsUpdateItems(nullptr);
        QImage shot;
        EXPECT_TRUE(View.MakeScreenShot(shot));
        return shot;
    }
};

// What an output shows does not depend on what was rendered before: photo boxes of two sizes
// (two templates, or an output whose correction resizes the box) give the pixels each gives alone,
// in either order, on pages of their own that share one cache or on one page.
TEST(DocPictureCache, AnOutputsPixelsDoNotDependOnWhatWasRenderedBefore)
{
    QTemporaryDir dir;
    // Fine detail, so that a decode at one size scaled to another differs from a decode at that size.
    QImage detail(1200, 1600, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, random.generate() | 0xFF000000u);
    const QString photo = dir.filePath(QStringLiteral("detail.jpg"));
    writeAll(photo, Jpeg(detail));
    const QSizeF large(300, 400), small(150, 200);

    TDocPictureCache alone1, alone2;
    const QImage largeAlone = TPhotoPage(alone1, photo).Render(large);
    const QImage smallAlone = TPhotoPage(alone2, photo).Render(small);
    EXPECT_EQ(alone1.Count(), 1);
    // A large decode drawn into the small box would not give these pixels.
    TDocPictureCache check;
    const QImage largeDecode = check.Load(photo, TDocPictureRequest{large});
    const QImage smallDecode = check.Load(photo, TDocPictureRequest{small});
    ASSERT_NE(largeDecode.scaled(smallDecode.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
              smallDecode);

    for (const bool largeFirst : {true, false}) {
        SCOPED_TRACE(largeFirst ? "large box first" : "small box first");
        const QSizeF first = largeFirst ? large : small, second = largeFirst ? small : large;
        const QImage& firstAlone = largeFirst ? largeAlone : smallAlone;
        const QImage& secondAlone = largeFirst ? smallAlone : largeAlone;
        TDocPictureCache shared;
        EXPECT_EQ(TPhotoPage(shared, photo).Render(first), firstAlone);
        EXPECT_EQ(TPhotoPage(shared, photo).Render(second), secondAlone);
        // Each size was decoded once and kept.
        EXPECT_EQ(shared.Count(), 2);
        TDocPictureCache own;
        TPhotoPage page(own, photo);
        EXPECT_EQ(page.Render(first), firstAlone);
        EXPECT_EQ(page.Render(second), secondAlone);
        EXPECT_EQ(page.Render(first), firstAlone);
    }
}

TEST(DocPictureCache, PicturesAreTurnedUprightByTheirExifOrientation)
{
    // Stored 400 x 300 with orientation 6 (turn clockwise to show): upright 300 x 400, the stored
    // left half on top.
    const QByteArray jpeg = TurnedPhoto::JpegWithOrientation(Halves(400, 300, Qt::red, Qt::blue), 6);
    QSize full;
    const QImage picture = TDocPictureCache::Decode(jpeg, TDocPictureRequest{QSizeF(150, 200)}, &full);
    EXPECT_EQ(full, QSize(300, 400));
    ASSERT_EQ(picture.size(), QSize(150, 200));
    EXPECT_GT(qRed(picture.pixel(75, 20)), 200);
    EXPECT_GT(qBlue(picture.pixel(75, 180)), 200);
}

} // namespace
