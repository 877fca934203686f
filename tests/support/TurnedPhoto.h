#pragma once
// Photos as many cameras store portraits: the pixels lie turned, and the EXIF orientation tells a
// reader how to turn them upright. The EXIF segment is assembled byte by byte, independently of
// the readers under test; the picture is one of four coloured quarters, so that a turn the wrong
// way, a half turn or a mirror image shows as another colour in some quarter.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QtGlobal>
#include <array>
#include <climits>
#include <string>

namespace TurnedPhoto {

// Red, green, blue and yellow quarters: top left, top right, bottom left, bottom right.
inline const std::array<QColor, 4>& QuarterColours()
{
    static const std::array<QColor, 4> colours{QColor(230, 20, 20), QColor(20, 200, 20), QColor(20, 20, 230),
                                               QColor(240, 220, 20)};
    return colours;
}

inline QImage Quarters(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = AWidth / 2, h = AHeight / 2;
    p.fillRect(0, 0, w, h, QuarterColours()[0]);
    p.fillRect(w, 0, AWidth - w, h, QuarterColours()[1]);
    p.fillRect(0, h, w, AHeight - h, QuarterColours()[2]);
    p.fillRect(w, h, AWidth - w, AHeight - h, QuarterColours()[3]);
    return image;
}

// The JPEG of AStored with an APP1 segment whose only tag is the orientation (0x0112).
inline QByteArray JpegWithOrientation(const QImage& AStored, quint16 AOrientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    AStored.save(&buffer, "JPG", 95);
    QByteArray tiff = QByteArray::fromHex("49492a0008000000"   // little endian, first IFD at 8
                                          "0100"               // one entry
                                          "1201030001000000"); // orientation, SHORT, count 1
    tiff.append(char(AOrientation & 0xFF)).append(char(AOrientation >> 8)).append(2, '\0');
    tiff.append(4, '\0'); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("ffe1");
    app1.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF)).append(payload);
    jpeg.insert(2, app1);
    return jpeg;
}

// AUpright as a camera stores it turned a quarter to the left, with orientation 6 ("turn a
// quarter to the right to show").
inline QByteArray TurnedJpeg(const QImage& AUpright)
{
    return JpegWithOrientation(AUpright.transformed(QTransform().rotate(-90)), 6);
}

// The quarter colour nearest to AColour (0 to 3).
inline int NearestQuarter(const QColor& AColour)
{
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < 4; ++i) {
        const QColor& c = QuarterColours()[size_t(i)];
        const int d = (c.red() - AColour.red()) * (c.red() - AColour.red()) +
                      (c.green() - AColour.green()) * (c.green() - AColour.green()) +
                      (c.blue() - AColour.blue()) * (c.blue() - AColour.blue());
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The quarters that APicture shows at the centres of ABox's quarters, as "0 1 2 3" when the
// photo of Quarters() fills ABox upright.
inline std::string QuartersIn(const QImage& APicture, const QRect& ABox)
{
    QStringList found;
    for (int i = 0; i < 4; ++i) {
        const QPoint at(ABox.left() + ABox.width() * (1 + 2 * (i % 2)) / 4,
                        ABox.top() + ABox.height() * (1 + 2 * (i / 2)) / 4);
        found << QString::number(NearestQuarter(APicture.pixelColor(at)));
    }
    return found.join(QLatin1Char(' ')).toStdString();
}

} // namespace TurnedPhoto
