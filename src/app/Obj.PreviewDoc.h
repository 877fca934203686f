#pragma once
// The preview's layout document and what it shows of the merge cursor's current output, apart from
// the window that shows it: the template loaded for the current template entry (loaded again only
// when the entry names another file), the output's stored correction over the template's own
// layers, the participant's placeholder values, the operator's corrections of one output, and
// the single save of the output as shown.
//
// Every output starts from the template's layers and then takes its own correction (the job's
// StartOutputDoc, which the export uses too), so the preview shows what the export writes and no
// correction of one output shows on another.
//
// What the operator changed and did not store is found by comparison, not by counting edits: the
// document's layers, in the form "Save changes" stores them, against that form as the output was
// shown. An edit that was undone or set back by hand is thus no change.

#include <QString>

class TDocTree;
class TDocView;
class TMatJob;

class TPreviewDoc
{
public:
    // What a refresh changed beyond the document.
    struct TUpdate
    {
        // Another template file was loaded (or failed to load); the flags are its loop settings.
        bool TemplateChanged = false;
        bool LoopGroupPhoto = false;
        bool LoopIndivPhoto = false;
        // The placeholder values or the page changed: the window fits the page into its view.
        bool Fit = false;
        // For a template file that could not be loaded, the message to show (once per load).
        QString Problem;
    };

    // Shows the cursor's current output in ADoc:
    // 1. no current template: a new empty page, nothing remembered;
    // 2. a template file other than the loaded one (exact comparison) is loaded quietly (a file
    //    that cannot be loaded gives an empty page and Problem) and its layers are remembered;
    // 3. the loaded template's layers, then the output's stored correction;
    // 4. the cursor's placeholder values into ADoc, and every item refreshed in every observer;
    // 5. nothing selected;
    // and remembers the layers as shown, for Changed.
    TUpdate Update(TMatJob& AJob, TDocTree& ADoc);
    // Whether ADoc's layers differ from those the last Update showed, compared as "Save changes"
    // would store them. Never without a loaded template: there is nothing to store then.
    bool Changed(TDocTree& ADoc) const;

    // The loaded template's layers back into ADoc (nothing when none are remembered).
    void RestoreTemplateLayers(TDocTree& ADoc) const;
    // ADoc's layers as the stored correction of the current output, then the template's layers
    // back. Without a loaded template nothing is stored and the result is false.
    bool SaveCorrection(TMatJob& AJob, TDocTree& ADoc) const;
    // Removes the current output's correction, then the template's layers back; false, changing
    // nothing, without a loaded template.
    bool ResetCorrection(TMatJob& AJob, TDocTree& ADoc) const;

    // Writes the current output as ADoc shows it (unsaved changes included) to the file the export
    // gives it, rendered on AView as the export renders: the page's pixel size, the participant's
    // "Barcode" as its comment (none for image type "group"), an existing file replaced. True when
    // the image was written; false, writing nothing, without a loaded template, and when the
    // participant table is no longer the file on disk (TMatJob::RowsForRun: the rows shown are
    // not the file's; read again, the cursor starts again at the first output). Raises EFileError
    // (naming the file and the reason) when it cannot be rendered or written, EConvertError for a
    // template whose output format is neither JPEG nor PNG.
    bool SaveImage(TMatJob& AJob, TDocTree& ADoc, TDocView& AView, int AQuality) const;

    // The template file shown (empty: none), whether it was loaded, the placeholder values last
    // pushed into the document as comma text, and the template's layers as item comma text.
    const QString& CurrentTemplateFilename() const { return FCurrentTemplateFilename; }
    bool TemplateLoaded() const { return FTemplateLoaded; }
    const QString& CurrentTemplatePlaceholders() const { return FCurrentTemplatePlaceholders; }
    const QString& CurrentTemplateLayers() const { return FCurrentTemplateLayers; }

private:
    QString FCurrentTemplateFilename;
    bool FTemplateLoaded = false;
    QString FCurrentTemplatePlaceholders;
    QString FCurrentTemplateLayers;
    QString FShownLayers;
};
