/*
 * Turns one captured output into file bytes and, when asked, a PDF page, then writes them. Render
 * applies the template's layers and the correction, repaints with the placeholder values, takes
 * the view's picture and encodes it. Write then acts on the outcome: it creates the folder,
 * replaces the file whole and adds the page to the PDF. Render reports every failure as a Failed
 * outcome carrying its message, and Write returns that message, so the writer never sees an
 * exception from a render.
 */
#include "Obj.ExportOutput.h"

#include "MetaXMP.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"
#include "Obj.MatJob.h"
#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "ToolClass.nFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <exception>

namespace {

// The one wording for every failure of an output, so each message names the file it concerns.
QString CannotCreate(const QString& AFileName, const QString& AReason)
{
    return QStringLiteral("Cannot create \"%1\": %2").arg(AFileName, AReason);
}

// Stores the text only when a target is given and always returns false, so a caller can end with a
// single return statement.
bool Fail(QString* AError, const QString& AText)
{
    if (AError) *AError = AText;
    return false;
}

// The PDF page of a rendered output: a JPEG file's own bytes, else the picture's pixels.
TPdfImage PageOf(const TExportOutput& AOutput, const TExportRendered& ARendered, QString* AError)
{
    // Render builds the page only for PDF runs; Write calls this again and reuses that page when
    // it is there.
    if (!ARendered.Page.IsNull()) return ARendered.Page;
    if (AOutput.Format == TExportFormat::Jpeg) return TPdfImage::FromJpeg(ARendered.FileBytes, AError);
    return TPdfImage::FromPixels(ARendered.Picture);
}

} // namespace

bool TExportOutputs::FormatOf(const QString& AOutputFormat, TExportFormat& AFormat)
{
    // Lowering first lets ".JPG" and ".Jpeg" match. Only one leading dot is removed, so "..png" is
    // refused. Example: ".PNG" becomes "png" and gives Png.
    QString format = AOutputFormat.toLower();
    if (format.startsWith(QLatin1Char('.'))) format.remove(0, 1);
    if (format.isEmpty() || format == QLatin1String("jpg") || format == QLatin1String("jpeg")) {
        AFormat = TExportFormat::Jpeg;
        return true;
    }
    if (format == QLatin1String("png")) {
        AFormat = TExportFormat::Png;
        return true;
    }
    return false;
}

QByteArray TExportOutputs::Encode(const QImage& APicture, TExportFormat AFormat, int AQuality,
                                  const QString& AComment, double ADpi, QString* AError)
{
    // The inner block ends the writer and the buffer before the encoded bytes are read back or
    // returned.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, AFormat == TExportFormat::Png ? "png" : "jpg");
        // Only JPEG takes the quality; PNG is compressed without loss in any case.
        if (AFormat == TExportFormat::Jpeg) writer.setQuality(AQuality);
        // A null picture is refused before anything is written.
        if (APicture.isNull() || !writer.write(APicture)) {
            Fail(AError, QStringLiteral("The picture cannot be encoded: %1").arg(writer.errorString()));
            return QByteArray();
        }
    }
    // Without a comment the plain encoding is the result. With one, the bytes are parsed back into
    // TMetaPic, given the comment and the DPI, and saved again as new bytes.
    if (AComment.isEmpty()) return encoded;
    try {
        TMetaPic meta;
        QBuffer source(&encoded);
        source.open(QIODevice::ReadOnly);
        if (!meta.LoadFromStream(source)) {
            Fail(AError, QStringLiteral("The encoded picture cannot be read back for its comment."));
            return QByteArray();
        }
        meta.AddUserComment(AComment, ADpi);
        QByteArray commented;
        QBuffer target(&commented);
        target.open(QIODevice::WriteOnly);
        meta.SaveToStream(target);
        return commented;
    } catch (const Exception& e) {
        Fail(AError, e.Message());
    }
    return QByteArray();
}

TExportRendered TExportOutputs::Render(const TExportOutput& AOutput, TDocTree& ADoc, TDocView& AView)
{
    TExportRendered rendered;
    // Steps None and Existing leave the Nothing outcome, which Write accepts without touching the
    // disk.
    if (AOutput.Step != TExportStep::Render) return rendered;
    // Starting from a fresh result drops any picture or bytes made before the failing step.
    const auto fail = [&](const QString& AReason) {
        rendered = TExportRendered();
        rendered.Outcome = TExportRendered::TOutcome::Failed;
        rendered.Error = CannotCreate(AOutput.FileName, AReason);
        return rendered;
    };
    try {
        TMatJob::ApplyOutputLayers(ADoc, AOutput.Template ? AOutput.Template->Layers : QString(),
                                   AOutput.Correction);
        // Reset before the repaint so that the count read after it belongs to this output alone.
        AView.MissingImageCount = 0;
        TMatJob::RepaintDoc(ADoc, AOutput.Placeholders);
        rendered.MissingPhoto = AView.MissingImageCount > 0;
        // The Empty outcome makes Write leave a zero-byte file and add no PDF page.
        if (AOutput.SkipIfImageMissing && rendered.MissingPhoto) {
            rendered.Outcome = TExportRendered::TOutcome::Empty;
            return rendered;
        }
        // A correction may carry the page too: its resolution is the one rendered.
        const TDocItem* page = ADoc.Page() ? ADoc.DocItems(ADoc.Page()) : nullptr;
        // 0 when the document has no page, which Encode takes as an unknown resolution.
        const double dpi = page ? double(page->DPI) : 0;
        if (!AView.MakeScreenShot(rendered.Picture))
            return fail(
                QStringLiteral("the page cannot be rendered (no page, or a page larger than %1 pixels)")
                    .arg(TDocView::MaxScreenShotPixels));
        QString error;
        rendered.FileBytes =
            Encode(rendered.Picture, AOutput.Format, AOutput.Quality, AOutput.Comment, dpi, &error);
        // Encode returns empty bytes exactly when it fails, with its reason in error.
        if (rendered.FileBytes.isEmpty()) return fail(error);
        if (AOutput.ToPdf) {
            rendered.Page = PageOf(AOutput, rendered, &error);
            if (rendered.Page.IsNull()) return fail(error);
            rendered.Page.Dpi = dpi;
        }
        rendered.Outcome = TExportRendered::TOutcome::Image;
    } catch (...) {
        return fail(ExceptionMessage(std::current_exception()));
    }
    return rendered;
}

bool TExportOutputs::Write(const TExportOutput& AOutput, const TExportRendered& ARendered, TPdfWriter* APdf,
                           QString* AError)
{
    using TOutcome = TExportRendered::TOutcome;
    // Nothing counts as done: no file is written and no page is added.
    switch (ARendered.Outcome) {
    case TOutcome::Nothing:
        return true;
    case TOutcome::Failed:
        return Fail(AError, ARendered.Error);
    case TOutcome::Image:
    case TOutcome::Empty:
        break;
    }
    const QString& file = AOutput.FileName;
    if (!nFile::ForceDirectoriesOfFile(file))
        return Fail(AError, CannotCreate(file, QStringLiteral("its folder cannot be created")));
    QString reason;
    const bool image = ARendered.Outcome == TOutcome::Image;
    // Empty writes no bytes, so a zero-byte file replaces any earlier image of that name.
    if (!WriteFileAtomic(file, image ? ARendered.FileBytes : QByteArray(), &reason))
        return Fail(AError, CannotCreate(file, reason));
    // Empty outcomes and runs without a PDF end here.
    if (!image || !APdf) return true;
    const TPdfImage page = PageOf(AOutput, ARendered, &reason);
    if (page.IsNull()) return Fail(AError, CannotCreate(file, reason));
    return APdf->AddPage(page, AError);
}

bool TExportOutputs::OutputExists(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    // A zero-byte file counts as absent.
    return info.exists() && info.size() > 0;
}
