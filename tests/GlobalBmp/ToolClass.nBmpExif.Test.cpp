/*
 * Tests reading EXIF data from JPEG files with TExif, TExifData and TnBmpExif. Covered are the
 * picture and thumbnail orientation with their names and angles, camera fields copied into a
 * TStringList, turning a QImage to match, and copying the EXIF block into another file. Inputs are
 * built with TTiffBuilder and WithExif in both byte orders, written by exiftool, or deliberately
 * damaged. Readers must return defaults or false rather than crash, and failed saves must leave
 * the target unchanged.
 */
#include "ToolClass.nBmpExif.h"

#include "ExifTestFiles.h"
#include "ExternalTools.h"
#include "Sys.Errors.h"
#include "Sys.StringList.h"
#include "TestFiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class nBmpExifFiles : public ::testing::Test
{
protected:
    QString Write(const QString& AName, const QByteArray& ABytes)
    {
        const QString path = FDir.filePath(AName);
        writeAll(path, ABytes);
        return path;
    }
    static QString Exiftool(const QStringList& AArgs) { return RunTool(QStringLiteral("exiftool"), AArgs); }

    // A camera-like file: orientation, make, model, focal length and a thumbnail with its own
    // orientation.
    static QByteArray CameraJpeg(bool ABigEndian)
    {
        // Orientation 0x0112 is 6 for the picture and 8 for the thumbnail. 0x010F and 0x0110 hold
        // make and model, and 0xA405 is the 35 mm focal length, which later reads back as
        // FocalLength 52. The 16 × 8 green JPEG becomes the embedded thumbnail.
        TTiffBuilder tiff(ABigEndian);
        tiff.Main = {tiff.Short(0x0112, 6), tiff.Ascii(0x010F, "Acme Optics"),
                     tiff.Ascii(0x0110, "Model Z 9")};
        tiff.Exif = {tiff.Short(0xA405, 52)};
        tiff.Thumb = {tiff.Short(0x0112, 8)};
        QImage green(16, 8, QImage::Format_RGB32);
        green.fill(Qt::green);
        tiff.Thumbnail = EncodeImage(green, "JPG");
        return WithExif(EncodeImage(TwoColourImage(40, 20), "JPG"), tiff.Build());
    }

    QTemporaryDir FDir;
};

} // namespace

// Indexes 0 and 9 lie outside the EXIF range 1 to 8 and get their own texts. Only 3, 6 and 8 give
// a non-zero angle, so mirrored orientations count as 0 degrees. The names must match exactly as
// written.
TEST(nBmpExif, OrientationNamesAndAngles)
{
    const char* names[] = {"undefined",         "Normal",
                           "Mirror horizontal", "Rotate 180°",
                           "Mirror vertical",   "Mirrow horizontal and rotate 270°",
                           "Rotate 90°",        "Mirror horizontal and rotate 90°",
                           "Rotate 270°",       "unknown"};
    const float angles[] = {0, 0, 0, 180, 0, 0, 90, 0, 270, 0};
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(TExif::OrientationToStr(i), QString::fromUtf8(names[i])) << i;
        EXPECT_EQ(TExif::OrientationToAngle(i), angles[i]) << i;
    }
    EXPECT_EQ(TExif::OrientationToStr(-1), QLatin1String("unknown"));
}

TEST_F(nBmpExifFiles, RotationFromFile)
{
    struct Case
    {
        QByteArray Bytes;
        float Angle;
    };
    // Orientation 5 mirrors as well as turns, and reads as 0. Pictures without EXIF data, PNGs and
    // non-pictures also read as 0 rather than failing.
    const Case cases[] = {
        {EncodeImage(TwoColourImage(8, 8), "JPG"), 0}, // no EXIF data
        {OrientedJpeg(6), 90},
        {OrientedJpeg(6, 40, 20, true), 90},
        {OrientedJpeg(5), 0},
        {OrientedJpeg(3, 40, 20, true), 180},
        {OrientedJpeg(8), 270},
        {EncodeImage(TwoColourImage(8, 8), "PNG"), 0},
        {QByteArray("not a picture"), 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        TExif exif;
        // n++ gives each case its own file name, and the failure message shows the following
        // number.
        EXPECT_EQ(exif.LoadExifRotationFromFile(Write(QStringLiteral("r%1.jpg").arg(n++), c.Bytes)), c.Angle)
            << n;
    }
    TExif missing;
    // A missing file reads as 0 degrees, and LoadExifDataFromFile reports false.
    EXPECT_EQ(missing.LoadExifRotationFromFile(FDir.filePath(QStringLiteral("missing.jpg"))), 0);
    EXPECT_FALSE(missing.LoadExifDataFromFile(FDir.filePath(QStringLiteral("missing.jpg"))));
}

TEST_F(nBmpExifFiles, CameraFieldsAndThumbnail)
{
    // Both byte orders must give the same values, and BigEndian() must report the order that was
    // used.
    for (bool bigEndian : {false, true}) {
        const QString path = Write(QStringLiteral("camera.jpg"), CameraJpeg(bigEndian));
        TExif exif;
        ASSERT_TRUE(exif.LoadExifDataFromFile(path));
        EXPECT_EQ(exif.Orientation(), 6);
        EXPECT_EQ(exif.ThumbnailOrientation(), 8);
        EXPECT_EQ(exif.OrientationAsString(), QString::fromUtf8("Rotate 90°"));
        EXPECT_EQ(exif.ThumbnailOrientationAsString(), QString::fromUtf8("Rotate 270°"));
        EXPECT_EQ(exif.OrientationAsFloat(), 90);
        EXPECT_EQ(exif.ThumbnailOrientationAsFloat(), 270);
        EXPECT_EQ(exif.ExifData().BigEndian(), bigEndian);
        QImage thumbnail;
        EXPECT_TRUE(thumbnail.loadFromData(exif.ExifData().Thumbnail()));
        EXPECT_EQ(thumbnail.size(), QSize(16, 8));

        TStringList list;
        list.Add(QStringLiteral("Other=kept"));
        // Sets CameraMake, CameraModel and FocalLength in the list, leaving any other name as it
        // was.
        TnBmpExif::LoadExifFromFile(path, list);
        EXPECT_EQ(list.Values(QStringLiteral("CameraMake")), QLatin1String("Acme Optics"));
        EXPECT_EQ(list.Values(QStringLiteral("CameraModel")), QLatin1String("Model Z 9"));
        EXPECT_EQ(list.Values(QStringLiteral("FocalLength")), QLatin1String("52"));
        EXPECT_EQ(list.Values(QStringLiteral("Other")), QLatin1String("kept"));

        // A file without those values removes the names.
        TnBmpExif::LoadExifFromFile(Write(QStringLiteral("plain.jpg"), OrientedJpeg(1)), list);
        // Only the Other entry remains.
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(list.IndexOfName(QStringLiteral("CameraMake")), -1);
        EXPECT_EQ(list.IndexOfName(QStringLiteral("FocalLength")), -1);
    }
}

TEST_F(nBmpExifFiles, ApplyRotationTurnsTheBitmap)
{
    const QString path = Write(QStringLiteral("six.jpg"), OrientedJpeg(6));
    QImage image = TwoColourImage(40, 20);
    TnBmpExif::ApplyExifRotationFromFile(image, path);
    // Orientation 6 turns the 40 × 20 picture by 90 degrees to 20 × 40. The colours at (10, 5) and
    // (10, 35) fix the direction of the turn, not just the size.
    ASSERT_EQ(image.size(), QSize(20, 40));
    EXPECT_EQ(image.pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, 35), qRgb(0, 0, 255));
    QImage unchanged = TwoColourImage(40, 20);
    // With orientation 1, the CCR variant leaves the bitmap equal to the original.
    TnBmpExif::ApplyExifRotationFromFileCCR(unchanged, Write(QStringLiteral("one.jpg"), OrientedJpeg(1)));
    EXPECT_EQ(unchanged, TwoColourImage(40, 20));
}

TEST_F(nBmpExifFiles, DamagedDataIsReadAsFarAsItIsSound)
{
    // Little-endian TIFF: an 8-byte header, then IFD0 at offset 8 with a 2-byte entry count
    // followed by 12-byte entries.
    TTiffBuilder tiff(false);
    tiff.Main = {tiff.Short(0x0112, 6), tiff.Ascii(0x010F, "Make")};
    QByteArray data = tiff.Build();
    // IFD0 claims 5000 entries: only the ones present are read.
    QByteArray bigCount = data;
    // Bytes 0x88 0x13 form the little-endian count 0x1388 = 5000.
    bigCount[8] = char(0x88);
    bigCount[9] = char(0x13);
    TExifData exif;
    EXPECT_TRUE(exif.LoadFromTiff(bigCount));
    EXPECT_EQ(exif.Orientation(), 6);

    // The make's value offset points past the end: that entry alone is dropped.
    QByteArray badOffset = data;
    const qsizetype makeEntry = 10; // entries are sorted: 0x010F first
    // Bytes 8 and 9 of an entry are the low half of its value offset, now 0xFFF0, far past the
    // data.
    badOffset[makeEntry + 8] = char(0xF0);
    badOffset[makeEntry + 9] = char(0xFF);
    EXPECT_TRUE(exif.LoadFromTiff(badOffset));
    EXPECT_EQ(exif.Orientation(), 6);
    EXPECT_TRUE(exif.TagString(TExifSection::Main, TExifData::TagMake).isEmpty());

    // An IFD chain that points back at itself ends.
    QByteArray loop = data;
    // The next-IFD offset follows the count and the two entries: 8 + 2 + 24 = 34. Setting it to 8
    // points IFD0 back at itself.
    const qsizetype next = 8 + 2 + 2 * 12;
    loop[next] = 8;
    EXPECT_TRUE(exif.LoadFromTiff(loop));
    // The loop ends instead of reading IFD0 again as the thumbnail IFD.
    EXPECT_TRUE(exif.Tags(TExifSection::Thumbnail).isEmpty());

    // An unknown byte-order mark fails, and so does an IFD offset of 255 in 8 bytes of data. A
    // failed load also leaves the reused object empty, dropping its earlier data.
    EXPECT_FALSE(exif.LoadFromTiff(QByteArray("XX*\0\x08\0\0\0", 8)));
    EXPECT_FALSE(exif.LoadFromTiff(QByteArray("II*\0\xFF\0\0\0", 8)));
    EXPECT_TRUE(exif.Empty());

    // Random damage to a whole file never crashes the reader or asks for absurd memory.
    const QByteArray camera = CameraJpeg(true);
    // A fixed seed makes any failure repeat. Each of the 2000 rounds overwrites 8 bytes among the
    // first 400, and every third round also truncates the data.
    QRandomGenerator random(1234);
    for (int round = 0; round < 2000; ++round) {
        QByteArray damaged = camera;
        for (int k = 0; k < 8; ++k)
            damaged[random.bounded(int(std::min<qsizetype>(camera.size(), 400)))] = char(random.bounded(256));
        if (round % 3 == 0) damaged.truncate(random.bounded(int(camera.size())));
        TExifData reader;
        reader.LoadFromJpeg(damaged);
        // The TIFF data never exceeds one segment's 0xFFFF bytes, and the thumbnail is never
        // larger than the TIFF data.
        EXPECT_LE(reader.TiffData().size(), 0xFFFF);
        EXPECT_LE(reader.Thumbnail().size(), reader.TiffData().size());
    }
}

TEST_F(nBmpExifFiles, SaveExifDataIntoAnotherFile)
{
    const QString camera = Write(QStringLiteral("camera.jpg"), CameraJpeg(false));
    // The target already has EXIF data of its own, which is replaced.
    const QByteArray targetBytes = OrientedJpeg(3, 64, 32, true);
    const QString target = Write(QStringLiteral("target.jpg"), targetBytes);
    TExif exif;
    ASSERT_TRUE(exif.LoadExifDataFromFile(camera));
    // Copies the camera file's EXIF block into the target, replacing the target's own
    // orientation-3 data.
    exif.SaveExifDataToFile(target);

    TExif check;
    ASSERT_TRUE(check.LoadExifDataFromFile(target));
    EXPECT_EQ(check.Orientation(), 6);
    EXPECT_EQ(check.ExifData().TiffData(), exif.ExifData().TiffData());
    const QByteArray saved = readAll(target);
    // A single Exif header shows the old block was not kept beside the new one.
    EXPECT_EQ(saved.count("Exif\0\0"), 1);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(saved));
    EXPECT_EQ(decoded.size(), QSize(64, 32));

    // Without data the file's EXIF data is removed; the picture stays the same bytes.
    TExif empty;
    EXPECT_FALSE(empty.LoadExifDataFromFile(
        Write(QStringLiteral("plain.jpg"), EncodeImage(TwoColourImage(4, 4), "JPG"))));
    // An empty TExif removes the block, and what remains equals Qt's plain encoding of the same
    // picture.
    empty.SaveExifDataToFile(target);
    EXPECT_EQ(readAll(target), EncodeImage(TwoColourImage(64, 32), "JPG"));

    // A file that is not a picture throws EReadError, while a missing file throws EFileError.
    EXPECT_THROW(exif.SaveExifDataToFile(Write(QStringLiteral("text.jpg"), "no picture")), EReadError);
    EXPECT_THROW(exif.SaveExifDataToFile(FDir.filePath(QStringLiteral("missing.jpg"))), EFileError);
#ifdef Q_OS_UNIX
    {
        // A write that cannot be completed leaves the file as it was.
        const QByteArray before = readAll(target);
        TFileSizeLimit limit(100);
        // Under the size limit the write fails, and the file keeps its previous bytes.
        EXPECT_THROW(exif.SaveExifDataToFile(target), EFileError);
        EXPECT_EQ(readAll(target), before);
    }
#endif

    SKIP_UNLESS_TOOLS(HaveTool(QStringLiteral("exiftool")), "exiftool is not installed");
    exif.SaveExifDataToFile(target);
    // -n makes exiftool print the numeric orientation 6 instead of its name.
    EXPECT_EQ(Exiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-Orientation"),
                        QStringLiteral("-Make"), QStringLiteral("-Model"),
                        QStringLiteral("-FocalLengthIn35mmFormat"), target}),
              QStringLiteral("6\nAcme Optics\nModel Z 9\n52"));
}

TEST_F(nBmpExifFiles, ReadsWhatExiftoolWrites)
{
    SKIP_UNLESS_TOOLS(HaveTool(QStringLiteral("exiftool")), "exiftool is not installed");
    const QString path = Write(QStringLiteral("tool.jpg"), EncodeImage(TwoColourImage(40, 20), "JPG"));
    // exiftool writes orientation 8, a non-ASCII make, a model and the 35 mm focal length into the
    // file in place.
    Exiftool({QStringLiteral("-overwrite_original"), QStringLiteral("-n"), QStringLiteral("-Orientation=8"),
              QString::fromUtf8("-Make=Zoë Camera"), QStringLiteral("-Model=M-1"),
              QStringLiteral("-FocalLengthIn35mmFormat=35"), path});
    TExif exif;
    ASSERT_TRUE(exif.LoadExifDataFromFile(path));
    EXPECT_EQ(exif.Orientation(), 8);
    TStringList list;
    TnBmpExif::LoadExifFromFile(path, list);
    EXPECT_EQ(list.Values(QStringLiteral("CameraMake")), QString::fromUtf8("Zoë Camera"));
    EXPECT_EQ(list.Values(QStringLiteral("CameraModel")), QLatin1String("M-1"));
    EXPECT_EQ(list.Values(QStringLiteral("FocalLength")), QLatin1String("35"));
    QImage image;
    image.load(path);
    // Orientation 8 turns the 40 × 20 picture to 20 × 40.
    TnBmpExif::ApplyExifRotationFromFile(image, path);
    EXPECT_EQ(image.size(), QSize(20, 40));
}
