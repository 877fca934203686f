/*
 * Produces the export screens' texts and small decisions from plain arguments: captions, hints,
 * confirmations, progress labels and end messages built from a run result or an upload end, the
 * job's PDF path, the JPEG quality and the client's upload list. Messages take the form
 * "Title|body" with "<BR>" as line break; WithLine appends an optional paragraph and WithReason
 * does the same for text from the service after defusing its "<BR>". No function keeps state;
 * StartConfirmation alone also reads the translation table.
 */
#include "Rules.Export.h"

#include "GP_API.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nLang.h"

#include <QDir>
#include <algorithm>

namespace {

// QString::number ignores the locale: 1234 becomes "1234", with no grouping.
QString Decimal(int AValue)
{
    return QString::number(AValue);
}

// A message with one more paragraph below its text (none when ALine is empty).
QString WithLine(const QString& AText, const QString& ALine)
{
    // An empty ALine leaves AText unchanged, so optional parts can be chained: ("A", "B") gives
    // "A<BR><BR>B", ("A", "") gives "A".
    return ALine.isEmpty() ? AText : AText + QStringLiteral("<BR><BR>") + ALine;
}

// The client's reason as a paragraph of a message: what the service put into it (its status line's
// reason phrase) is shown as text, so a "<BR>" of its own breaks no line of the message. A word
// joiner inside keeps it reading as it came.
QString WithReason(const QString& AText, const QString& AReason)
{
    // A copy, because replace works in place and AReason is const.
    QString reason = AReason;
    // The joiner goes right after "<", so "<BR>" no longer reads as a break tag; an empty reason
    // adds no paragraph.
    return WithLine(AText, reason.replace(QStringLiteral("<BR>"), QStringLiteral("<\u2060BR>")));
}

} // namespace

QStringList TExportRules::AlbumNameItems()
{
    return {QStringLiteral("Flat"), QStringLiteral("Template Album"), QStringLiteral("Teams"),
            QStringLiteral("Access Codes")};
}

// Flat leaves the switch and gets the text after it, as does any value not listed.
QString TExportRules::AlbumNamesInfo(TOutputAlbumType AType)
{
    switch (AType) {
    case TOutputAlbumType::Template:
        return QStringLiteral("Images are saved to folders/albums defined in album property of template");
    case TOutputAlbumType::Team:
        return QStringLiteral("A folder/album for each team is created");
    case TOutputAlbumType::Code:
        return QStringLiteral("A folder/album for each access code is created");
    case TOutputAlbumType::Flat:
        break;
    }
    return QStringLiteral("All images are saved in subfolder/album named \"%1\"")
        .arg(QStringLiteral("IDCard"));
}

// The job folder ends with a delimiter: it is stripped only to take the last name, and the file is
// appended directly. Example: "/jobs/A/" gives name "A" and "/jobs/A/" + prefix + "A.pdf".
QString TExportRules::PdfFileName(const TMatJob& AJob)
{
    const QString folder = AJob.FolderJob();
    if (folder.isEmpty()) return QString();
    const QString name = nPath::ExtractFileName(nPath::ExcludeTrailingPathDelimiter(folder));
    return folder + QStringLiteral("Vemitra") + name + QStringLiteral(".pdf");
}

int TExportRules::JpgQuality(const QString& AOptionText)
{
    qint32 quality = 0;
    // Trimmed first: " 95 " gives 95, "150" gives 100, "-5" gives 0, and "" or "abc" gives 80.
    if (!TryParseInt32(AOptionText.trimmed(), quality)) return 80;
    return std::clamp(quality, 0, 100);
}

QString TExportRules::ScreenCaption(bool AServiceMode)
{
    return AServiceMode ? QStringLiteral("Export images to GotPhoto")
                        : QStringLiteral("Export images to disk");
}

bool TExportRules::StartEnabled(bool AServiceMode, const QString& AFolderExport, bool ALoggedIn)
{
    // The Export folder is always needed; being logged in counts only in service mode.
    return !AFolderExport.isEmpty() && (ALoggedIn || !AServiceMode);
}

QString TExportRules::StartHint(bool AServiceMode, bool ALoggedIn)
{
    // The hint covers only the missing login; a missing Export folder gives no hint.
    return AServiceMode && !ALoggedIn ? QStringLiteral("Please login to GotPhoto") : QString();
}

QString TExportRules::OverwriteInfo(bool AServiceMode)
{
    const QString info = QStringLiteral("If not checked, no already created images will be overwritten");
    return AServiceMode ? info + QStringLiteral(" locally and in shop") : info;
}

QString TExportRules::PreparingDataLabel()
{
    return QStringLiteral("Gotphoto is preparing data, please wait, it can take up to two minutes...");
}

QString TExportRules::GalleriesProblemMessage(const QString& AReason)
{
    return WithReason(
        QStringLiteral("Problem with GotPhoto|Can not access GotPhoto albums. Process stopped."), AReason);
}

QString TExportRules::CsvProblemMessage(const QString& AReason)
{
    return WithReason(
        QStringLiteral("Problem with GotPhoto|Can not download csv file from GotPhoto. Process stopped."),
        AReason);
}

QString TExportRules::StartConfirmation(bool AServiceMode, int AImageCount, const QString& AFolderExport)
{
    const QString local = QStringLiteral("Confirmation|Start creation of estimated %d images now?");
    const QString service =
        local + QStringLiteral("<BR><BR>Waiting for GotPhoto preparing the upload process can take up to two "
                               "minutes, the user interface will be not accessible until finished.");
    // The text for the chosen mode goes in with the lookup; the result may be a translation with
    // its own placement of "%d" and "%s".
    QString text = gLang->GetTranslateSectionAndIdent(
        QStringLiteral("FormExportGp"), QStringLiteral("DlgOutputStart"), AServiceMode ? service : local);
    // The values in their order, as the text names them.
    const qsizetype count = text.indexOf(QLatin1String("%d"));
    // Only the first "%d" is replaced, at its position: two characters become the count, so "%d
    // images" with 42 reads "42 images"; a text without "%d" shows no count.
    if (count >= 0) text.replace(count, 2, Decimal(AImageCount));
    // The count is put in first, so a "%d" inside the folder path is never replaced; only the
    // first "%s" takes the folder.
    if (AServiceMode) {
        const qsizetype folder = text.indexOf(QLatin1String("%s"));
        if (folder >= 0) text.replace(folder, 2, AFolderExport);
    }
    return text;
}

QString TExportRules::UploadConfirmation()
{
    return QStringLiteral("Confirmation|Start exporting images now?");
}

QString TExportRules::PreparingLabel(int ADone, int ATotal)
{
    return QStringLiteral("Preparing %1 of %2").arg(ADone).arg(ATotal);
}

QString TExportRules::PreparedLabel(const TExportRunResult& AResult)
{
    // Progress.Done is the count reached: all images when completed, otherwise where the run
    // stopped.
    QString label =
        AResult.End == TExportEnd::Completed
            ? QStringLiteral("Preparing of %1 images finished.").arg(AResult.Progress.Done)
            : QStringLiteral("Preparing incomplete, stopped at image %1.").arg(AResult.Progress.Done);
    if (AResult.Progress.Existing > 0)
        label +=
            QLatin1Char(' ') + QStringLiteral("%1 existing images skipped").arg(AResult.Progress.Existing);
    return label;
}

QString TExportRules::UploadedLabel(const TUploadEnd& AEnd)
{
    // Checked in this order: a complete upload reports the count uploaded now; an uncounted one
    // says it did not start; otherwise the measured share of Total.
    if (AEnd.Complete) return QStringLiteral("Uploading of %1 images finished.").arg(AEnd.Uploaded);
    if (!AEnd.Counted) return QStringLiteral("Uploading did not start.");
    return QStringLiteral("Uploading incomplete: %1 of %2 images on the service.")
        .arg(AEnd.OnService)
        .arg(AEnd.Total);
}

QString TExportRules::FailureMessage(const TExportRunResult& AResult)
{
    // Only a failed run gives a message; any other end gives an empty text, which shows nothing.
    if (AResult.End != TExportEnd::Failed) return QString();
    return QStringLiteral("Problem with export|%1<BR><BR>Process stopped.").arg(AResult.Failure);
}

QString TExportRules::WithoutPhotoText(const TExportRunResult& AResult)
{
    if (AResult.WithoutPhoto <= 0) return QString();
    // The first five names joined by "; ", with "; ..." when there are more: seven names give five
    // and the ellipsis. The count shown is WithoutPhoto, not the number of names.
    constexpr int Named = 5;
    QString names = AResult.WithoutPhotoNames.mid(0, Named).join(QStringLiteral("; "));
    if (AResult.WithoutPhotoNames.size() > Named) names += QStringLiteral("; ...");
    return AResult.WithoutPhoto == 1 ? QStringLiteral("1 output was made without its photo: %1").arg(names)
                                     : QStringLiteral("%1 outputs were made without their photo: %2")
                                           .arg(AResult.WithoutPhoto)
                                           .arg(names);
}

QString TExportRules::DiskEndMessage(const TExportRunResult& AResult, const QString& AFolderJob)
{
    const QString withoutPhoto = WithoutPhotoText(AResult);
    if (AResult.End != TExportEnd::Completed) {
        // An incomplete run adds, each when it applies, the photo note, the PDF of the pages made
        // so far and the earlier PDF that was kept.
        QString text = WithLine(QStringLiteral("Incomplete|Process was not completed."), withoutPhoto);
        if (!AResult.IncompletePdfFileName.isEmpty())
            text = WithLine(
                text,
                QStringLiteral("The pages made so far are in<BR>\"%1\".").arg(AResult.IncompletePdfFileName));
        if (AResult.EarlierPdfKept)
            text = WithLine(text, QStringLiteral("The earlier Pdf file<BR>\"%1\"<BR>was kept as it was.")
                                      .arg(AResult.PdfFileName));
        return text;
    }
    // A completed run that made no image says so rather than naming a folder.
    if (!AResult.PdfWritten)
        return WithLine(
            QStringLiteral(
                "Success|Process completed.<BR><BR>No image was created, so no Pdf file was written."),
            withoutPhoto);
    return WithLine(QStringLiteral("Success|Process completed.<BR><BR>Images and Pdf file including all "
                                   "images are exported to folder<BR>\"%1\".")
                        .arg(AFolderJob),
                    withoutPhoto);
}

QString TExportRules::PreparingIncompleteMessage(const TExportRunResult& AResult)
{
    return WithLine(QStringLiteral("Incomplete|Preparing was not completed."), WithoutPhotoText(AResult));
}

QString TExportRules::UploadEndMessage(const TUploadEnd& AEnd, const TExportRunResult& AResult)
{
    QString text = QStringLiteral("Success|Upload completed.");
    if (!AEnd.Complete) {
        // A count the run never measured would be a guess: "0 of N" while the service has them all.
        text =
            (AEnd.Stopped ? QStringLiteral("Stopped|") : QStringLiteral("Incomplete|")) +
            (AEnd.Counted
                 ? QStringLiteral("%1 of %2 outputs are on the service.").arg(AEnd.OnService).arg(AEnd.Total)
                 : QStringLiteral("The upload did not start."));
        // Their body left, no answer came: the service may still store them, and the next run
        // finds out.
        if (AEnd.Counted && AEnd.MayArrive > 0)
            text = WithLine(text, QStringLiteral("%1 more may still arrive; run the upload again to check.")
                                      .arg(AEnd.MayArrive));
        // A stop carries no reason, so only other ends get one; the photo note below is added in
        // every case.
        if (!AEnd.Stopped) text = WithReason(text, AEnd.Reason);
    }
    return WithLine(text, WithoutPhotoText(AResult));
}

void TExportRules::FillUploadList(std::vector<std::unique_ptr<TGPUploadListItem>>& AList,
                                  const std::vector<TExportUploadItem>& AItems)
{
    // Cleared first, so the list holds exactly AItems, one entry each, in their order.
    AList.clear();
    for (const TExportUploadItem& item : AItems) {
        auto upload = std::make_unique<TGPUploadListItem>();
        upload->FileName = item.FileName;
        upload->GalleryName = item.AlbumName;
        upload->phototype = item.PhotoType;
        AList.push_back(std::move(upload));
    }
}
