/*
 * Tests how image, rectangle and ellipse controls take their items' values. The image cases cover
 * where a picture comes from (a file, a placeholder or embedded bytes) and when it is embedded.
 * They also cover the decoded size, the counting and hiding of missing or undecodable pictures,
 * and the refusal of oversized files. Hit-testing and painting of turned shapes are checked too.
 * Each test writes its own four-coloured JPEGs into a temporary folder, so the colour of each
 * quadrant can be probed after the lossy save.
 */
#include "Obj.DocControls.h"

#include "DocViewFixture.h"
#include "LayoutTestPrint.h"
#include "PlainMessageRecorder.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Per-channel match within ATolerance; the default of 12 absorbs JPEG loss at quality 95.
bool Near(QRgb A, QRgb B, int ATolerance = 12)
{
    return std::abs(qRed(A) - qRed(B)) <= ATolerance && std::abs(qGreen(A) - qGreen(B)) <= ATolerance &&
           std::abs(qBlue(A) - qBlue(B)) <= ATolerance;
}

// A photo in four colours: red, green (top), blue, yellow (bottom).
QImage FourColours(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = AWidth / 2, h = AHeight / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, AWidth - w, h, Qt::green);
    p.fillRect(0, h, w, AHeight - h, Qt::blue);
    p.fillRect(w, h, AWidth - w, AHeight - h, Qt::yellow);
    return image;
}

class DocControlsTest : public DocViewFixture
{
protected:
    QTemporaryDir Dir;

    QString Photo(const QString& AName, int AWidth = 300, int AHeight = 400)
    {
        const QString file = Dir.filePath(AName);
        // Saved at quality 95, with the format taken from the file's suffix.
        EXPECT_TRUE(FourColours(AWidth, AHeight).save(file, nullptr, 95));
        return file;
    }

    PItem AddImage(const QString& AFileName, const QRectF& ABounds = QRectF(50, 50, 150, 200))
    {
        return AddItem(TDocItemKind::Image, ABounds, [&](TDocItem& AItem) {
            AItem.Filename = AFileName;
            // Stretch with no auto-rotation makes the photo fill the box as stored. The default
            // box of 150×200 has the 3:4 shape of the default photo.
            AItem.ImageSettings.PaintMode = TDocImagePaintMode::Stretch;
            AItem.ImageSettings.AutoRotateMode = TDocImageAutoRotateMode::None;
        });
    }

    TDocImage& Image(PItem ANode) { return *static_cast<TDocImage*>(Control(ANode)); }
};

TEST_F(DocControlsTest, ImageItemShowsThePhotosColoursInItsBox)
{
    const PItem node = AddImage(Photo(QStringLiteral("photo.jpg")));
    const QImage page = Render();
    // The box spans 50..200 by 50..250 and splits at (125,150): (80,90) is in the red quadrant,
    // (170,90) green, (80,210) blue and (170,210) yellow.
    EXPECT_TRUE(Near(page.pixel(80, 90), 0xFFFF0000));
    EXPECT_TRUE(Near(page.pixel(170, 90), 0xFF00FF00));
    EXPECT_TRUE(Near(page.pixel(80, 210), 0xFF0000FF));
    EXPECT_TRUE(Near(page.pixel(170, 210), 0xFFFFFF00));
    EXPECT_TRUE(Near(page.pixel(30, 30), 0xFFFFFFFF, 0));
    // A file named without placeholders is embedded in the item.
    EXPECT_EQ(Item(node).ImageStream, readAll(Dir.filePath(QStringLiteral("photo.jpg"))));
    EXPECT_EQ(Item(node).ImageStreamFilename, Dir.filePath(QStringLiteral("photo.jpg")));
    EXPECT_EQ(View.MissingImageCount, 0);
}

TEST_F(DocControlsTest, PhotosAreDecodedAtTheSizeTheyAreDrawn)
{
    // The placeholder value is a 2000×1500 file, and the item names it only through [IndivPhoto1].
    Doc.PlaceHolderList().SetValue(QStringLiteral("IndivPhoto1"),
                                   Photo(QStringLiteral("big.jpg"), 2000, 1500));
    const PItem node = AddItem(TDocItemKind::Image, QRectF(0, 0, 200, 150), [](TDocItem& AItem) {
        AItem.Filename = QStringLiteral("[IndivPhoto1]");
        AItem.ImageSettings.AutoRotateMode = TDocImageAutoRotateMode::None;
    });
    // The bitmap is decoded at the 200×150 box, not at the file's 2000×1500.
    EXPECT_EQ(Image(node).Bitmap().size(), QSize(200, 150));
    // Enlarged, it is decoded again with the pixels it now needs.
    Item(node).SetBoundsRect(QRectF(0, 0, 400, 300));
    Update(node);
    EXPECT_EQ(Image(node).Bitmap().size(), QSize(400, 300));
    // Scaled mode at 2 needs twice as many.
    Item(node).ImageSettings.PaintMode = TDocImagePaintMode::Scaled;
    Item(node).ImageSettings.Scale = 2;
    Update(node);
    EXPECT_EQ(Image(node).Bitmap().size(), QSize(800, 600));
}

TEST_F(DocControlsTest, MissingPictureFromPlaceholdersIsCountedAtEveryUpdate)
{
    Doc.PlaceHolderList().SetValue(QStringLiteral("IndivPhoto1"), Dir.filePath(QStringLiteral("gone.jpg")));
    const PItem node = AddImage(QStringLiteral("[IndivPhoto1]"));
    // Insertion may update the item more than once, so only a lower bound holds here; each later
    // Update adds exactly one.
    const int afterInsert = View.MissingImageCount;
    EXPECT_GE(afterInsert, 1);
    Update(node);
    Update(node);
    EXPECT_EQ(View.MissingImageCount, afterInsert + 2);
    // While HideMissingImages is off, a missing picture leaves the control visible with no bytes
    // and a null bitmap, and TagString keeps the resolved path.
    EXPECT_TRUE(Control(node)->Visible);
    EXPECT_TRUE(Item(node).ImageStream.isEmpty());
    EXPECT_TRUE(Image(node).Bitmap().isNull());
    EXPECT_EQ(Image(node).TagString(), Dir.filePath(QStringLiteral("gone.jpg")));

    View.HideMissingImages = true;
    Update(node);
    EXPECT_FALSE(Control(node)->Visible);
    EXPECT_EQ(View.MissingImageCount, afterInsert + 3);
}

TEST_F(DocControlsTest, PhotoFromPlaceholdersIsShownButNotEmbedded)
{
    Doc.PlaceHolderList().SetValue(QStringLiteral("IndivPhoto1"), Photo(QStringLiteral("anna.jpg")));
    const PItem node = AddImage(QStringLiteral("[IndivPhoto1]"));
    EXPECT_FALSE(Image(node).Bitmap().isNull());
    EXPECT_TRUE(Item(node).ImageStream.isEmpty());
    // A photo reached through a placeholder is decoded for display, but nothing is stored in
    // ImageStream or ImageStreamFilename.
    EXPECT_TRUE(Item(node).ImageStreamFilename.isEmpty());
    EXPECT_EQ(View.MissingImageCount, 0);
}

TEST_F(DocControlsTest, AHiddenLayerStaysHiddenWhenItsFileExists)
{
    // HideMissingImages hides only missing pictures; IsVisible false hides the control whether or
    // not the file exists.
    View.HideMissingImages = true;
    const PItem node = AddImage(Photo(QStringLiteral("photo.jpg")));
    EXPECT_TRUE(Control(node)->Visible);
    Item(node).IsVisible = false;
    Update(node);
    EXPECT_FALSE(Control(node)->Visible);
}

TEST_F(DocControlsTest, EmbeddedPictureIsShownWhenTheFileIsGone)
{
    const QString file = Photo(QStringLiteral("photo.jpg"));
    AddImage(file);
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Doc.SaveToStream(&stream, QString()));
    // The saved stream carries the embedded bytes, so once the file is removed only those bytes
    // remain.
    ASSERT_TRUE(QFile::remove(file));

    // Reopened read-only, so the load reads from the start of what was written.
    stream.close();
    stream.open(QIODevice::ReadOnly);
    // Reset so that only counts made during the load are checked.
    View.MissingImageCount = 0;
    Doc.LoadFromStream(stream, QString());
    const PItem node = TDocNodeTree::Next(Doc.Page());
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(Image(node).Bitmap().isNull());
    EXPECT_EQ(View.MissingImageCount, 0);
    EXPECT_TRUE(Near(Render().pixel(80, 90), 0xFFFF0000));
}

TEST_F(DocControlsTest, APastedItemWithoutBytesTakesThemFromItsFile)
{
    const QString file = Photo(QStringLiteral("photo.jpg"));
    const PItem node = AddItem(TDocItemKind::Image, QRectF(50, 50, 150, 200), [&](TDocItem& AItem) {
        AItem.Filename = file;
        // ImageStreamFilename is set while ImageStream is empty, as after a paste; the control
        // reads the bytes from the file and stores them in the item.
        AItem.ImageStreamFilename = file;
    });
    EXPECT_FALSE(Image(node).Bitmap().isNull());
    EXPECT_EQ(Item(node).ImageStream, readAll(file));
    EXPECT_EQ(View.MissingImageCount, 0);
}

TEST_F(DocControlsTest, AnUndecodableFileShowsTheCrossAndCountsAsMissing)
{
    const QString file = Dir.filePath(QStringLiteral("broken.jpg"));
    writeAll(file, QByteArray("\xFF\xD8 this is not a picture", 25));
    const PItem node = AddImage(file);
    // Undecodable bytes are neither shown nor embedded, and they count as missing, like an absent
    // file.
    EXPECT_TRUE(Image(node).Bitmap().isNull());
    EXPECT_TRUE(Item(node).ImageStream.isEmpty());
    const int count = View.MissingImageCount;
    EXPECT_GE(count, 1);
    Update(node);
    EXPECT_EQ(View.MissingImageCount, count + 1);
    // The red cross (its middle carries the caption).
    EXPECT_TRUE(Near(Render().pixel(62, 66), 0xFFFF0000));
    View.HideMissingImages = true;
    Update(node);
    EXPECT_FALSE(Control(node)->Visible);
}

// A photo whose file is far too large: the bytes of a real picture at its start, so that a reader
// that took the file would show it, and a sparse rest that takes no room on disk. The largest one
// is more than any test machine's memory, so that reading it whole could not go unnoticed.
TEST_F(DocControlsTest, APictureFileOverTheLimitIsNeverReadAndShowsTheCross)
{
    // One byte over the limit, and 64 GiB; both must be refused before any reading.
    const qint64 sizes[] = {TDocImage::MaxPictureFileBytes + 1, qint64(64) * 1024 * 1024 * 1024};
    for (const bool fromPlaceholder : {false, true}) {
        for (const qint64 size : sizes) {
            // Each case gets its own file name from its size and source, so files do not mix
            // between iterations.
            const QString file = Photo(QStringLiteral("huge-%1-%2.jpg").arg(size).arg(fromPlaceholder));
            {
                QFile grown(file);
                ASSERT_TRUE(grown.resize(size));
            }
            SCOPED_TRACE(file.toStdString());
            // Records messages from here on, so the expected list holds only this case's message.
            PlainMessageRecorder messages;
            const int missingBefore = View.MissingImageCount;
            // The placeholder is set in both cases but read only when the item names
            // [IndivPhoto1].
            Doc.PlaceHolderList().SetValue(QStringLiteral("IndivPhoto1"), file);
            const PItem node = AddImage(fromPlaceholder ? QStringLiteral("[IndivPhoto1]") : file);
            EXPECT_TRUE(Image(node).Bitmap().isNull());
            EXPECT_TRUE(Item(node).ImageStream.isEmpty());
            EXPECT_TRUE(Item(node).ImageStreamFilename.isEmpty());
            EXPECT_GT(View.MissingImageCount, missingBefore);
            EXPECT_EQ(
                messages.Messages,
                QStringList{QStringLiteral("The picture \"%1\" is not shown: the file is larger than 256 MB.")
                                .arg(QDir::toNativeSeparators(file))});
            // Counted again at every update, but said once.
            const int missing = View.MissingImageCount;
            Update(node);
            EXPECT_EQ(View.MissingImageCount, missing + 1);
            EXPECT_EQ(messages.Messages.size(), 1);
            // The red cross, as for any missing picture.
            EXPECT_TRUE(Near(Render().pixel(62, 66), 0xFFFF0000));
            // Removing the item before the next case keeps its updates out of the next count.
            Doc.SelectAll(false);
            Doc.DeleteSelected();
        }
    }
}

TEST_F(DocControlsTest, ControlsTakeTheItemsGeometryAndLockedOnesLetClicksThrough)
{
    const PItem back = AddItem(TDocItemKind::Rectangle, QRectF(50, 50, 200, 100));
    const PItem front = AddItem(TDocItemKind::Ellipse, QRectF(100, 60, 20, 200),
                                [](TDocItem& AItem) { AItem.RotationAngle = 90; });
    TDocPage& page = *View.Page();
    // The turned ellipse lies across (10, 150)..(210, 170); its corners are no hits.
    EXPECT_EQ(page.ControlAt(QPointF(200, 160)), Control(front));
    // (110,70) is above the ellipse but inside the rectangle behind it.
    EXPECT_EQ(page.ControlAt(QPointF(110, 70)), Control(back));
    EXPECT_EQ(page.ControlAt(QPointF(380, 280)), &page);
    Item(front).IsLocked = true;
    Update(front);
    // Locking makes the ellipse transparent to hits, and the rectangle ends at y 150, so the page
    // answers.
    EXPECT_EQ(page.ControlAt(QPointF(200, 160)), &page);
    EXPECT_EQ(page.ControlAt(QPointF(110, 140)), Control(back));
    Item(back).IsVisible = false;
    Update(back);
    EXPECT_EQ(page.ControlAt(QPointF(110, 140)), &page);
}

TEST_F(DocControlsTest, RotatedRectangleIsPaintedTurnedAboutItsCentre)
{
    AddItem(TDocItemKind::Rectangle, QRectF(190, 100, 20, 100), [](TDocItem& AItem) {
        AItem.Fill.Color = 0xFF000000;
        AItem.RotationAngle = 90;
    });
    const QImage page = Render();
    // The box centre is (200,150). Turned 90 degrees, the bar spans x 150..250 and y 140..160, so
    // (200,115), which lies inside the unturned box, stays white.
    EXPECT_TRUE(Near(page.pixel(155, 150), 0xFF000000, 0));
    EXPECT_TRUE(Near(page.pixel(245, 150), 0xFF000000, 0));
    EXPECT_TRUE(Near(page.pixel(200, 115), 0xFFFFFFFF, 0));
}

} // namespace
