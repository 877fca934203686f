/*
 * Wraps TExifData for orientation lookups. TExif loads a file's EXIF data and maps its orientation
 * value to a name or a turn angle. TnBmpExif uses a temporary TExif or TExifData to turn a QImage
 * by that angle, or to copy three camera fields into a name=value list. Each static helper loads
 * the file itself, so nothing is kept between calls.
 */
#include "ToolClass.nBmpExif.h"

#include "Sys.StringList.h"

#include <QTransform>

bool TExif::LoadExifDataFromFile(const QString& AFileName)
{
    return FExifData.LoadFromFile(AFileName);
}

void TExif::SaveExifDataToFile(const QString& AFileName)
{
    FExifData.SaveToFile(AFileName);
}

float TExif::LoadExifRotationFromFile(const QString& AFileName)
{
    // An unloadable file gives 0, the same as orientation 1 or a mirrored one, so callers cannot
    // tell these cases apart.
    return LoadExifDataFromFile(AFileName) ? OrientationAsFloat() : 0.0f;
}

QString TExif::OrientationToStr(int AOrientation)
{
    switch (AOrientation) {
    case 0:
        return QStringLiteral("undefined");
    case 1:
        return QStringLiteral("Normal");
    case 2:
        return QStringLiteral("Mirror horizontal");
    case 3:
        return QStringLiteral("Rotate 180°");
    case 4:
        return QStringLiteral("Mirror vertical");
    case 5:
        return QStringLiteral("Mirrow horizontal and rotate 270°");
    case 6:
        return QStringLiteral("Rotate 90°");
    case 7:
        return QStringLiteral("Mirror horizontal and rotate 90°");
    case 8:
        return QStringLiteral("Rotate 270°");
    default:
        return QStringLiteral("unknown");
    }
}

float TExif::OrientationToAngle(int AOrientation)
{
    switch (AOrientation) {
    case 3:
        return 180;
    case 6:
        return 90;
    case 8:
        return 270;
    default:
        return 0;
    }
}

void TnBmpExif::ApplyExifRotationFromFile(QImage& ABitmap, const QString& AFilename)
{
    ApplyExifRotationFromFileCCR(ABitmap, AFilename);
}

void TnBmpExif::ApplyExifRotationFromFileCCR(QImage& ABitmap, const QString& AFilename)
{
    // For 90 and 270, QImage::transformed swaps the width and height. A zero angle or a null image
    // skips the transform and leaves ABitmap as it is.
    const float angle = TExif().LoadExifRotationFromFile(AFilename);
    if (angle != 0 && !ABitmap.isNull()) ABitmap = ABitmap.transformed(QTransform().rotate(angle));
}

void TnBmpExif::LoadExifFromFile(const QString& AFilename, TStringList& AExifList)
{
    TExifData exif;
    exif.LoadFromFile(AFilename);
    AExifList.SetValues(QStringLiteral("CameraMake"), exif.TagString(TExifSection::Main, TExifData::TagMake));
    AExifList.SetValues(QStringLiteral("CameraModel"),
                        exif.TagString(TExifSection::Main, TExifData::TagModel));
    qint64 focal = 0;
    // TagInteger reports whether the tag exists, so a missing focal length writes an empty value,
    // which removes the name, rather than 0.
    const bool hasFocal = exif.TagInteger(TExifSection::Exif, TExifData::TagFocalLengthIn35mmFilm, focal);
    AExifList.SetValues(QStringLiteral("FocalLength"), hasFocal ? QString::number(focal) : QString());
}
