/*
 * Builds a fixed sample card layout into a document and writes it to a file. Build resets the
 * document's placeholder list to the program defaults, sizes and clears the page, then inserts a
 * band, two texts, a photo and two code items through Add and Text, each inserting one item and
 * letting a callback set it up. It ends with nothing selected and a fresh undo history. Write
 * builds into a local document, creates the target folder and saves, turning each failure,
 * including a thrown Exception, into the error text.
 */
#include "Obj.SampleLayout.h"

#include "Obj.DocTree.h"
#include "Sys.Errors.h"
#include "ToolClass.nFile.h"

#include <functional>

namespace {

// ID-1 in inches: 85.6 x 53.98 mm.
const QSizeF CardInches(3.3700788, 2.125197);
const quint32 Ink = 0xFF1A1A1A;
const quint32 Accent = 0xFF2B5C8A;

// Inserts the item, gives it bounds and caption and no stroke, then runs AConfigure last, so the
// callback can override any of these, as the photo does with its stroke.
PItem Add(TDocTree& ADoc, TDocItemKind AKind, const QRectF& ABounds, const QString& ACaption,
          const std::function<void(TDocItem&)>& AConfigure)
{
    const PItem node = ADoc.InsertItem(AKind, false);
    TDocItem& item = *ADoc.DocItems(node);
    item.SetBoundsRect(ABounds);
    item.Caption = ACaption;
    item.Stroke.Kind = TBrushKind::None;
    AConfigure(item);
    return node;
}

// A text item filled solid with AColor, in a fixed font and ASize, leading-aligned and
// word-wrapped so a long value breaks inside ABounds.
void Text(TDocTree& ADoc, const QRectF& ABounds, const QString& ACaption, const QString& AText, float ASize,
          quint32 AColor)
{
    // Capturing by reference is enough: Add runs the callback before Text returns.
    Add(ADoc, TDocItemKind::Text, ABounds, ACaption, [&](TDocItem& I) {
        I.SetText(AText);
        I.Fill.Kind = TBrushKind::Solid;
        I.Fill.Color = AColor;
        I.TextSettings.Name = QStringLiteral("DejaVu Sans");
        I.TextSettings.Size = ASize;
        I.TextSettings.HorzAlign = TDocTextAlign::Leading;
        I.TextSettings.WordWrap = true;
    });
}

} // namespace

void TSampleLayout::Build(TDocTree& ADoc)
{
    // Cleared first so a reused document keeps none of its earlier names; split keeps empty parts,
    // so an empty segment between commas is added too.
    ADoc.PlaceHolderList().Clear();
    for (const QString& name : TDocTree::DefaultPlaceHolders.split(QLatin1Char(',')))
        ADoc.PlaceHolderList().Add(name);
    ADoc.SetDefaultPageSize(CardInches);
    ADoc.ClearWithNewPage();
    TDocItem& page = *ADoc.DocItems(ADoc.Page());
    page.Caption = QStringLiteral("Sample ID card");
    page.Fill.Kind = TBrushKind::Solid;
    page.Fill.Color = 0xFFFFFFFF;

    // The band spans the page width; the institution text is inset 40 on each side (width - 80).
    const float width = page.SizeX;
    // Items are inserted in front of the others: the band first, so that its text lies on it.
    Add(ADoc, TDocItemKind::Rectangle, QRectF(0, 0, width, 130), QStringLiteral("Band"), [](TDocItem& I) {
        I.Fill.Kind = TBrushKind::Solid;
        I.Fill.Color = Accent;
    });
    Text(ADoc, QRectF(40, 20, width - 80, 90), QStringLiteral("Institution"),
         QStringLiteral("<B>[Institution]</B>"), 14, 0xFFFFFFFF);
    Add(ADoc, TDocItemKind::Image, QRectF(40, 160, 300, 400), QStringLiteral("Photo"), [](TDocItem& I) {
        I.Filename = QStringLiteral("[IndivPhoto1]");
        I.ImageSettings.PaintMode = TDocImagePaintMode::Outside;
        I.Stroke.Kind = TBrushKind::Solid;
        I.Stroke.Color = Accent;
        I.Stroke.Thickness = 3;
    });
    Text(ADoc, QRectF(380, 160, 590, 130), QStringLiteral("Name"),
         QStringLiteral("<B>[Firstname]</B><BR>[Lastname]"), 14, Ink);
    Text(ADoc, QRectF(380, 300, 400, 60), QStringLiteral("Album"), QStringLiteral("[Album]"), 10, Ink);
    Add(ADoc, TDocItemKind::Code, QRectF(790, 300, 180, 180), QStringLiteral("Access code"), [](TDocItem& I) {
        I.SetText(QStringLiteral("[Access Code]"));
        I.CodeKind = TDocCodeKind::QRCode;
        I.Fill.Kind = TBrushKind::Solid;
        I.Fill.Color = 0xFF000000;
    });
    Add(ADoc, TDocItemKind::Code, QRectF(380, 420, 380, 150), QStringLiteral("Barcode"), [](TDocItem& I) {
        I.SetText(QStringLiteral("[Barcode]"));
        I.CodeKind = TDocCodeKind::Barcode128;
        I.Fill.Kind = TBrushKind::Solid;
        I.Fill.Color = 0xFF000000;
    });
    // Nothing selected and no undo step left, so the finished card is where the history starts.
    ADoc.DeSelectAll(false);
    ADoc.ResetUndo();
}

QString TSampleLayout::DefaultFileName()
{
    return nPath::Combine({nPath::GetSharedDocumentsPath(), QStringLiteral("Tessora"), FileName});
}

bool TSampleLayout::Write(const QString& AFileName, QString* AError)
{
    TDocTree doc;
    Build(doc);
    QString error;
    try {
        // Saving is tried only once the folder exists; either failure names AFileName.
        if (!nFile::ForceDirectoriesOfFile(AFileName))
            error = QStringLiteral("The folder of \"%1\" cannot be created.").arg(AFileName);
        else if (!doc.SaveToFile(AFileName))
            error = QStringLiteral("\"%1\" could not be written.").arg(AFileName);
    } catch (const Exception& AError) {
        error = AError.Message();
    }
    // AError is optional and is set also on success, to an empty text.
    if (AError) *AError = error;
    return error.isEmpty();
}
