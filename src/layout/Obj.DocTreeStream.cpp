#include "Obj.DocTreeStream.h"

#include "Obj.DocTree.h"
#include "Obj.DocUtils.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nRttiTools.h"
#include "ToolClass.nStr.h"
#include "ToolClass.nSysTools.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace {

const QString VersionName = QStringLiteral("Version");
const QString PlaceholderName = QStringLiteral("Placeholder");
constexpr int MarkerSize = 10;

// The folder that file names are relative to, with a trailing delimiter; empty without a file.
QString FolderOf(const QString& AFileName)
{
    return AFileName.isEmpty() ? QString() : nPath::ExtractFilePath(AFileName, true);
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

void SeekToStart(QIODevice& AStream)
{
    if (!AStream.seek(0)) throw EReadError(QStringLiteral("Layout stream: cannot go to the start"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void TDocTreeWriter::WriteLines(TStringList& ASL, const QString& AFileName, bool ASelected)
{
    ASL.Clear();
    FDoc.PrepareIDs();
    for (PItem node = FDoc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (!ASelected || node->Item->IsSelected()) ASL.Add(node->Item->AsStr());
    const QString folder = FolderOf(AFileName);
    TDocUtils::AbsToRelPaths(ASL, folder, true);

    TnStringList placeholders;
    placeholders.Assign(FDoc.PlaceHolderList());
    ConvertPicturePlaceHolders(placeholders, folder, &nPath::AbsToRelPathWithFilename);
    // Values come from participant data and may hold line breaks, which would split the line.
    QString placeholderText = placeholders.CommaText();
    placeholderText.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    ASL.Insert(0, PlaceholderName + QLatin1Char('=') + placeholderText);
    ASL.Insert(0, VersionName + QLatin1Char('=') + TDocTree::VersionV2);
}

void TDocTreeWriter::WriteStream(QIODevice& AStream, const QString& AFileName)
{
    TStringList sl;
    WriteLines(sl, AFileName, false);
    // The block ends at its first zero byte; a NUL inside would cut the document there.
    nSysTools::WriteUTF8StringToStreamZeroTerminated(AStream, sl.Text().remove(QChar(0)));
    if (!FDoc.IncludeBitmapsInFile()) return;
    // Filled, so that equal documents give equal bytes and equal undo snapshots collapse.
    QImage marker(MarkerSize, MarkerSize, QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::transparent);
    nSysTools::WriteBitmapToStream(&AStream, &marker);
    for (PItem node = FDoc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        QByteArray bytes = node->Item->ImageStream;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        nSysTools::WriteStreamToStream(buffer, AStream);
    }
}

void TDocTreeWriter::WriteOverrides(TStringList& ASL)
{
    ASL.Clear();
    for (PItem node = FDoc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node))
        ASL.Add(node->Item->Hash + QLatin1Char('=') + node->Item->AsStr());
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TDocTreeReader::ReadLines(const TStringList& ASL, const QString& AFileName, bool AVersionCheck,
                               bool AAddMode, const QString& AExpectedVersion, QList<PItem>* AItemsRead,
                               bool* ALinesRead, QString* AReason)
{
    AItemsRead->clear();
    if (ALinesRead) *ALinesRead = false;
    if (!AAddMode) FDoc.Clear();
    if (ASL.Count() == 0) return false;
    const QString expected = AExpectedVersion.isEmpty() ? TDocTree::VersionV2 : AExpectedVersion;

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
            QStringLiteral("Wrong version \"%1\", expected \"%2\".").arg(version, TDocTree::VersionV2);
        if (AReason)
            *AReason = message;
        else
            ShowPlainMessage(message);
    }
    return version == expected;
}

void TDocTreeReader::ReadPlaceHolderLine(const QString& AValue, const QString& AFolder, bool AAddMode)
{
    TnStringList list;
    list.SetCommaText(AValue);
    ConvertPicturePlaceHolders(list, AFolder, &nPath::RelToAbsPathWithFilename);
    TnStringList& own = FDoc.PlaceHolderList();
    if (!AAddMode) {
        own.Assign(list);
        return;
    }
    // A paste keeps the document's placeholders (their values are the template's) and only
    // brings the names it lacks.
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = TDocTree::PlaceHolderName(list[i]);
        bool known = false;
        for (int j = 0; j < own.Count() && !known; ++j)
            known = TDocTree::PlaceHolderName(own[j]).compare(name, Qt::CaseInsensitive) == 0;
        if (!known && !name.isEmpty()) own.Add(name);
    }
}

void TDocTreeReader::LoadItemsReplacing(const TStringList& ALines, QList<PItem>* AItemsRead)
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
        PItem parent = FDoc.FindID(item->ParentID);
        if (parent == nullptr) parent = FDoc.Page();
        const PItem node = FDoc.DITree().InsertObjectLastChild(parent, std::move(item));
        AItemsRead->append(node);
        FDoc.ClientsInsertItem(node);
    }
    FDoc.ClientsModifyItems(nullptr, {TEnumOption::EnumReverse}, TModifyClientOperation::AfterLoad);
    FDoc.DeSelectAll(true);
}

std::vector<std::unique_ptr<TDocItem>> TDocTreeReader::ParseItemsToAdd(const TStringList& ALines) const
{
    const TDocItem* page = FDoc.DocItems(FDoc.Page());
    const QSizeF pageSize = page != nullptr ? QSizeF(double(page->SizeX), double(page->SizeY)) : QSizeF();
    // The document does not change while the lines are parsed, so every new item gets the same caption.
    const QString caption = FDoc.MakeUniqueCaption(nRttiTools::EnumToStr(TDocItemKind::Undefined));
    std::vector<std::unique_ptr<TDocItem>> items;
    for (int i = 0; i < ALines.Count(); ++i) {
        auto item = std::make_unique<TDocItem>();
        item->InitNewItem(caption, pageSize);
        item->SetAsStr(ALines[i]);
        // A document has one page; a pasted page line is no item to add.
        if (item->Kind == TDocItemKind::Page) continue;
        item->SetIsSelected(true);
        item->Hash = nStr::HashShort32NewGuid();
        items.push_back(std::move(item));
    }
    return items;
}

void TDocTreeReader::InsertItemsToAdd(std::vector<std::unique_ptr<TDocItem>>& AItems)
{
    if (FDoc.Page() == nullptr) FDoc.ClearWithNewPage();
    FDoc.DeSelectAll(true);
    PItem first = nullptr;
    for (auto it = AItems.rbegin(); it != AItems.rend(); ++it) {
        first = FDoc.DITree().InsertObjectFirstChild(FDoc.Page(), std::move(*it));
        FDoc.ClientsInsertItem(first);
    }
    AItems.clear();
    if (first != nullptr) FDoc.SetFocusedItem(first);
    FDoc.ClientsUpdateSelection(nullptr);
}

void TDocTreeReader::ReadImageBlock(QIODevice& AStream, const QList<PItem>& AItemsRead)
{
    if (!FDoc.IncludeBitmapsInFile() || AStream.bytesAvailable() < 2) return;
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
    FDoc.ClientsUpdateItems(nullptr);
}

void TDocTreeReader::KeepEmbeddedImages()
{
    for (PItem node = FDoc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        const TDocItem* item = node->Item.get();
        if (!item->ImageStreamFilename.isEmpty() && !item->ImageStream.isEmpty())
            FDoc.FEmbeddedImages.insert(item->ImageStreamFilename, item->ImageStream);
    }
}

bool TDocTreeReader::ReadStream(QIODevice& AStream, const QString& AFileName, QString* AReason)
{
    QList<PItem> itemsRead;
    SeekToStart(AStream);
    TStringList lines;
    lines.SetText(nSysTools::ReadStringFromStreamZeroTerminated(AStream));
    bool read = ReadLines(lines, AFileName, false, false, TDocTree::VersionV1, &itemsRead);
    if (!read) {
        SeekToStart(AStream);
        lines.SetText(nSysTools::ReadUTF8StringFromStreamZeroTerminated(AStream));
        ReadLines(lines, AFileName, true, false, TDocTree::VersionV2, &itemsRead, &read, AReason);
    }
    ReadImageBlock(AStream, itemsRead);
    KeepEmbeddedImages();
    return read;
}

void TDocTreeReader::ReadOverrides(const TStringList& ASL)
{
    for (PItem node = FDoc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        TDocItem* item = node->Item.get();
        int index = -1;
        for (int i = 0; i < ASL.Count() && index < 0; ++i)
            if (ASL.Names(i).compare(item->Hash, Qt::CaseInsensitive) == 0) index = i;
        if (index < 0) continue;
        const QString line = ASL.ValueFromIndex(index);
        // Read on the side first: a bad line raises before the item changes, and a line of
        // another kind is passed over. The views made the item's control, or its row, for its
        // kind, and the document keeps its page: the item stays the template's.
        TDocItem probe;
        probe.SetAsStr(line);
        if (probe.Kind != item->Kind) continue;
        const QString oldImageName = item->ImageStreamFilename;
        item->SetAsStr(line);
        // The embedded bytes belong to the picture's name: a correction that names another
        // picture must not show this one, and restoring the template brings its picture back
        // even where its file does not exist.
        if (item->ImageStreamFilename != oldImageName)
            item->ImageStream = FDoc.FEmbeddedImages.value(item->ImageStreamFilename);
    }
}
