#pragma once
// The EXIF orientation of a picture file and a few camera fields: read it, name it, turn a
// bitmap to match. Mirrored orientations are named but not undone.

#include "ToolObj.ExifData.h"

#include <QImage>
#include <QString>

class TStringList;

class TExif
{
public:
    // Loads the EXIF data of a JPEG file; false (and no data) when it has none or it is unreadable.
    bool LoadExifDataFromFile(const QString& AFileName);
    // Writes the loaded data into a JPEG file in place of its own (without data: removes its EXIF
    // data). Raises EFileError or EReadError.
    void SaveExifDataToFile(const QString& AFileName);
    // The turn angle of the file's orientation; 0 when its EXIF data cannot be loaded.
    float LoadExifRotationFromFile(const QString& AFileName);

    // EXIF orientation values (0 when missing).
    int Orientation() const { return FExifData.Orientation(); }
    int ThumbnailOrientation() const { return FExifData.ThumbnailOrientation(); }
    QString OrientationAsString() const { return OrientationToStr(Orientation()); }
    QString ThumbnailOrientationAsString() const { return OrientationToStr(ThumbnailOrientation()); }
    // The turn angles of the two orientations.
    float OrientationAsFloat() const { return OrientationToAngle(Orientation()); }
    float ThumbnailOrientationAsFloat() const { return OrientationToAngle(ThumbnailOrientation()); }
    TExifData& ExifData() { return FExifData; }
    const TExifData& ExifData() const { return FExifData; }

    static QString OrientationToStr(int AOrientation);
    // 3 gives 180, 6 gives 90, 8 gives 270, every other value 0.
    static float OrientationToAngle(int AOrientation);

private:
    TExifData FExifData;
};

class TnBmpExif
{
public:
    // Turns ABitmap clockwise by the angle of AFilename's EXIF orientation.
    static void ApplyExifRotationFromFile(QImage& ABitmap, const QString& AFilename);
    static void ApplyExifRotationFromFileCCR(QImage& ABitmap, const QString& AFilename);
    // Sets "CameraMake", "CameraModel" and "FocalLength" (35 mm film equivalent, decimal) in a
    // name=value list; a value the file lacks removes its name.
    static void LoadExifFromFile(const QString& AFilename, TStringList& AExifList);
};
