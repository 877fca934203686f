#pragma once
// A job to export in a temporary job folder: layout templates written as files, a participant
// table, photos in the Import folder, and the outputs that a walk of the merge cursor names.

#include "Obj.DocTree.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "PdfTools.h"
#include "TestFiles.h"
#include "ToolClass.nFile.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>

class TExportJob
{
public:
    QTemporaryDir Dir;
    QString Folder = QDir::toNativeSeparators(Dir.path() + QStringLiteral("/Job X"));
    TMatJob Job;

    static inline const char* const Header =
        "album,Type,Access Code,Firstname,Lastname,Barcode,photo,photo_id";

    TExportJob() { MakeFolder(); }
    // The job in AFolder instead (a job folder of the program's working folder).
    explicit TExportJob(const QString& AFolder) : Folder(QDir::toNativeSeparators(AFolder)) { MakeFolder(); }

    void MakeFolder()
    {
        QDir().mkpath(Folder + QStringLiteral("/Import"));
        Job.SetFileName(Folder + QDir::separator() + QStringLiteral("Job.VemitraJob"));
    }

    QString Path(const QString& AName) const { return Folder + QDir::separator() + AName; }

    // A template file in the job folder: a white page of AWidth x AHeight at 300 DPI with the
    // participant's photo, name and barcode (QR), then whatever AMore adds; attached to the job.
    // Returns its absolute file name.
    QString AddTemplate(const QString& AName, const QString& AFormat, bool AComposite = false,
                        const QString& AImageType = QStringLiteral("individual"), int AWidth = 320,
                        int AHeight = 200, const std::function<void(TDocTree&)>& AMore = nullptr)
    {
        TDocTree doc;
        doc.ClearWithNewPage();
        TDocItem& page = *doc.DocItems(doc.Page());
        page.SizeX = float(AWidth);
        page.SizeY = float(AHeight);
        page.DPI = 300;
        page.Fill.Kind = TBrushKind::Solid;
        page.Fill.Color = 0xFFFFFFFF;
        AddItem(doc, TDocItemKind::Image, QRectF(10, 10, 90, 120),
                [](TDocItem& I) { I.Filename = QStringLiteral("[IndivPhoto1]"); });
        AddItem(doc, TDocItemKind::Text, QRectF(110, 10, 200, 40), [](TDocItem& I) {
            I.SetText(QStringLiteral("<B>[Firstname]</B> [Lastname]"));
            I.Fill.Color = 0xFF101010;
            I.TextSettings.Name = QStringLiteral("DejaVu Sans");
            I.TextSettings.Size = 10;
            I.Caption = QStringLiteral("Name");
        });
        AddItem(doc, TDocItemKind::Code, QRectF(110, 60, 120, 120), [](TDocItem& I) {
            I.SetText(QStringLiteral("[Barcode]"));
            I.CodeKind = TDocCodeKind::QRCode;
            I.Fill.Color = 0xFF000000;
        });
        if (AMore) AMore(doc);
        const QString file = Path(AName);
        EXPECT_TRUE(doc.SaveToFile(file));
        const int index = Job.TmpList().AddTemplate(AName, true);
        TTmpItem& item = *Job.TmpList()[index];
        item.OutputFormat = AFormat;
        item.OutputIsComposite = AComposite;
        item.OutputImageType = AImageType;
        item.OutputAlbumName = QStringLiteral("Album of ") + AName;
        return file;
    }

    static PItem AddItem(TDocTree& ADoc, TDocItemKind AKind, const QRectF& ABounds,
                         const std::function<void(TDocItem&)>& AConfigure)
    {
        const PItem node = ADoc.InsertItem(AKind, false);
        TDocItem& item = *ADoc.DocItems(node);
        item.SetBoundsRect(ABounds);
        item.Stroke.Kind = TBrushKind::None;
        AConfigure(item);
        return node;
    }

    // The participant table (header above), written to its file as the program writes it (a run
    // reads a table that is not the file's again), and, for every row, its photo in the Import
    // folder unless the photo's name is listed in AMissing.
    void SetRows(const QStringList& ARows, const QStringList& AMissing = {})
    {
        Job.CsvList().LoadFromString(QString::fromLatin1(Header) + QStringLiteral("\r\n") +
                                     ARows.join(QStringLiteral("\r\n")));
        EXPECT_TRUE(Job.SaveCsvFile());
        const int photo = Job.CsvList().IndexOfField(QStringLiteral("photo"));
        const int id = Job.CsvList().IndexOfField(QStringLiteral("photo_id"));
        for (int row = 0; row < Job.CsvList().Count(); ++row) {
            const QString name = Job.CsvList().GetValueStrByFieldIndex(row, photo);
            if (name.isEmpty() || AMissing.contains(name)) continue;
            WritePhoto(Job.MakeImportFilename(name, Job.CsvList().GetValueStrByFieldIndex(row, id)), row);
        }
        Job.Lists().Init();
    }

    // A small portrait in a colour of its own.
    static void WritePhoto(const QString& AFileName, int ASeed)
    {
        QImage photo(60, 80, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv((ASeed * 47) % 360, 200, 220));
        QPainter(&photo).fillRect(15, 10, 30, 30, QColor::fromHsv((ASeed * 47 + 180) % 360, 200, 120));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPG", 90);
        writeAll(AFileName, bytes);
    }

    // The export file of every combination of the walk that has a participant, in cursor order.
    QStringList WalkNames()
    {
        QStringList names;
        TFilteredLists& lists = Job.Lists();
        lists.FillGroupList();
        for (bool more = lists.First(); more; more = lists.Next())
            if (lists.IndivList().Count() > 0)
                names << Job.MakeExportFilename(
                    lists.TmpList().CurrentItem()->NameValues.GetValue("Filename"));
        return names;
    }

    QStringList ExportFiles() const
    {
        return QDir(Folder + QStringLiteral("/Export")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};
