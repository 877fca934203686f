#pragma once
// The service export in the real main window against the photo-service stand-in: a service job
// "Cards 2024" with the album Red that the local job names, logged in, and what the stand-in
// received.

#include "ExportFixture.h"

#include "Fmx.nExpander.h"
#include "Rules.ImportFilters.h"
#include "Sys.Errors.h"

#include <QToolButton>

// ACount participant rows of an album: access codes APrefix1.., photos aprefix1.jpg...
inline QStringList Rows(const QString& AAlbum, const QString& APrefix, int ACount, int AFirstId)
{
    QStringList rows;
    for (int i = 1; i <= ACount; ++i)
        rows << QStringLiteral("%1,individual,%2%3,Ann,Lee,41000%4,%5%3.jpg,%4")
                    .arg(AAlbum, APrefix, QString::number(i), QString::number(AFirstId + i),
                         APrefix.toLower());
    return rows;
}

class ServiceExportTest : public ExportScreenTest
{
protected:
    // A service job "Cards 2024" with the album Red; the local job names it and groups the
    // outputs by team.
    QStringList ServiceJobData(const QStringList& AMore = {})
    {
        GpStandInJob job;
        job.Name = QStringLiteral("Cards 2024");
        job.InternalName = QStringLiteral("cards-2024");
        ServiceJob = Server.AddJob(job);
        RedId = Server.AddGallery(ServiceJob, QStringLiteral("Red"));
        return QStringList{
                   QStringLiteral("GpJobID=%1").arg(ServiceJob), QStringLiteral("GpJobName=Cards 2024"),
                   QStringLiteral("GpJobInternalName=cards-2024"), QStringLiteral("ExportAlbumNames=Team")} +
               AMore;
    }

    // Opens the job and the service export, logged in.
    void EnterLoggedIn(const QStringList& ADataLines)
    {
        OpenJob(ADataLines);
        gGPApi->SetToken(Server.IssueToken());
        EnterExport(true);
    }

    // The sample card (individual) over ARed participants of the album Red.
    void MakeSimpleJob(int ARed)
    {
        AddSampleCard(QStringLiteral("Card.Tessora"));
        Made->SetRows(Rows("Red", "R", ARed, 0));
    }

    // "album name|photo type|file name" of every upload the stand-in received, sorted.
    QStringList Uploads()
    {
        QMap<qint64, QString> albums;
        for (const GpStandInGallery& gallery : Server.Galleries(ServiceJob))
            albums[gallery.Id] = gallery.Name;
        QStringList uploads;
        for (const GpStandInPhoto& photo : Server.Uploads())
            uploads << albums.value(photo.GalleryId, QStringLiteral("?")) + QLatin1Char('|') + photo.Type +
                           QLatin1Char('|') + photo.FileName;
        uploads.sort();
        return uploads;
    }

    void UncheckOverwrite()
    {
        auto* expander = Find<TnExpander>(QStringLiteral("ExpanderAdvanced"));
        QTest::mouseClick(expander->ExpandButton(), Qt::LeftButton);
        Settle(20);
        auto* overwrite = Check(QStringLiteral("CheckBoxOverwriteExisting"));
        ASSERT_TRUE(overwrite->isVisible());
        QTest::mouseClick(overwrite, Qt::LeftButton, Qt::NoModifier, QPoint(8, overwrite->height() / 2));
        ASSERT_FALSE(overwrite->isChecked());
    }

    qint64 ServiceJob = 0;
    qint64 RedId = 0;
};
