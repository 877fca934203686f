#pragma once
// The reference ID card of the render, export and preview benchmarks (ID-1 at 300 DPI, 1011 x 638):
// a photo under a shadow, four texts with placeholders, a QR code, a Code 128 barcode and a rounded
// frame; the 6000 x 4000 photos it shows; its render on one thread; a job of it; and the memory
// figures the benchmarks report.

#include "Bench.GuiApplication.h"
#include "Obj.DocClientDocView.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <functional>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Qt's image scaling may use its global thread pool; the benchmarks keep it to one thread, so
// that only the threads they measure run.
inline void EnsureSingleThreadedGui()
{
    EnsureGuiApplication();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

// The peak resident memory from here on.
inline void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

inline double PeakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// A 6000 x 4000 photo with the detail of a real one (gradients, shapes, sensor noise), and copies
// of it that differ in their file size, so that each counts as a new photo.
struct TPhotos
{
    static constexpr int Count = 12;
    QTemporaryDir Dir;
    QStringList Files;

    TPhotos()
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        {
            QPainter p(&photo);
            QLinearGradient sky(0, 0, 6000, 4000);
            sky.setColorAt(0, QColor(70, 110, 170));
            sky.setColorAt(1, QColor(220, 200, 160));
            p.fillRect(photo.rect(), sky);
            QRandomGenerator random(42);
            for (int i = 0; i < 400; ++i) {
                p.setBrush(QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
                p.setPen(Qt::NoPen);
                p.drawEllipse(random.bounded(6000), random.bounded(4000), 50 + random.bounded(600),
                              50 + random.bounded(600));
            }
        }
        QRandomGenerator noise(7);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int n = int(noise.bounded(17)) - 8;
                const QRgb c = line[x];
                line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                               std::clamp(qBlue(c) + n, 0, 255));
            }
        }
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            photo.save(&buffer, "JPG", 90);
        }
        // More photos than the renderer keeps, so that every card decodes its photo.
        for (int i = 0; i < Count; ++i) {
            Files << Dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QFile file(Files.last());
            file.open(QIODevice::WriteOnly);
            file.write(jpeg + QByteArray(i + 1, '\0'));
        }
    }
};

inline TPhotos& Photos()
{
    static TPhotos photos;
    return photos;
}

class TReferenceCard
{
public:
    // Gives ADoc (empty) the card's page and items.
    static void Build(TDocTree& ADoc)
    {
        ADoc.ClearWithNewPage();
        TDocItem& page = *ADoc.DocItems(ADoc.Page());
        page.SizeX = 1011;
        page.SizeY = 638;
        page.DPI = 300;
        ADoc.ClientsUpdateItem(ADoc.Page(), nullptr);

        Add(ADoc, TDocItemKind::Rectangle, QRectF(12, 12, 987, 614), [](TDocItem& I) {
            I.Fill.Kind = TBrushKind::None;
            I.Stroke.Kind = TBrushKind::Solid;
            I.Stroke.Color = 0xFF1F3A68;
            I.Stroke.Thickness = 6;
            I.Corners.SetRadiusX(36);
            I.Corners.SetRadiusY(36);
        });
        Add(ADoc, TDocItemKind::Image, QRectF(40, 60, 300, 400), [](TDocItem& I) {
            I.Filename = QStringLiteral("[IndivPhoto1]");
            I.ImageSettings.PaintMode = TDocImagePaintMode::Outside;
            I.ImageSettings.AutoRotateMode = TDocImageAutoRotateMode::None;
            I.MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
        });
        Text(ADoc, QRectF(380, 60, 600, 110), QStringLiteral("<B>[Firstname]</B> [Lastname]"), 18);
        Text(ADoc, QRectF(380, 180, 600, 90), QStringLiteral("Gymnasium am Stadtpark, Klasse [Class]"), 12);
        Text(ADoc, QRectF(380, 280, 600, 90), QStringLiteral("<I>g&uuml;ltig bis</I> 31.07.2025"), 11);
        Text(ADoc, QRectF(40, 480, 300, 60), QStringLiteral("Nr. [Barcode]"), 10);
        Add(ADoc, TDocItemKind::Code, QRectF(850, 440, 130, 130), [](TDocItem& I) {
            I.SetText(QStringLiteral("https://example.org/card/[Barcode]"));
            I.CodeKind = TDocCodeKind::QRCode;
        });
        Add(ADoc, TDocItemKind::Code, QRectF(380, 420, 440, 160), [](TDocItem& I) {
            I.SetText(QStringLiteral("[Barcode]"));
            I.CodeKind = TDocCodeKind::Barcode128;
        });
    }

    // The participant AIndex's values with APhoto as the photo.
    static void SetValues(TnStringList& AValues, int AIndex, const QString& APhoto)
    {
        AValues.SetValue(QStringLiteral("IndivPhoto1"), APhoto);
        AValues.SetValue(QStringLiteral("Firstname"), QStringLiteral("Anna-Lena %1").arg(AIndex));
        AValues.SetValue(QStringLiteral("Lastname"), QStringLiteral("M\u00fcller <Jr>"));
        AValues.SetValue(QStringLiteral("Class"), QStringLiteral("7b"));
        AValues.SetValue(QStringLiteral("Barcode"),
                         QStringLiteral("2024-%1").arg(AIndex, 6, 10, QLatin1Char('0')));
    }

private:
    static void Add(TDocTree& ADoc, TDocItemKind AKind, const QRectF& ABounds,
                    const std::function<void(TDocItem&)>& AConfigure)
    {
        const PItem node = ADoc.InsertItem(AKind, false);
        TDocItem& item = *ADoc.DocItems(node);
        item.SetBoundsRect(ABounds);
        item.Stroke.Kind = TBrushKind::None;
        AConfigure(item);
        ADoc.ClientsUpdateItem(node, nullptr);
    }
    static void Text(TDocTree& ADoc, const QRectF& ABounds, const QString& AText, float ASize)
    {
        Add(ADoc, TDocItemKind::Text, ABounds, [&](TDocItem& I) {
            I.SetText(AText);
            I.Fill.Color = 0xFF101010;
            I.TextSettings.Name = QStringLiteral("DejaVu Sans");
            I.TextSettings.Size = ASize;
            I.TextSettings.HorzAlign = TDocTextAlign::Leading;
            I.TextSettings.WordWrap = true;
        });
    }
};

// The reference card on a headless visual page, as the export renders it.
struct TReferenceCardRender
{
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;

    TReferenceCardRender()
    {
        Client.Attach(Doc, View);
        TReferenceCard::Build(Doc);
    }

    // One participant's card as JPEG bytes.
    QByteArray Render(int AIndex, const QString& APhoto)
    {
        TReferenceCard::SetValues(Doc.PlaceHolderList(), AIndex, APhoto);
        View.MissingImageCount = 0;
        Doc.ClientsUpdateItems(nullptr);
        QImage card;
        if (!View.MakeScreenShot(card) || View.MissingImageCount != 0) return QByteArray();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(80);
        // The card is opaque: the encoder takes the rendered picture as it is.
        writer.write(card);
        return jpeg;
    }
};

// Another name of the same photo: no disk space, but a name of its own for the picture cache.
inline bool HardLink(const QString& ASource, const QString& ATarget)
{
#ifdef Q_OS_UNIX
    return ::link(QFile::encodeName(ASource).constData(), QFile::encodeName(ATarget).constData()) == 0;
#else
    return QFile::copy(ASource, ATarget);
#endif
}

// A job folder with the card as its template (JPEG, image type "individual") and AParticipants
// participants in albums of AAlbumSize. Participant i's photo is named APhotoName(i); every name is
// one of the reference photos in the Import folder (hard links), so participants that share a name
// share one photo file. Ready tells whether everything could be made (hard links need one file
// system).
struct TReferenceCardJob
{
    QTemporaryDir Dir;
    QString Folder = Dir.filePath(QStringLiteral("Bench Job"));
    TMatJob Job;
    bool Ready = false;

    TReferenceCardJob(int AParticipants, int AAlbumSize, const std::function<QString(int)>& APhotoName)
    {
        QDir().mkpath(Folder + QStringLiteral("/Import"));
        Job.SetFileName(Folder + QStringLiteral("/Job.VemitraJob"));
        TDocTree card;
        TReferenceCard::Build(card);
        if (!card.SaveToFile(Folder + QStringLiteral("/Card.Tessora"))) return;
        TTmpItem& templ = *Job.TmpList()[Job.TmpList().AddTemplate(QStringLiteral("Card.Tessora"), true)];
        templ.OutputFormat = QStringLiteral(".jpg");
        templ.OutputImageType = QStringLiteral("individual");

        QStringList rows{
            QStringLiteral("album,Type,Access Code,Firstname,Lastname,Class,Barcode,photo,photo_id")};
        const QStringList& photos = Photos().Files;
        QHash<QString, QString> ids;
        for (int i = 0; i < AParticipants; ++i) {
            const QString photo = APhotoName(i);
            const bool known = ids.contains(photo);
            if (!known) ids[photo] = QString::number(100000 + i);
            rows << QStringLiteral("Class %1,individual,C%2,Anna-Lena %2,M\u00fcller <Jr>,7b,2024-%3,%4,%5")
                        .arg(i / AAlbumSize)
                        .arg(i)
                        .arg(i, 6, 10, QLatin1Char('0'))
                        .arg(photo, ids[photo]);
            if (!known && !HardLink(photos[i % photos.size()], Job.MakeImportFilename(photo, ids[photo])))
                return;
        }
        Job.CsvList().LoadFromString(rows.join(QStringLiteral("\r\n")));
        // A run reads a table that is not its file's again.
        if (!Job.SaveCsvFile()) return;
        Job.Lists().Init();
        Ready = true;
    }
};
