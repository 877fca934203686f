// The sample jobs of the stand-in: a small school job to try the program with, and a large one
// for the throughput benchmarks.
#include "GpStandIn.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace {

// NameCount is taken from FirstNames but also indexes LastNames, so both lists must keep the same
// length; each holds 30 names now, and a shorter LastNames would be read past its end.
const char* const FirstNames[] = {"Anna", "Ben",    "Clara", "David", "Emma", "Felix", "Greta",  "Hugo",
                                  "Ida",  "Jonas",  "Klara", "Leon",  "Mia",  "Noah",  "Olivia", "Paul",
                                  "Rosa", "Samuel", "Tara",  "Umut",  "Vera", "Wim",   "Xenia",  "Yusuf",
                                  "Zoe",  "Arthur", "Bella", "Carl",  "Dana", "Elias"};
const char* const LastNames[] = {
    "Adler",  "Becker", "Conrad", "Dietz",   "Engel",  "Fischer", "Graf",   "Hahn",   "Iser",    "Jung",
    "Keller", "Lang",   "Maier",  "Neumann", "Ott",    "Peters",  "Quast",  "Roth",   "Schulz",  "Thiel",
    "Ulrich", "Vogel",  "Weber",  "Xaver",   "Yilmaz", "Zimmer",  "Albers", "Brandt", "Claasen", "Dreher"};
constexpr int NameCount = int(sizeof(FirstNames) / sizeof(FirstNames[0]));

// One participant's export fields, in the order of the English header after its five photo
// columns: Firstname .. Barcode.
QStringList ParticipantValues(int AIndex, const QString& AGroup, const QString& AInstitution)
{
    // Each participant gets a generator seeded from its own index, so its data is the same on
    // every run. The draws below happen in a fixed order (year, month, day, street number, zip,
    // the code's eight characters), and moving one changes every value drawn after it.
    QRandomGenerator random(quint32(AIndex) * 2654435761u + 17u);
    const QString first = QString::fromLatin1(FirstNames[AIndex % NameCount]);
    // Stepping by 7, which shares no factor with 30, gives indexes 0 to 29 thirty different last
    // names; i/NameCount shifts the pairing per round of 30. For example, index 3 gives 21, Vogel;
    // index 30 gives (210 + 1) % 30 = 1, so it is Anna Becker where index 0 was Anna Adler.
    const QString last = QString::fromLatin1(LastNames[(AIndex * 7 + AIndex / NameCount) % NameCount]);
    const QString gender = (AIndex % 2) == 0 ? QStringLiteral("female") : QStringLiteral("male");
    // bounded(n) yields 0..n-1: years 2012 to 2015, months 01 to 12, and days only 01 to 28, so
    // every date is valid whatever the month.
    const QString birth = QStringLiteral("%1-%2-%3")
                              .arg(2012 + random.bounded(4))
                              .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                              .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
    // Zero-padded to five digits, so index 0 gives S00001 and index 41 gives S00042.
    const QString identifier = QStringLiteral("S%1").arg(AIndex + 1, 5, 10, QLatin1Char('0'));
    // The teacher changes every ten participants: indexes 0 to 9 get LastNames[3], indexes 10 to
    // 19 get LastNames[4], and so on.
    const QString teacher =
        QStringLiteral("Mrs. ") + QString::fromLatin1(LastNames[(AIndex / 10 + 3) % NameCount]);
    const QString street = QStringLiteral("%1 Street %2")
                               .arg(QString::fromLatin1(LastNames[(AIndex + 11) % NameCount]))
                               .arg(1 + random.bounded(120));
    // bounded(89999) yields 0..89998, so zips run from 10000 to 99998 and always have five digits.
    const QString zip = QStringLiteral("%1").arg(10000 + random.bounded(89999));
    // The string holds exactly 32 characters, so bounded(32) below can pick any of them and never
    // reads past the end.
    static const char* const Letters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString access;
    // Nine characters, with the hyphen at position 4: four drawn characters, a hyphen, then four
    // more.
    for (int i = 0; i < 9; ++i)
        access += i == 4 ? QLatin1Char('-') : QLatin1Char(Letters[random.bounded(32)]);
    // A leading 4 and a nine-digit number, so index 0 gives 4100000000. The number stays nine
    // digits for any index below 900000000.
    const QString barcode = QStringLiteral("4%1").arg(100000000 + AIndex, 9, 10, QLatin1Char('0'));
    // The order must match the export columns Firstname to Barcode. The tests place the street at
    // position 9 of a participant's values, for instance.
    return {first,
            last,
            gender,
            birth,
            AInstitution,
            identifier,
            AGroup,
            teacher,
            QStringLiteral("2025-07-31"),
            street,
            zip,
            QStringLiteral("Springfield"),
            QStringLiteral("Illinois"),
            access,
            barcode};
}

} // namespace

// Every colour, proportion and offset is drawn from a generator seeded by ASeed, so one seed
// always gives one face. Each distinct seed the tests use gives a photo with its own CRC.
QByteArray GpStandIn::MakePortraitJpeg(int ASeed, int AWidth, int AHeight, int APadToBytes)
{
    QRandomGenerator random(quint32(ASeed) * 747796405u + 2891336453u);
    // The image's pixels are not initialised, but the backdrop fill below covers the whole rect
    // before anything else is drawn.
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    {
        // The painter lives in its own block, so painting ends before the image is encoded further
        // down.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A studio backdrop: a soft vertical gradient.
        const QColor backdrop =
            QColor::fromHsv(random.bounded(360), 40 + random.bounded(60), 150 + random.bounded(80));
        QLinearGradient gradient(0, 0, 0, AHeight);
        gradient.setColorAt(0, backdrop.lighter(130));
        gradient.setColorAt(1, backdrop.darker(130));
        painter.fillRect(image.rect(), gradient);

        const double w = AWidth;
        const double h = AHeight;
        const QColor skin =
            QColor::fromHsv(20 + random.bounded(15), 60 + random.bounded(90), 120 + random.bounded(120));
        const QColor hair =
            QColor::fromHsv(20 + random.bounded(25), 80 + random.bounded(150), 30 + random.bounded(170));
        const QColor shirt =
            QColor::fromHsv(random.bounded(360), 120 + random.bounded(120), 80 + random.bounded(150));
        // The head is 36 to 45 percent of the width and 1.3 times as tall as it is wide. The
        // centre moves up to w/40 either way; for a width of 120 that is at most 3 pixels.
        const double headW = w * (0.36 + random.bounded(10) / 100.0);
        const double headH = headW * 1.3;
        const double cx = w / 2 + (random.bounded(11) - 5) * w / 200.0;
        const double headTop = h * 0.18;

        painter.setPen(Qt::NoPen);
        // Shoulders and shirt.
        painter.setBrush(shirt);
        // Shapes are drawn back to front: shirt, neck, hair, face, fringe, features. Swapping them
        // would hide parts. The shirt reaches 117 percent of the height, so its lower rounded
        // corners fall outside the image.
        painter.drawRoundedRect(QRectF(cx - w * 0.45, h * 0.72, w * 0.9, h * 0.45), w * 0.2, w * 0.2);
        // Neck.
        painter.setBrush(skin.darker(110));
        // The neck's top starts at 80 percent of the head's height, and the face drawn later
        // covers it.
        painter.drawRect(QRectF(cx - headW * 0.2, headTop + headH * 0.8, headW * 0.4, h * 0.2));
        // Hair behind the head.
        painter.setBrush(hair);
        // The hair ellipse sits behind the face and is slightly wider, so it shows only at the
        // sides and the top.
        painter.drawEllipse(QRectF(cx - headW * 0.58, headTop - headH * 0.08, headW * 1.16, headH * 0.8));
        // Face.
        painter.setBrush(skin);
        painter.drawEllipse(QRectF(cx - headW / 2, headTop, headW, headH));
        // Fringe.
        QPainterPath fringe;
        // The fringe goes from one side of the head at 35 percent height, arches above the top,
        // and returns along a lower curve, closing a crescent over the forehead.
        fringe.moveTo(cx - headW * 0.52, headTop + headH * 0.35);
        fringe.cubicTo(cx - headW * 0.4, headTop - headH * 0.1, cx + headW * 0.4, headTop - headH * 0.1,
                       cx + headW * 0.52, headTop + headH * 0.35);
        fringe.cubicTo(cx + headW * 0.2, headTop + headH * 0.15, cx - headW * 0.2, headTop + headH * 0.2,
                       cx - headW * 0.52, headTop + headH * 0.35);
        painter.setBrush(hair);
        painter.drawPath(fringe);
        // Eyes and mouth.
        painter.setBrush(QColor(40, 30, 30));
        // Eyes sit at 45 percent of the head's height, 22 percent of its width either side of the
        // centre. The mouth sits at 72 percent.
        const double eyeY = headTop + headH * 0.45;
        const double eye = headW * 0.08;
        painter.drawEllipse(QRectF(cx - headW * 0.22 - eye / 2, eyeY, eye, eye * 0.8));
        painter.drawEllipse(QRectF(cx + headW * 0.22 - eye / 2, eyeY, eye, eye * 0.8));
        painter.setBrush(skin.darker(140));
        painter.drawEllipse(QRectF(cx - headW * 0.15, headTop + headH * 0.72, headW * 0.3, headH * 0.07));
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The image is saved as JPEG at quality 85 into bytes through the buffer. The buffer's
        // block ends before bytes is used further down.
        image.save(&buffer, "JPEG", 85);
    }
    // Bytes after the end marker are ignored by readers; they give benchmark photos their size.
    if (bytes.size() < APadToBytes) {
        // The noise is rounded up to whole 32-bit words, but only the missing count is appended,
        // so the result is exactly APadToBytes. For example, 46001 missing bytes take 11501 words,
        // 46004 bytes, of which 46001 are appended. A JPEG already at or above APadToBytes is left
        // as it is.
        QList<quint32> noise((APadToBytes - bytes.size() + 3) / 4);
        // The same generator goes on from the drawing, so the padding also depends only on the
        // seed.
        random.fillRange(noise.data(), noise.size());
        bytes.append(reinterpret_cast<const char*>(noise.constData()), APadToBytes - bytes.size());
    }
    return bytes;
}

// Three jobs go in: the two older ones and, between them, the sample. The tests read the job list
// back and expect the sample at position 1.
GpSampleJob GpStandIn::AddSampleJob()
{
    // Two older jobs without photos, added first so that the list is not already in date order.
    GpStandInJob older;
    // One job value serves both older jobs; only Name, InternalName and Created differ between the
    // two AddJob calls.
    older.Name = QStringLiteral("Sports Club Team Photos 2023");
    older.InternalName = QStringLiteral("sc-2023");
    older.Created = QStringLiteral("2023-05-10T14:20:00+00:00");
    AddJob(older);

    GpSampleJob result;
    GpStandInJob job;
    job.Name = QStringLiteral("Sample School 2024");
    job.InternalName = QStringLiteral("sample-school-2024");
    job.Created = QStringLiteral("2024-09-16T08:30:00+00:00");
    // Only the sample job's id is returned; the older jobs' ids are dropped.
    result.JobId = AddJob(job);

    older.Name = QStringLiteral("Kindergarten Spring 2022");
    older.InternalName = QStringLiteral("kg-2022");
    older.Created = QStringLiteral("2022-04-01T09:00:00+00:00");
    AddJob(older);

    const QStringList classes{QStringLiteral("Class 4a"), QStringLiteral("Class 4b"),
                              QStringLiteral("Class 5a")};
    for (const QString& name : classes)
        result.GalleryIds << AddGallery(result.JobId, name);

    const int participants = 30;
    for (int i = 0; i < participants; ++i) {
        // i * 3 / 30 puts indexes 0 to 9 in Class 4a, 10 to 19 in 4b and 20 to 29 in 5a. That is
        // ten per album, the photo_count the tests expect.
        const int group = i * int(classes.size()) / participants;
        GpStandInParticipant participant;
        participant.JobId = result.JobId;
        participant.Values =
            ParticipantValues(i, classes[group], QStringLiteral("Springfield Primary School"));
        // The participant's index returned by AddParticipant is what ties the photo to it.
        const int index = AddParticipant(participant);

        GpStandInPhoto photo;
        photo.JobId = result.JobId;
        photo.GalleryId = result.GalleryIds[group];
        // File names run from IMG_1001 to IMG_1030.
        photo.FileName = QStringLiteral("IMG_%1.jpg").arg(1001 + i, 4, 10, QLatin1Char('0'));
        photo.Type = QStringLiteral("individual");
        photo.IndexPhoto = true;
        photo.Participant = index;
        // The seed is the participant's index, so each of the 30 portraits differs from the
        // others.
        photo.Bytes = MakePortraitJpeg(i);
        result.PhotoIds << AddPhoto(photo);
    }
    return result;
}

// A new album opens at every 30th participant, before that participant's photo is added. So 40
// participants give Group 1 (0 to 29) and Group 2 (30 to 39), and 0 participants give no album and
// no photo.
GpSampleJob GpStandIn::AddBenchmarkJob(int AParticipants, int APhotoBytes)
{
    GpSampleJob result;
    GpStandInJob job;
    job.Name = QStringLiteral("Benchmark Job (%1)").arg(AParticipants);
    job.InternalName = QStringLiteral("bench-%1").arg(AParticipants);
    job.Created = QStringLiteral("2024-10-01T08:00:00+00:00");
    result.JobId = AddJob(job);

    const int perAlbum = 30;
    for (int i = 0; i < AParticipants; ++i) {
        if (i % perAlbum == 0)
            result.GalleryIds << AddGallery(result.JobId, QStringLiteral("Group %1").arg(i / perAlbum + 1));
        // Built with the same formula as the album name above, so a participant's Group value
        // always names its own album.
        const QString group = QStringLiteral("Group %1").arg(i / perAlbum + 1);
        GpStandInParticipant participant;
        participant.JobId = result.JobId;
        participant.Values = ParticipantValues(i, group, QStringLiteral("Benchmark Academy"));
        const int index = AddParticipant(participant);

        GpStandInPhoto photo;
        photo.JobId = result.JobId;
        // last() is never called on an empty list, because index 0 opened the first album in this
        // same pass.
        photo.GalleryId = result.GalleryIds.last();
        // Zero-padded to six digits: P000001 up to P999999.
        photo.FileName = QStringLiteral("P%1.jpg").arg(i + 1, 6, 10, QLatin1Char('0'));
        photo.IndexPhoto = true;
        photo.Participant = index;
        // Padding to APhotoBytes fixes the upload size the benchmarks measure, whatever the JPEG
        // of a 120×160 face comes to.
        photo.Bytes = MakePortraitJpeg(i, 120, 160, APhotoBytes);
        result.PhotoIds << AddPhoto(photo);
    }
    return result;
}
