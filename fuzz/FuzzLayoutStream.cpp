// Fuzz target for the layout stream reader and the item-line reader. The first input byte picks
// what the rest is fed to:
//   0: a layout stream (file or undo snapshot), then the document is edited, saved, read again
//      and undone, as the designer would;
//   1: one item line; a line that reads without error must be written as a line that reads back
//      without error and gives the same line again;
//   2: a clipboard text pasted twice into a document, then used as item overrides.
// A reader may refuse input only with the project's own exceptions; anything else (a crash, a
// sanitizer report, a hang, a document without a page) is a finding.

#include "FuzzSupport.h"
#include "Obj.DocTree.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdio>

namespace {

using Fuzz::Check;

QByteArray SaveStream(TDocTree& ADoc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ADoc.SaveToStream(&buffer, QString());
    return bytes;
}

void LoadStream(TDocTree& ADoc, QByteArray ABytes)
{
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    ADoc.LoadFromStream(buffer, QString());
}

void FuzzStream(const QByteArray& AData)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    LoadStream(doc, AData);
    Check(doc.Page() != nullptr, "no page after a load");

    doc.SelectAll(true);
    doc.AlignSelected(TEnumAlignMode::HCenter);
    doc.AdjustToNewBounds(QRectF(0, 0, 100, 100), QRectF(10, 10, 50, 200), {TEnumOption::SkipPage}, true);
    doc.ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly},
                    TModifyClientOperation::BringToFront);
    doc.AddUndoSnapshot();
    (void)doc.ReplacePlaceHolders(QStringLiteral("[Album] [IndivPhoto1] []"));
    (void)doc.DumpToString();

    const QByteArray saved = SaveStream(doc);
    TDocTree copy;
    LoadStream(copy, saved);
    Check(copy.Page() != nullptr, "no page after reading a saved document");
    Check(copy.DITree().Count() == doc.DITree().Count(), "a saved document reads back with other items");

    doc.DeleteSelected();
    doc.Undo();
    Check(doc.Page() != nullptr, "no page after undo");
    doc.Redo();
}

void FuzzItemLine(const QByteArray& AData)
{
    const QString line = QString::fromUtf8(AData);
    TDocItem item;
    try {
        item.SetAsStr(line);
    } catch (const Exception&) {
        return;
    }
    const QString written = item.AsStr();
    TDocItem again;
    try {
        again.SetAsStr(written);
    } catch (const Exception& AError) {
        std::fprintf(stderr, "line: %s\nerror: %s\n", written.toUtf8().constData(), AError.what());
        Check(false, "an item line written by AsStr does not read back");
    }
    Check(again.AsStr() == written, "an item line changes when read and written again");
}

void FuzzPaste(const QByteArray& AData)
{
    const QString text = QString::fromUtf8(AData);
    TDocTree doc;
    doc.ClearWithNewPage();
    const int before = doc.DITree().Count();
    try {
        doc.LoadFromString(text, QString(), false, true, true, false);
        doc.LoadFromString(text, QString(), false, true, true, false);
    } catch (const Exception&) {
        // A paste that fails inserts nothing.
        Check(doc.DITree().Count() == before, "a failed paste inserted items");
    }
    Check(doc.Page() != nullptr, "no page after a paste");
    try {
        doc.UpdateDocItemsFromCommaText(text);
    } catch (const Exception&) {
    }
    (void)doc.SaveDocItemsToCommaText();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetPlainMessageHandler([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    uint8_t selector = 0;
    QByteArray data;
    if (!Fuzz::Split(AData, ASize, &selector, &data)) return 0;
    switch (selector % 3) {
    case 0:
        FuzzStream(data);
        break;
    case 1:
        FuzzItemLine(data);
        break;
    default:
        FuzzPaste(data);
        break;
    }
    return 0;
}
