// TDocTree's members that go through the layout stream (Obj.DocTreeStream.h): files, undo
// snapshots, the clipboard form and the per-job item overrides. They add what the user sees of a
// failure and the guarantee that a document keeps its page.

#include "Obj.DocTree.h"

#include "Obj.DocTreeStream.h"
#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "ToolObj.nClipboard.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <exception>

const QString TDocTree::VersionV1 = QStringLiteral("Tessora_v1");
const QString TDocTree::VersionV2 = QStringLiteral("Tessora_v2");

// ---------------------------------------------------------------------------------------------
// Writing

void TDocTree::SaveToStringList(TStringList& ASL, const QString& AFileName, bool ASelected)
{
    TDocTreeWriter(*this).WriteLines(ASL, AFileName, ASelected);
}

QString TDocTree::SaveToString(const QString& AFileName, bool ASelected, bool AAsCommaText)
{
    TStringList sl;
    sl.SetStrictDelimiter(true);
    SaveToStringList(sl, AFileName, ASelected);
    return AAsCommaText ? sl.CommaText() : sl.Text();
}

bool TDocTree::SaveToStream(QIODevice* AStream, const QString& AFileName)
{
    if (AStream == nullptr) return false;
    try {
        TDocTreeWriter(*this).WriteStream(*AStream, AFileName);
        return true;
    } catch (const std::exception&) {
        ShowPlainMessage(QStringLiteral("Error in TDocTree.SaveToStream"),
                         ExceptionMessage(std::current_exception()));
        return false;
    }
}

bool TDocTree::SaveToFile(const QString& AFileName)
{
    // Unbuffered, so that a short write (a full disk) shows at the write that failed instead of
    // vanishing in a buffer; the file is only replaced once everything was written.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFileError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, WriteFailureReason(file)));
    if (!SaveToStream(&file, AFileName)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw EFileError(
            QStringLiteral("Cannot replace file \"%1\". %2").arg(AFileName, WriteFailureReason(file)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TDocTree::LoadFromStringList(const TStringList& ASL, const QString& AFileName, bool AVersionCheck,
                                  bool AAddMode, bool, const QString& AExpectedVersion)
{
    QList<PItem> itemsRead;
    try {
        const bool result = TDocTreeReader(*this).ReadLines(ASL, AFileName, AVersionCheck, AAddMode,
                                                            AExpectedVersion, &itemsRead);
        if (!AAddMode) EnsurePage();
        return result;
    } catch (...) {
        if (!AAddMode) EnsurePage();
        throw;
    }
}

void TDocTree::LoadFromString(const QString& AString, const QString& AFileName, bool AVersionCheck,
                              bool AAddMode, bool AIncludeBitmaps, bool AAsCommaText)
{
    TStringList sl;
    sl.SetStrictDelimiter(true);
    if (AAsCommaText)
        sl.SetCommaText(AString);
    else
        sl.SetText(AString);
    LoadFromStringList(sl, AFileName, AVersionCheck, AAddMode, AIncludeBitmaps, QString());
}

void TDocTree::EnsurePage()
{
    // Editing places and sizes new items against the page, so a load never leaves a document without one.
    if (Page() == nullptr) ClearWithNewPage();
}

bool TDocTree::LoadFromStream(QIODevice& AStream, const QString& AFileName, QString* AReason)
{
    const QString errorMessage = QStringLiteral("Error in TDocTree.LoadFromStream");
    if (AReason) AReason->clear();
    DeSelectAll(true);
    bool read = false;
    try {
        read = TDocTreeReader(*this).ReadStream(AStream, AFileName, AReason);
    } catch (const std::exception& e) {
        if (AReason)
            *AReason = errorMessage + QStringLiteral(": ") + QString::fromUtf8(e.what());
        else
            ShowPlainMessage(errorMessage);
        ClearWithNewPage();
        return false;
    }
    if (!read) {
        // Nothing was read (an empty text block, or a version this program does not know): the
        // document starts afresh rather than keep whatever the first pass left.
        if (AReason && AReason->isEmpty()) *AReason = QStringLiteral("The file holds no layout.");
        ClearWithNewPage();
    }
    EnsurePage();
    return read;
}

bool TDocTree::LoadFromFile(const QString& AFileName, QString* AReason)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    // Another layout: the pictures of the previous one are no longer of use.
    FEmbeddedImages.clear();
    return LoadFromStream(file, AFileName, AReason);
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void TDocTree::ClipboardCopySelected()
{
    if (gClipboard == nullptr) return;
    gClipboard->SetAsTypedString(VersionV2, SaveToString(QString(), true, false));
}

void TDocTree::ClipboardCutSelected()
{
    ClipboardCopySelected();
    DeleteSelected();
}

void TDocTree::ClipboardPaste()
{
    if (gClipboard == nullptr) return;
    QString text = gClipboard->AsTypedString(VersionV2);
    if (text.isEmpty()) text = gClipboard->AsTypedString(VersionV1);
    if (!text.isEmpty()) LoadFromString(text, QString(), false, true, FIncludeBitmapsInFile, false);
}

// ---------------------------------------------------------------------------------------------
// Per-job item overrides

void TDocTree::SaveDocItemsToStringList(TStringList& ASL)
{
    TDocTreeWriter(*this).WriteOverrides(ASL);
}

QString TDocTree::SaveDocItemsToCommaText()
{
    TStringList sl;
    sl.SetStrictDelimiter(true);
    SaveDocItemsToStringList(sl);
    return sl.CommaText();
}

void TDocTree::UpdateDocItemsFromStringList(const TStringList& ASL)
{
    TDocTreeReader(*this).ReadOverrides(ASL);
}

void TDocTree::UpdateDocItemsFromCommaText(const QString& ACommaText)
{
    TStringList sl;
    sl.SetStrictDelimiter(true);
    sl.SetCommaText(ACommaText);
    UpdateDocItemsFromStringList(sl);
}

// ---------------------------------------------------------------------------------------------
// Undo

void TDocTree::AddUndoSnapshot()
{
    try {
        QByteArray snapshot;
        {
            QBuffer buffer(&snapshot);
            buffer.open(QIODevice::WriteOnly);
            SaveToStream(&buffer, QString());
        }
        AddUndoSnapshot(snapshot);
    } catch (const std::exception&) {
        ShowPlainMessage(QStringLiteral("Error in TDocTree.AddUndoSnapshot"));
    }
}

void TDocTree::AddUndoSnapshot(const QByteArray& ASnapshot)
{
    // FUndoSizes mirrors the history (its redo steps go as the history drops them), so that the
    // oldest snapshots can be dropped by size as well as by number.
    const int index = FUndo.UndoCount();
    FUndoSizes.resize(index + 1);
    if (index >= 0 && ASnapshot == FUndoCurrent) {
        FUndo.AddSnapshot(ASnapshot);
        return;
    }
    FUndoSizes.append(ASnapshot.size());
    const int undoMax = FUndo.UndoMax();
    int keep = int(std::min<qsizetype>(FUndoSizes.size(), undoMax));
    qint64 total = 0;
    for (int i = int(FUndoSizes.size()) - keep; i < FUndoSizes.size(); ++i)
        total += FUndoSizes.at(i);
    // The two newest stay whatever their size: the designer's "modified" flag is CanUndo.
    while (keep > 2 && total > FUndoMaxBytes) {
        total -= FUndoSizes.at(FUndoSizes.size() - keep);
        --keep;
    }
    FUndoSizes = FUndoSizes.mid(FUndoSizes.size() - keep);
    FUndo.SetUndoMax(keep);
    FUndo.AddSnapshot(ASnapshot);
    FUndo.SetUndoMax(undoMax);
    FUndoCurrent = ASnapshot;
}

void TDocTree::ResetUndo()
{
    FUndo.Clear();
    FUndoSizes.clear();
    FUndoCurrent.clear();
    AddUndoSnapshot();
}

void TDocTree::Undo()
{
    if (FUndoIsActive || !FUndo.CanUndo()) return;
    StepUndo(FUndo.Undo());
}

void TDocTree::Redo()
{
    if (FUndoIsActive || !FUndo.CanRedo()) return;
    StepUndo(FUndo.Redo());
}

void TDocTree::StepUndo(const std::optional<QByteArray>& ASnapshot)
{
    if (!ASnapshot) return;
    struct TGuard
    {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{FUndoIsActive};
    FUndoIsActive = true;
    FUndoCurrent = *ASnapshot;
    QByteArray bytes = *ASnapshot;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer, QString());
    ClientsUpdateSelection(nullptr);
}
