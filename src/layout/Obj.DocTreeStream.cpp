// The layout stream of TDocTree (files and undo snapshots), its clipboard text and the per-job
// item overrides.
//
// Stream layout: a text block (UTF-8, ANSI in version 1 streams; lines ended by CR LF; a zero
// byte after the last line) with the version line, the placeholder line and one item line per
// item in pre-order, the page first; then, when IncludeBitmapsInFile, the image block: a marker
// bitmap and one length-prefixed block per item line holding the item's embedded picture. All
// counts are 32-bit little-endian. Streams come from files and are not trusted.

#include "Obj.DocTree.h"

#include "Obj.DocUtils.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nRttiTools.h"
#include "ToolClass.nStr.h"
#include "ToolClass.nSysTools.h"
#include "ToolObj.nClipboard.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <exception>
#include <vector>

const QString TDocTree::VersionV1 = QStringLiteral("Tessora_v1");
const QString TDocTree::VersionV2 = QStringLiteral("Tessora_v2");

namespace {

const QString VersionName = QStringLiteral("Version");
const QString PlaceholderName = QStringLiteral("Placeholder");
constexpr int MarkerSize = 10;

// The folder that file names are relative to, with a trailing delimiter; empty without a file.
QString FolderOf(const QString& AFileName)
{
    return AFileName.isEmpty() ? QString() : TnPath::ExtractFilePath(AFileName, true);
}

// Placeholder values that name pictures and so travel with the layout file.
bool IsPicturePlaceHolder(const QString& AName)
{
    return AName.startsWith(QLatin1String("GroupPhoto")) || AName.startsWith(QLatin1String("IndivPhoto"));
}

using TPathConvert = QString (*)(const QString& ABasePath, const QString& AFileName);

void ConvertPicturePlaceHolders(TStringList& AList, const QString& AFolder, TPathConvert AConvert)
{
    if (AFolder.isEmpty()) return;
    for (int i = 0; i < AList.Count(); ++i) {
        const QString name = AList.Names(i);
        const QString value = AList.ValueFromIndex(i);
        if (IsPicturePlaceHolder(name) && !value.isEmpty())
            AList.SetStrings(i, name + QLatin1Char('=') + AConvert(AFolder, value));
    }
}

// The count of a block. Counts of 0 or less stand for no bytes; a count beyond the bytes that
// remain is refused before anything is allocated.
qint64 ReadBlockCount(QIODevice& AStream)
{
    qint32 le = 0;
    if (AStream.read(reinterpret_cast<char*>(&le), sizeof le) != qint64(sizeof le))
        throw EReadError(QStringLiteral("Layout stream: a block count is missing at %1").arg(AStream.pos()));
    const qint32 count = qFromLittleEndian(le);
    if (count <= 0) return 0;
    if (count > AStream.bytesAvailable())
        throw EReadError(QStringLiteral("Layout stream: block of %1 bytes with %2 bytes remaining")
                             .arg(count)
                             .arg(AStream.bytesAvailable()));
    return count;
}

QByteArray ReadBlockBytes(QIODevice& AStream, qint64 ACount)
{
    QByteArray bytes = AStream.read(ACount);
    if (bytes.size() != ACount)
        throw EReadError(
            QStringLiteral("Layout stream: %1 bytes expected, %2 read").arg(ACount).arg(bytes.size()));
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void TDocTree::SaveToStringList(TStringList& ASL, const QString& AFileName, bool ASelected)
{
    ASL.Clear();
    PrepareIDs();
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (!ASelected || node->Item->IsSelected()) ASL.Add(node->Item->AsStr());
    const QString folder = FolderOf(AFileName);
    TDocUtils::AbsToRelPaths(ASL, folder, true);

    TnStringList placeholders;
    placeholders.Assign(FPlaceHolderList);
    ConvertPicturePlaceHolders(placeholders, folder, &TnPath::AbsToRelPathWithFilename);
    // Values come from participant data and may hold line breaks, which would split the line.
    QString placeholderText = placeholders.CommaText();
    placeholderText.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    ASL.Insert(0, PlaceholderName + QLatin1Char('=') + placeholderText);
    ASL.Insert(0, VersionName + QLatin1Char('=') + VersionV2);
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
        TStringList sl;
        SaveToStringList(sl, AFileName, false);
        // The block ends at its first zero byte; a NUL inside would cut the document there.
        TnSysTools::WriteUTF8StringToStreamZeroTerminated(*AStream, sl.Text().remove(QChar(0)));
        if (FIncludeBitmapsInFile) {
            // Filled, so that equal documents give equal bytes and equal undo snapshots collapse.
            QImage marker(MarkerSize, MarkerSize, QImage::Format_ARGB32_Premultiplied);
            marker.fill(Qt::transparent);
            TnSysTools::WriteBitmapToStream(AStream, &marker);
            for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node)) {
                QByteArray bytes = node->Item->ImageStream;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                TnSysTools::WriteStreamToStream(buffer, *AStream);
            }
        }
        return true;
    } catch (const std::exception&) {
        ShowPlainMessage(QStringLiteral("Error in TDocTree.SaveToStream"));
        return false;
    }
}

bool TDocTree::SaveToFile(const QString& AFileName)
{
    // Unbuffered, so that a short write (a full disk) shows at the write that failed instead of
    // vanishing in a buffer; the file is only replaced once everything was written.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    if (!SaveToStream(&file, AFileName)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw EFileError(QStringLiteral("Cannot replace file \"%1\". %2").arg(AFileName, file.errorString()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TDocTree::LoadFromStringList(const TStringList& ASL, const QString& AFileName, bool AVersionCheck,
                                  bool AAddMode, bool, const QString& AExpectedVersion)
{
    QList<PItem> itemsRead;
    try {
        const bool result = LoadLines(ASL, AFileName, AVersionCheck, AAddMode, AExpectedVersion, &itemsRead);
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

bool TDocTree::LoadLines(const TStringList& ASL, const QString& AFileName, bool AVersionCheck, bool AAddMode,
                         const QString& AExpectedVersion, QList<PItem>* AItemsRead, bool* ALinesRead,
                         QString* AReason)
{
    AItemsRead->clear();
    if (ALinesRead) *ALinesRead = false;
    if (!AAddMode) Clear();
    if (ASL.Count() == 0) return false;
    const QString expected = AExpectedVersion.isEmpty() ? VersionV2 : AExpectedVersion;

    TStringList lines;
    lines.AddStrings(ASL);
    QString version;
    bool goOn = true;
    if (const int index = lines.IndexOfName(VersionName); index >= 0) {
        version = lines.ValueFromIndex(index);
        lines.Delete(index);
        if (AVersionCheck) goOn = version == expected;
    }
    const int placeholderIndex = lines.IndexOfName(PlaceholderName);
    const QString placeholders = placeholderIndex >= 0 ? lines.ValueFromIndex(placeholderIndex) : QString();
    if (placeholderIndex >= 0) lines.Delete(placeholderIndex);
    const QString folder = FolderOf(AFileName);

    if (goOn) {
        TDocUtils::RelToAbsPaths(lines, folder, true);
        if (AAddMode) {
            // Parsed completely before anything changes, so that a bad line leaves the document as it was.
            std::vector<std::unique_ptr<TDocItem>> items = ParseItemsToAdd(lines);
            if (placeholderIndex >= 0) ReadPlaceHolderLine(placeholders, folder, true);
            InsertItemsToAdd(items);
        } else {
            if (placeholderIndex >= 0) ReadPlaceHolderLine(placeholders, folder, false);
            LoadItemsReplacing(lines, AItemsRead);
        }
        if (ALinesRead) *ALinesRead = true;
    } else {
        if (placeholderIndex >= 0) ReadPlaceHolderLine(placeholders, folder, AAddMode);
        const QString message =
            QStringLiteral("Wrong version \"%1\", expected \"%2\".").arg(version, VersionV2);
        if (AReason)
            *AReason = message;
        else
            ShowPlainMessage(message);
    }
    return version == expected;
}

void TDocTree::ReadPlaceHolderLine(const QString& AValue, const QString& AFolder, bool AAddMode)
{
    TnStringList list;
    list.SetCommaText(AValue);
    ConvertPicturePlaceHolders(list, AFolder, &TnPath::RelToAbsPathWithFilename);
    if (!AAddMode) {
        FPlaceHolderList.Assign(list);
        return;
    }
    // A paste keeps the document's placeholders (their values are the template's) and only
    // brings the names it lacks.
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = PlaceHolderName(list[i]);
        bool known = false;
        for (int j = 0; j < FPlaceHolderList.Count() && !known; ++j)
            known = PlaceHolderName(FPlaceHolderList[j]).compare(name, Qt::CaseInsensitive) == 0;
        if (!known && !name.isEmpty()) FPlaceHolderList.Add(name);
    }
}

void TDocTree::LoadItemsReplacing(const TStringList& ALines, QList<PItem>* AItemsRead)
{
    for (int i = 0; i < ALines.Count(); ++i) {
        auto item = std::make_unique<TDocItem>();
        item->SetAsStr(ALines[i]);
        // Only the first line may be the page; a second page would be a top-level item that
        // nothing shows. Its picture block is still read (and dropped), so later pictures stay
        // with their items.
        if (item->Kind == TDocItemKind::Page && i > 0) {
            AItemsRead->append(nullptr);
            continue;
        }
        // Every item but the page lives under the page: a second top-level item would be put in
        // front of the page by the z-order operations, and the next save would have no page first.
        PItem parent = FindID(item->ParentID);
        if (parent == nullptr) parent = Page();
        const PItem node = FDITree.InsertObjectLastChild(parent, std::move(item));
        AItemsRead->append(node);
        ClientsInsertItem(node);
    }
    ClientsModifyItems(nullptr, {TEnumOption::EnumReverse}, TModifyClientOperation::AfterLoad);
    DeSelectAll(true);
}

std::vector<std::unique_ptr<TDocItem>> TDocTree::ParseItemsToAdd(const TStringList& ALines) const
{
    const TDocItem* page = DocItems(Page());
    const QSizeF pageSize = page != nullptr ? QSizeF(double(page->SizeX), double(page->SizeY)) : QSizeF();
    // The document does not change while the lines are parsed, so every new item gets the same caption.
    const QString caption = MakeUniqueCaption(TnRttiTools::EnumToStr(TDocItemKind::Undefined));
    std::vector<std::unique_ptr<TDocItem>> items;
    for (int i = 0; i < ALines.Count(); ++i) {
        auto item = std::make_unique<TDocItem>();
        item->InitNewItem(caption, pageSize);
        item->SetAsStr(ALines[i]);
        // A document has one page; a pasted page line is no item to add.
        if (item->Kind == TDocItemKind::Page) continue;
        item->SetIsSelected(true);
        item->Hash = TnStr::HashShort32NewGuid();
        items.push_back(std::move(item));
    }
    return items;
}

void TDocTree::InsertItemsToAdd(std::vector<std::unique_ptr<TDocItem>>& AItems)
{
    if (Page() == nullptr) ClearWithNewPage();
    DeSelectAll(true);
    PItem first = nullptr;
    for (auto it = AItems.rbegin(); it != AItems.rend(); ++it) {
        first = FDITree.InsertObjectFirstChild(Page(), std::move(*it));
        ClientsInsertItem(first);
    }
    AItems.clear();
    if (first != nullptr) SetFocusedItem(first);
    ClientsUpdateSelection(nullptr);
}

void TDocTree::ReadImageBlock(QIODevice& AStream, const QList<PItem>& AItemsRead)
{
    if (!FIncludeBitmapsInFile || AStream.bytesAvailable() < 2) return;
    // The marker only says that pictures follow; it is never decoded.
    const qint64 markerSize = ReadBlockCount(AStream);
    if (AStream.skip(markerSize) != markerSize)
        throw EReadError(QStringLiteral("Layout stream: the marker bitmap is truncated"));
    for (const PItem node : AItemsRead) {
        const qint64 count = ReadBlockCount(AStream);
        if (count == 0) continue;
        QByteArray bytes = ReadBlockBytes(AStream, count);
        if (node != nullptr) node->Item->ImageStream = std::move(bytes);
    }
    ClientsUpdateItems(nullptr);
}

void TDocTree::KeepEmbeddedImages()
{
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        const TDocItem* item = node->Item.get();
        if (!item->ImageStreamFilename.isEmpty() && !item->ImageStream.isEmpty())
            FEmbeddedImages.insert(item->ImageStreamFilename, item->ImageStream);
    }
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
        QList<PItem> itemsRead;
        if (!AStream.seek(0)) throw EReadError(QStringLiteral("Layout stream: cannot go to the start"));
        TStringList lines;
        lines.SetText(TnSysTools::ReadStringFromStreamZeroTerminated(AStream));
        read = LoadLines(lines, AFileName, false, false, VersionV1, &itemsRead);
        if (!read) {
            if (!AStream.seek(0)) throw EReadError(QStringLiteral("Layout stream: cannot go to the start"));
            lines.SetText(TnSysTools::ReadUTF8StringFromStreamZeroTerminated(AStream));
            LoadLines(lines, AFileName, true, false, VersionV2, &itemsRead, &read, AReason);
        }
        ReadImageBlock(AStream, itemsRead);
        KeepEmbeddedImages();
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
    ASL.Clear();
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        ASL.Add(node->Item->Hash + QLatin1Char('=') + node->Item->AsStr());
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
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        TDocItem* item = node->Item.get();
        int index = -1;
        for (int i = 0; i < ASL.Count() && index < 0; ++i)
            if (ASL.Names(i).compare(item->Hash, Qt::CaseInsensitive) == 0) index = i;
        if (index < 0) continue;
        const QString line = ASL.ValueFromIndex(index);
        // Read on the side first: a bad line raises before the item changes, and a line that
        // would turn the page into another kind (or an item into a second page) is passed over,
        // so that the document keeps its page.
        TDocItem probe;
        probe.SetAsStr(line);
        if ((probe.Kind == TDocItemKind::Page) != (item->Kind == TDocItemKind::Page)) continue;
        const QString oldImageName = item->ImageStreamFilename;
        item->SetAsStr(line);
        // The embedded bytes belong to the picture's name: a correction that names another
        // picture must not show this one, and restoring the template brings its picture back
        // even where its file does not exist.
        if (item->ImageStreamFilename != oldImageName)
            item->ImageStream = FEmbeddedImages.value(item->ImageStreamFilename);
    }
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
    const int index = nUndo.UndoCount();
    FUndoSizes.resize(index + 1);
    if (index >= 0 && ASnapshot == FUndoCurrent) {
        nUndo.AddSnapshot(ASnapshot);
        return;
    }
    FUndoSizes.append(ASnapshot.size());
    const int undoMax = nUndo.UndoMax();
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
    nUndo.SetUndoMax(keep);
    nUndo.AddSnapshot(ASnapshot);
    nUndo.SetUndoMax(undoMax);
    FUndoCurrent = ASnapshot;
}

void TDocTree::ResetUndo()
{
    nUndo.Clear();
    FUndoSizes.clear();
    FUndoCurrent.clear();
    AddUndoSnapshot();
}

void TDocTree::Undo()
{
    if (FUndoIsActive || !nUndo.CanUndo()) return;
    StepUndo(nUndo.Undo());
}

void TDocTree::Redo()
{
    if (FUndoIsActive || !nUndo.CanRedo()) return;
    StepUndo(nUndo.Redo());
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
