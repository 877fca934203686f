#include "Obj.PreviewDoc.h"

#include "Obj.DocTree.h"
#include "Obj.ExportOutput.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "Rules.Preview.h"
#include "Rules.Template.h"
#include "Sys.Errors.h"

#include <memory>

TPreviewDoc::TUpdate TPreviewDoc::Update(TMatJob& AJob, TDocTree& ADoc)
{
    TUpdate update;
    TFilteredLists& lists = AJob.Lists();
    const TFilteredItem* templ = lists.TmpList().CurrentItem();
    if (!templ) {
        ADoc.ClearWithNewPage();
        FCurrentTemplateFilename.clear();
        FTemplateLoaded = false;
        FCurrentTemplatePlaceholders.clear();
        FCurrentTemplateLayers.clear();
        FShownLayers.clear();
        update.Fit = true;
        return update;
    }

    const QString file = templ->NameValues.GetValue(TTmpItem::KeyFilename);
    if (file != FCurrentTemplateFilename) {
        // Remembered whether or not it loads: a file that cannot be read is reported once, not
        // again for every participant shown with it.
        FCurrentTemplateFilename = file;
        FTemplateLoaded = TTemplateRules::LoadLayout(ADoc, file);
        FCurrentTemplatePlaceholders.clear();
        FCurrentTemplateLayers = FTemplateLoaded ? ADoc.SaveDocItemsToCommaText() : QString();
        update.TemplateChanged = true;
        update.LoopGroupPhoto = TPreviewRules::LoopFlag(*templ, TTmpItem::KeyLoopGroupPhoto);
        update.LoopIndivPhoto = TPreviewRules::LoopFlag(*templ, TTmpItem::KeyLoopIndivPhoto);
        if (!FTemplateLoaded) update.Problem = TemplateTexts::NotALayout(file);
    }
    // A template that could not be loaded shows an empty page: no correction goes onto it.
    if (FTemplateLoaded) AJob.StartOutputDoc(ADoc, FCurrentTemplateLayers, file);

    const QString placeholders = lists.PlaceholderList().CommaText();
    if (placeholders != FCurrentTemplatePlaceholders) {
        FCurrentTemplatePlaceholders = placeholders;
        update.Fit = true;
    }
    // Also with the same values: the layers just put into the document are not shown otherwise.
    AJob.RepaintDoc(ADoc);
    ADoc.DeSelectAll(true);
    // Taken last: whatever the refresh settles in the items is part of what was shown.
    FShownLayers = FTemplateLoaded ? ADoc.SaveDocItemsToCommaText() : QString();
    return update;
}

bool TPreviewDoc::Changed(TDocTree& ADoc) const
{
    return FTemplateLoaded && ADoc.SaveDocItemsToCommaText() != FShownLayers;
}

void TPreviewDoc::RestoreTemplateLayers(TDocTree& ADoc) const
{
    if (!FCurrentTemplateLayers.isEmpty()) ADoc.UpdateDocItemsFromCommaText(FCurrentTemplateLayers);
}

bool TPreviewDoc::SaveCorrection(TMatJob& AJob, TDocTree& ADoc) const
{
    if (!FTemplateLoaded) return false;
    AJob.SaveEditedDoc(ADoc, FCurrentTemplateFilename);
    RestoreTemplateLayers(ADoc);
    return true;
}

bool TPreviewDoc::ResetCorrection(TMatJob& AJob, TDocTree& ADoc) const
{
    if (!FTemplateLoaded) return false;
    AJob.RemoveEditedDoc(FCurrentTemplateFilename);
    RestoreTemplateLayers(ADoc);
    return true;
}

bool TPreviewDoc::SaveImage(TMatJob& AJob, TDocTree& ADoc, TDocView& AView, int AQuality) const
{
    TFilteredLists& lists = AJob.Lists();
    const int index = lists.TmpList().ItemIndex();
    if (!FTemplateLoaded || index < 0 || index >= AJob.TmpList().Count()) return false;
    if (const TCsvReload rows = AJob.RowsForRun(); !rows.RowsAsOnDisk() || rows.RowsReplaced()) return false;
    const TTmpItem& templ = *AJob.TmpList()[index];
    const TFilteredItem* indiv = lists.IndivList().CurrentItem();
    const QString barcode = indiv ? indiv->NameValues.GetValue(QStringLiteral("Barcode")) : QString();

    // The page as shown is the output: its layers stand for the template's, and the stored
    // correction, which they already hold unless the operator changed them since, is not put
    // over them again.
    auto shown = std::make_shared<TExportTemplate>();
    shown->FileName = AJob.TmpList().GetFilenameWithAbsPath(index);
    shown->Layers = ADoc.SaveDocItemsToCommaText();
    TExportOutput output = AJob.CaptureOutput(shown, templ.OutputImageType, AQuality, barcode, false, false);
    output.Correction.clear();
    const TExportRendered rendered = TExportOutputs::Render(output, ADoc, AView);
    QString error;
    if (!TExportOutputs::Write(output, rendered, nullptr, &error)) throw EFileError(error);
    return rendered.Outcome == TExportRendered::TOutcome::Image;
}
