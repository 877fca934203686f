/*
 * Exercises TBmpContainer, a bounded list of TBmpItem pictures. Adding beyond MaxCount drops the
 * least recently used item. Most lookups move the found item to the end of the list, which is why
 * the expected indexes shift from one check to the next. The plain tests cover defaults, trimming,
 * lookups, list operations with EListError on bad indexes, and scaled copies from a bitmap. The
 * BmpCacheFiles tests write real files into a temporary folder to check which files are loaded,
 * sizes and EXIF rotation, the thumbnail folder with its file times, and loading a whole folder.
 */
#include "ToolObj.nBmpCache.h"

#include "ExifTestFiles.h"
#include "Sys.Errors.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture owning a temporary folder, which QTemporaryDir removes with its contents when the test
// ends.
class BmpCacheFiles : public ::testing::Test
{
protected:
    QString Write(const QString& ARelative, const QByteArray& ABytes)
    {
        const QString path = FDir.filePath(ARelative);
        // Creates the parent folders first, so paths such as Photos/a.jpg work in an empty folder.
        QDir().mkpath(QFileInfo(path).path());
        writeAll(path, ABytes);
        return path;
    }
    QString Picture(const QString& ARelative, int AWidth = 400, int AHeight = 200)
    {
        // A JPEG of TwoColourImage, 400 x 200 unless other sizes are given.
        return Write(ARelative, EncodeImage(TwoColourImage(AWidth, AHeight), "JPG"));
    }
    static void SetTime(const QString& APath, const QDateTime& ATime)
    {
        QFile file(APath);
        // The file is opened because QFile::setFileTime works only on an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(ATime, QFileDevice::FileModificationTime));
    }
    static QDateTime Time(const QString& APath) { return QFileInfo(APath).lastModified(); }

    QTemporaryDir FDir;
};

// The file names in list order.
QStringList Names(const TBmpContainer& ACache)
{
    QStringList names;
    for (int i = 0; i < ACache.Count(); ++i)
        names << ACache.Items(i)->Filename();
    return names;
}

TBmpItem* Named(TBmpContainer& ACache, const QString& AName)
{
    // Goes through Add, so the MaxCount limit applies to these items.
    TBmpItem* item = ACache.Add();
    item->SetFilename(AName);
    return item;
}

} // namespace

TEST(nBmpCache, DefaultsAndEmptyItems)
{
    TBmpContainer cache;
    EXPECT_FALSE(cache.AutoSaveThumbnails());
    EXPECT_EQ(cache.DefaultThumbnailWidth(), 480);
    EXPECT_EQ(cache.DefaultThumbnailHeight(), 480);
    EXPECT_EQ(cache.MaxCount(), 320);
    EXPECT_EQ(cache.ThumbnailFolderName(), QLatin1String("_thumbs"));
    EXPECT_FALSE(cache.UseExifRotation());
    EXPECT_FALSE(cache.UseEmbeddedThumbnail());
    EXPECT_EQ(cache.FolderSkipPrefix(), QLatin1String("_"));

    // Insert gives an empty item with no picture and a pointer back to its container.
    TBmpItem* item = cache.Insert(7);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(item->BmpContainer(), &cache);
    EXPECT_TRUE(item->Bitmap().isNull());
    // A width of 0 falls back to the default size, 480 x 480, in both directions.
    EXPECT_EQ(cache.AddEmptyBitmap(0, 5)->Bitmap().size(), QSize(480, 480));
    const QImage empty = cache.AddEmptyBitmap(30, 20)->Bitmap();
    EXPECT_EQ(empty.size(), QSize(30, 20));
    // The new bitmap starts fully transparent.
    EXPECT_EQ(empty.pixel(3, 3), 0u);
}

TEST(nBmpCache, LeastRecentlyUsedIsTrimmed)
{
    TBmpContainer cache;
    cache.SetMaxCount(2);
    Named(cache, QStringLiteral("a"));
    Named(cache, QStringLiteral("b"));
    // The lookup ignores case and moves a to the end, so the order becomes b, a and index 1 is
    // returned.
    EXPECT_EQ(cache.IndexOfFilename(QStringLiteral("A")), 1); // another letter case finds it
    // Adding c to the full list drops b, which is now the least recently used.
    Named(cache, QStringLiteral("c"));
    EXPECT_EQ(Names(cache), QStringList({QStringLiteral("a"), QStringLiteral("c")}));

    TBmpContainer five;
    for (const char* name : {"1", "2", "3", "4", "5"})
        Named(five, QLatin1String(name));
    // The lookup moves 3 to the end, so shrinking the limit to 1 keeps just that item.
    EXPECT_NE(five.ItemOfFilename(QStringLiteral("3")), nullptr);
    five.SetMaxCount(1);
    EXPECT_EQ(Names(five), QStringList(QStringLiteral("3")));
    five.SetMaxCount(0);
    for (int i = 0; i < 400; ++i)
        five.Add();
    // MaxCount 0 sets no limit: 1 item plus 400 gives 401.
    EXPECT_EQ(five.Count(), 401); // 0 means no limit
}

TEST(nBmpCache, LookUps)
{
    TBmpContainer cache;
    TBmpItem* a = Named(cache, QStringLiteral("a.jpg"));
    a->SetTag(7);
    a->SetTagStr(QStringLiteral("Seven"));
    TBmpItem* b = Named(cache, QStringLiteral("b.jpg"));
    b->SetTag(8);
    b->SetTagStr(QStringLiteral("Eight"));
    Named(cache, QStringLiteral("c.jpg_400_200"));

    // The order starts a, b, c; finding tag 7 moves a to the end, giving b, c, a.
    EXPECT_EQ(cache.IndexOfTag(7), 2);
    EXPECT_EQ(cache.Items(2), a);
    // Tag strings match regardless of case here, and b moves to the end, giving c, a, b.
    EXPECT_EQ(cache.ItemOfTagStr(QStringLiteral("EIGHT")), b);
    EXPECT_EQ(cache.Items(2), b);
    EXPECT_EQ(cache.IndexOfTag(99), -1);
    EXPECT_EQ(cache.ItemOfTagStr(QStringLiteral("none")), nullptr);
    // The size is matched as the suffix _400_200 on the stored name, width first, and c moves back
    // to the end.
    EXPECT_EQ(cache.IndexOfFilenameWithSize(QStringLiteral("C.JPG"), 400, 200), 2);
    EXPECT_NE(cache.ItemOfFilenameWithSize(QStringLiteral("c.jpg"), 400, 200), nullptr);
    EXPECT_EQ(cache.ItemOfFilenameWithSize(QStringLiteral("c.jpg"), 200, 400), nullptr);

    EXPECT_EQ(cache.ItemOfFilenameAndTag(QStringLiteral("A.jpg"), 7), a);
    // The tag must match exactly even when the name matches.
    EXPECT_EQ(cache.ItemOfFilenameAndTag(QStringLiteral("a.jpg"), 8), nullptr);
    EXPECT_EQ(cache.ItemOfFilenameAndTagStr(QStringLiteral("a.jpg"), QStringLiteral("Seven")), a);
    // The tag string is compared with case here, unlike in ItemOfTagStr above.
    EXPECT_EQ(cache.ItemOfFilenameAndTagStr(QStringLiteral("a.jpg"), QStringLiteral("seven")), nullptr);
    EXPECT_EQ(cache.ItemOfFilenameAndTag(QStringLiteral("x.jpg"), 7), nullptr);

    for (int i = 0; i < 20; ++i) {
        const TBmpItem* random = cache.RandomItem();
        // Only three items exist, so any of them is accepted.
        EXPECT_TRUE(random == a || random == b || random == cache.Items(0) || random == cache.Items(1));
    }
    // An empty container has no item to pick.
    EXPECT_THROW(TBmpContainer().RandomItem(), EListError);
}

TEST(nBmpCache, ListOperations)
{
    TBmpContainer cache;
    for (const char* name : {"b", "C", "a", "B"})
        Named(cache, QLatin1String(name));
    cache.SortByFilename(false);
    // Names differing only in case sort together; with false the order is exactly a, b, B, C,
    // while with true only the order ignoring case is checked.
    EXPECT_EQ(Names(cache), QStringList({"a", "b", "B", "C"}));
    cache.SortByFilename(true);
    EXPECT_EQ(Names(cache).join(QString()).toLower(), QLatin1String("abbc"));

    EXPECT_THROW(cache.Items(4), EListError);
    EXPECT_THROW(cache.Items(-1), EListError);
    // Index 4 equals Count here, so it is already out of range.
    EXPECT_THROW(cache.Delete(4), EListError);
    cache.Delete(0);
    EXPECT_EQ(cache.Count(), 3);

    // Replacing an entry hands the old item back instead of losing or double-owning it.
    auto replacement = std::make_unique<TBmpItem>(&cache);
    replacement->SetFilename(QStringLiteral("new"));
    const TBmpItem* before = cache.Items(1);
    // SetItems hands back the replaced item as a unique_ptr, so the caller decides what becomes of
    // it.
    std::unique_ptr<TBmpItem> old = cache.SetItems(1, std::move(replacement));
    EXPECT_EQ(old.get(), before);
    EXPECT_EQ(cache.Items(1)->Filename(), QLatin1String("new"));
    // Index 3 equals Count after the delete, so it is out of range.
    EXPECT_THROW(cache.SetItems(3, std::make_unique<TBmpItem>()), EListError);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(nBmpCache, AddFromBitmap)
{
    TBmpContainer cache;
    const QImage source = TwoColourImage(400, 200);
    TBmpItem* sized = cache.AddFromBitmap(source, QStringLiteral("X"), true, 100, 100);
    // 400 x 200 is fitted into 100 x 100 keeping its shape, giving 100 x 50, and the name gains
    // the source size.
    EXPECT_EQ(sized->Bitmap().size(), QSize(100, 50));
    EXPECT_EQ(sized->Filename(), QLatin1String("X_400_200"));
    TBmpItem* copy = cache.AddFromBitmap(source, QStringLiteral("Y"), false, 0, 0);
    // A box of 0 x 0 keeps the source as it is, and the name stays unchanged.
    EXPECT_EQ(copy->Bitmap(), source);
    EXPECT_EQ(copy->Filename(), QLatin1String("Y"));
    // portrait boxes are not turned to the picture's orientation here
    EXPECT_EQ(cache.AddFromBitmap(source, QStringLiteral("Z"), false, 100, 400)->Bitmap().size(),
              QSize(100, 50));
}

TEST_F(BmpCacheFiles, WhichPicturesAreCached)
{
    TBmpContainer cache;
    // JPG, JPEG in either letter case and PNG are loaded; the lines below check what is refused.
    EXPECT_NE(cache.AddThumbnailFromFile(Picture(QStringLiteral("Photos/a.jpg"))), nullptr);
    EXPECT_NE(cache.AddThumbnailFromFile(Picture(QStringLiteral("Photos/b.JPEG"))), nullptr);
    EXPECT_NE(cache.AddThumbnailFromFile(
                  Write(QStringLiteral("Photos/c.png"), EncodeImage(TwoColourImage(10, 10), "PNG"))),
              nullptr);
    // Both of these files sit in folders starting with the skip prefix "_".
    EXPECT_EQ(cache.AddThumbnailFromFile(Picture(QStringLiteral("_thumbs/a.jpg"))), nullptr);
    EXPECT_EQ(cache.AddThumbnailFromFile(Picture(QStringLiteral("_raw/a.jpg"))), nullptr);
    // BMP is not among the loaded types, and a missing file or an empty name also gives null
    // rather than an exception.
    EXPECT_EQ(cache.AddThumbnailFromFile(
                  Write(QStringLiteral("Photos/d.bmp"), EncodeImage(TwoColourImage(4, 4), "BMP"))),
              nullptr);
    EXPECT_EQ(cache.AddThumbnailFromFile(FDir.filePath(QStringLiteral("Photos/missing.jpg"))), nullptr);
    EXPECT_EQ(cache.AddThumbnailFromFile(QString()), nullptr);
    EXPECT_EQ(cache.Count(), 3);
    cache.SetFolderSkipPrefix(QString());
    // With no skip prefix _raw is accepted, but the thumbnail folder is still refused.
    EXPECT_NE(cache.AddThumbnailFromFile(FDir.filePath(QStringLiteral("_raw/a.jpg"))), nullptr);
    EXPECT_EQ(cache.AddThumbnailFromFile(FDir.filePath(QStringLiteral("_thumbs/a.jpg"))), nullptr);

    // A picture that is cached already is returned and becomes the most recently used.
    TBmpItem* a = cache.Items(0);
    // The name differs only in letter case from Photos/a.jpg.
    EXPECT_EQ(cache.AddFromFile(FDir.filePath(QStringLiteral("Photos/A.jpg"))), a);
    EXPECT_EQ(cache.Items(cache.Count() - 1), a);

    // A damaged picture raises and leaves no item behind.
    const int count = cache.Count();
    // The file starts like a JPEG but holds no picture.
    EXPECT_THROW(cache.AddFromFile(Write(QStringLiteral("Photos/bad.jpg"), "\xFF\xD8 nothing")), EImageError);
    EXPECT_EQ(cache.Count(), count);
}

TEST_F(BmpCacheFiles, SizesAndExifRotation)
{
    TBmpContainer cache;
    // The file's orientation, once applied, turns its 800 x 400 into 400 x 800.
    const QString photo = Write(QStringLiteral("Job/turned.jpg"), OrientedJpeg(6, 800, 400));
    // By default rotation is ignored and the thumbnail is fitted into 480 x 480, so 800 x 400
    // becomes 480 x 240.
    EXPECT_EQ(cache.AddThumbnailFromFile(photo)->Bitmap().size(), QSize(480, 240));
    cache.Clear();
    EXPECT_EQ(cache.AddFromFile(photo)->Bitmap().size(), QSize(800, 400));
    cache.Clear();
    cache.SetUseExifRotation(true);
    EXPECT_EQ(cache.AddFromFile(photo)->Bitmap().size(), QSize(400, 800));
    cache.Clear();
    // Here the last argument, not UseExifRotation, decides: false keeps 100 x 50, and true below
    // gives 50 x 100.
    EXPECT_EQ(cache.AddThumbnailFromFile(photo, 100, 100, false, false)->Bitmap().size(), QSize(100, 50));
    cache.Clear();
    const QImage turned = cache.AddThumbnailFromFile(photo, 100, 100, false, true)->Bitmap();
    EXPECT_EQ(turned.size(), QSize(50, 100));
    EXPECT_GT(qRed(turned.pixel(25, 10)), 200); // red was the left half: now on top
}

TEST_F(BmpCacheFiles, ThumbnailFolder)
{
    TBmpContainer cache;
    cache.SetAutoSaveThumbnails(true);
    const QString photo = Picture(QStringLiteral("Job/a.jpg"));
    const QString thumb = cache.ThumbnailPath(photo);
    // The thumbnail lives in a _thumbs folder beside the picture, under the same file name.
    EXPECT_EQ(QDir::cleanPath(thumb), QDir::cleanPath(FDir.filePath(QStringLiteral("Job/_thumbs/a.jpg"))));

    // A new thumbnail is written with the picture's time.
    ASSERT_NE(cache.AddThumbnailFromFile(photo, 100, 100, false, false), nullptr);
    ASSERT_TRUE(QFileInfo::exists(thumb));
    EXPECT_EQ(Time(thumb), Time(photo));
    EXPECT_EQ(QImage(thumb).size(), QSize(100, 50));

    // A current thumbnail is the source: make it recognisable, keep its time.
    QImage green(30, 15, QImage::Format_RGB32);
    green.fill(Qt::green);
    Write(QStringLiteral("Job/_thumbs/a.jpg"), EncodeImage(green, "JPG"));
    // The thumbnail counts as current only when its time equals the picture's.
    SetTime(thumb, Time(photo));
    cache.Clear();
    const QImage fromThumb = cache.AddThumbnailFromFile(photo)->Bitmap();
    EXPECT_EQ(fromThumb.size(), QSize(30, 15));
    EXPECT_GT(qGreen(fromThumb.pixel(15, 7)), 200);

    // A thumbnail whose time differs is ignored and rewritten with the picture's time.
    SetTime(thumb, Time(photo).addSecs(-3600));
    cache.Clear();
    // The original is loaded again: 400 x 200 already fits in 480 x 480, so it is not enlarged,
    // and the thumbnail is rewritten at that size.
    EXPECT_EQ(cache.AddThumbnailFromFile(photo)->Bitmap().size(), QSize(400, 200));
    EXPECT_EQ(Time(thumb), Time(photo));
    EXPECT_EQ(QImage(thumb).size(), QSize(400, 200));

    // Without auto-saving nothing is written.
    TBmpContainer quiet;
    const QString other = Picture(QStringLiteral("Job/b.jpg"));
    quiet.AddThumbnailFromFile(other);
    // Without auto-saving, loading writes no thumbnail.
    EXPECT_FALSE(QFileInfo::exists(quiet.ThumbnailPath(other)));
    // An explicit save works without auto-saving and also copies the picture's time.
    quiet.SaveToThumbnailFolder(quiet.Items(0));
    EXPECT_EQ(Time(quiet.ThumbnailPath(other)), Time(other));
    // A null item and an item without a file name are both accepted without effect.
    quiet.SaveToThumbnailFolder(nullptr);
    quiet.SaveToThumbnailFolder(quiet.Add()); // no file name: nothing to do
}

TEST_F(BmpCacheFiles, AddFromFolder)
{
    for (const char* name : {"d.jpg", "B.jpg", "a.jpg", "c.JPG", "e.png"})
        Picture(QStringLiteral("Folder/") + QLatin1String(name), 20, 10);
    Picture(QStringLiteral("Folder/_thumbs/x.jpg"), 20, 10);
    const QString folder = FDir.filePath(QStringLiteral("Folder"));

    TBmpContainer cache;
    cache.AddFromFolder(folder, QStringLiteral(".jpg"), false, 0);
    // The extension matches regardless of case, so c.JPG counts.
    EXPECT_EQ(cache.Count(), 4); // e.png does not match, sub-folders are not entered
    const QStringList names = Names(cache);
    // Files come in name order ignoring case: a, B, c, d.
    EXPECT_TRUE(names[0].endsWith(QLatin1String("a.jpg")));
    EXPECT_TRUE(names[1].endsWith(QLatin1String("B.jpg")));
    EXPECT_TRUE(names[3].endsWith(QLatin1String("d.jpg")));

    TBmpContainer limited;
    // The last argument caps the number of files added.
    limited.AddFromFolder(folder, QStringLiteral(".jpg"), false, 2);
    EXPECT_EQ(limited.Count(), 2);

    TBmpContainer small;
    small.SetMaxCount(3);
    // Filling stops once the cache holds MaxCount items, here after a, B and c.JPG.
    small.AddFromFolder(folder, QStringLiteral(".jpg"), true, 0);
    EXPECT_EQ(small.Count(), 3);
    EXPECT_TRUE(small.Items(2)->Filename().endsWith(QLatin1String("c.JPG")));
    // A full cache takes no more, so the last item is still c.JPG.
    small.AddFromFolder(folder, QStringLiteral(".jpg"), true, 0); // full: nothing happens
    EXPECT_TRUE(small.Items(2)->Filename().endsWith(QLatin1String("c.JPG")));

    // No limit is never full.
    TBmpContainer unlimited;
    unlimited.SetMaxCount(0);
    unlimited.AddFromFolder(folder, QStringLiteral(".jpg"), true, 0);
    EXPECT_EQ(unlimited.Count(), 4);
}
