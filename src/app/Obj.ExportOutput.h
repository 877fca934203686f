#pragma once
// One output of an export in its three steps: what is captured of it from the merge cursor (on
// the user-interface thread, TMatJob::CaptureOutput), how it is rendered on a visual page and
// encoded (any thread, each with a page of its own), and how it is written (one thread, in
// cursor order). The preview's single save runs the three in a row; the export runs the
// renders on several threads at once. A captured output holds copies only, so no step touches
// the job or the cursor.

#include "Obj.PdfWriter.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TDocTree;
class TDocView;

enum class TExportFormat : uint8_t { Jpeg, Png };

// A template as the user-interface thread loaded and checked it; the renders load these bytes.
struct TExportTemplate
{
    // Absolute, as the cursor names it.
    QString FileName;
    QByteArray Bytes;
    // The template's layers (item comma text) right after loading.
    QString Layers;
};

// What happens to a combination of the cursor.
enum class TExportStep : uint8_t {
    // The album has no participant: no output.
    None,
    // The file exists (or an earlier output of the run takes its name) and is not overwritten.
    Existing,
    Render
};

struct TExportOutput
{
    // Position in the cursor's walk, from 0.
    int Index = 0;
    TExportStep Step = TExportStep::None;
    QString FileName;
    std::shared_ptr<const TExportTemplate> Template;
    // The stored correction of this output; empty for none.
    QString Correction;
    // The placeholder lines of the combination.
    QStringList Placeholders;
    TExportFormat Format = TExportFormat::Jpeg;
    int Quality = 80;
    // The user comment written into the file; empty for none.
    QString Comment;
    bool SkipIfImageMissing = false;
    // The run writes a PDF page of the output.
    bool ToPdf = false;
    // Where the upload puts the file; empty: it is not uploaded.
    QString AlbumName;
    QString PhotoType;
    // Who the output is for, as the end of a run names it ("Lastname, Firstname").
    QString Participant;
};

// A rendered output on its way to the writer.
struct TExportRendered
{
    enum class TOutcome : uint8_t {
        // Nothing to write (no output, or an existing file kept).
        Nothing,
        Image,
        // A photo is missing and skipping is on: an empty file takes the image's place.
        Empty,
        Failed
    };
    TOutcome Outcome = TOutcome::Nothing;
    // The file's bytes (encoded picture with its comment).
    QByteArray FileBytes;
    // The PDF page, when the output goes into the PDF.
    TPdfImage Page;
    // The rendered page, for a preview of the run.
    QImage Picture;
    // A picture of the page (a photo) was missing or could not be read: the image was made
    // without it, or left empty.
    bool MissingPhoto = false;
    // For Failed: what went wrong, naming the output.
    QString Error;
};

class TExportOutputs
{
public:
    TExportOutputs() = delete;

    // The format of a template's "OutputFormat": ".jpg" (also "jpg", ".jpeg" and an empty text)
    // or ".png", letter case ignored. False for any other.
    static bool FormatOf(const QString& AOutputFormat, TExportFormat& AFormat);

    // The picture encoded as AFormat (JPEG at AQuality) with AComment as its user comment (none
    // when empty); a JPEG's comment segment gives ADpi as its resolution (0 or less: unknown).
    // Empty, with the reason, when it cannot be encoded.
    static QByteArray Encode(const QImage& APicture, TExportFormat AFormat, int AQuality,
                             const QString& AComment, double ADpi, QString* AError = nullptr);

    // Renders a captured output on a visual page whose document holds the output's template:
    // the template's layers, then the output's correction, then its placeholder values; the page
    // at its pixel size, encoded with the page's DPI, its PDF page as large as the card. Never
    // raises: a failure comes back as Failed, naming the file.
    static TExportRendered Render(const TExportOutput& AOutput, TDocTree& ADoc, TDocView& AView);

    // Writes a rendered output: the file (an image or an empty file, each replacing the old one
    // whole, its folder created), then its page into APdf when given. False, with the reason
    // naming the file, on failure; a Failed render fails with its own reason.
    static bool Write(const TExportOutput& AOutput, const TExportRendered& ARendered, TPdfWriter* APdf,
                      QString* AError = nullptr);

    // Whether an output's file is there to keep when existing files are not overwritten: a file
    // of more than 0 bytes. The empty file left for a missing photo is made again, so that the
    // card follows once its photo has come.
    static bool OutputExists(const QString& AFileName);
};
