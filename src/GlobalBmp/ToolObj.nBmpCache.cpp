/*
 * Keeps pictures as a list of owned items whose end is the most recently used. Every add goes
 * through Append, which trims the oldest items from the front down to MaxCount. Every look-up goes
 * through Touch, which moves the hit to the end. AddPicture is the single path from files: it
 * returns a cached item of that name, filters by extension and folder, and loads the thumbnail
 * file when its last-write time equals the picture's, else the picture itself. It may then write
 * the thumbnail back. Pointers handed out stay valid until their item is trimmed, deleted,
 * replaced or cleared.
 */
#include "ToolObj.nBmpCache.h"

#include "Sys.Errors.h"
#include "ToolClass.nBmpExif.h"
#include "ToolClass.nBmpFmx.h"
#include "ToolClass.nFile.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

namespace {

// Case-insensitive comparison used for extensions, folder names, file names and TagStr look-ups.
bool SameText(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// For example "a.jpg", 640, 480 gives "a.jpg_640_480"; adding and looking up both build names
// here, so they match.
QString SizedName(const QString& AFilename, int AWidth, int AHeight)
{
    return AFilename + QLatin1Char('_') + QString::number(AWidth) + QLatin1Char('_') +
           QString::number(AHeight);
}

} // namespace

TBmpItem* TBmpContainer::Append(std::unique_ptr<TBmpItem> AItem)
{
    // The pointer is taken before the move empties AItem. Trim erases only from the front, so the
    // new last item survives whenever a limit is set.
    TBmpItem* item = AItem.get();
    FItems.push_back(std::move(AItem));
    Trim();
    return item;
}

void TBmpContainer::Trim()
{
    // For example MaxCount 320 and 323 items: the first 3, least recently used, are erased. A
    // limit of 0 or less keeps everything.
    if (FMaxCount > 0 && Count() > FMaxCount)
        FItems.erase(FItems.begin(), FItems.begin() + (Count() - FMaxCount));
}

bool TBmpContainer::IsFull() const
{
    // True already at Count == MaxCount, so AddFromFolder stops before an add would push an older
    // item out.
    return FMaxCount > 0 && Count() >= FMaxCount;
}

void TBmpContainer::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
}

TBmpItem* TBmpContainer::Add()
{
    return Append(std::make_unique<TBmpItem>(this));
}

TBmpItem* TBmpContainer::Insert(int AIndex)
{
    Q_UNUSED(AIndex);
    return Add();
}

TBmpItem* TBmpContainer::AddEmptyBitmap(int AWidth, int AHeight)
{
    auto item = std::make_unique<TBmpItem>(this);
    // When either side is 0 or less, both default sizes are used: 0 x 100 gives 480 x 480 with the
    // defaults.
    const bool useDefault = AWidth <= 0 || AHeight <= 0;
    QImage bitmap(useDefault ? FDefaultThumbnailWidth : AWidth,
                  useDefault ? FDefaultThumbnailHeight : AHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the fill is needed for a transparent result.
    bitmap.fill(Qt::transparent);
    item->SetBitmap(bitmap);
    return Append(std::move(item));
}

TBmpItem* TBmpContainer::AddFromBitmap(const QImage& ABitmap, const QString& AFilename,
                                       bool AAddSizeToFilename, int AResizeWidth, int AResizeHeight)
{
    auto item = std::make_unique<TBmpItem>(this);
    // The size put into the name is the source's, not the resized one.
    nBmpFmx::BitmapCopy(item->Bitmap(), ABitmap, AResizeWidth, AResizeHeight, false);
    item->SetFilename(AAddSizeToFilename ? SizedName(AFilename, ABitmap.width(), ABitmap.height())
                                         : AFilename);
    return Append(std::move(item));
}

TBmpItem* TBmpContainer::AddFromFile(const QString& AFilename)
{
    // Fit size 0 x 0, no embedded thumbnail and no saving: the full picture is loaded.
    return AddPicture(AFilename, 0, 0, false, FUseExifRotation, false);
}

TBmpItem* TBmpContainer::AddThumbnailFromFile(const QString& AFilename)
{
    return AddPicture(AFilename, FDefaultThumbnailWidth, FDefaultThumbnailHeight, FUseEmbeddedThumbnail,
                      FUseExifRotation, FAutoSaveThumbnails);
}

TBmpItem* TBmpContainer::AddThumbnailFromFile(const QString& AFilename, int AFitWidth, int AFitHeight,
                                              bool AUseEmbedded, bool AUseExifRotation)
{
    return AddPicture(AFilename, AFitWidth, AFitHeight, AUseEmbedded, AUseExifRotation, FAutoSaveThumbnails);
}

QString TBmpContainer::ThumbnailPath(const QString& AFilename) const
{
    const QFileInfo info(AFilename);
    // For example "/p/a.jpg" gives "/p/_thumbs/a.jpg".
    return QDir(info.path()).filePath(FThumbnailFolderName + QLatin1Char('/') + info.fileName());
}

TBmpItem* TBmpContainer::AddPicture(const QString& AFilename, int AFitWidth, int AFitHeight,
                                    bool AUseEmbedded, bool AUseExifRotation, bool ASave)
{
    // The cache is checked before the file, so a cached name is returned even when the file is
    // gone or was cached at another size, and it becomes the most recent.
    if (TBmpItem* cached = ItemOfFilename(AFilename)) return cached;
    if (AFilename.isEmpty()) return nullptr;
    const QFileInfo info(AFilename);
    if (!info.isFile()) return nullptr;
    const QString ext = info.suffix();
    if (!SameText(ext, QLatin1String("jpg")) && !SameText(ext, QLatin1String("jpeg")) &&
        !SameText(ext, QLatin1String("png")))
        return nullptr;
    // Pictures that lie inside a thumbnail folder, or in a folder whose name starts with the skip
    // prefix, are refused. An empty setting turns its check off.
    const QString folder = info.absoluteDir().dirName();
    if (!FThumbnailFolderName.isEmpty() && SameText(folder, FThumbnailFolderName)) return nullptr;
    if (!FFolderSkipPrefix.isEmpty() && folder.startsWith(FFolderSkipPrefix, Qt::CaseInsensitive))
        return nullptr;

    const QFileInfo thumb(ThumbnailPath(AFilename));
    // Only exact equality of the two last-write times makes the thumbnail current.
    const bool fromThumb =
        !FThumbnailFolderName.isEmpty() && thumb.isFile() && thumb.lastModified() == info.lastModified();
    // The picture is loaded before the item exists, so a file that fails to load leaves no
    // empty item behind.
    auto item = std::make_unique<TBmpItem>(this);
    item->SetFilename(AFilename);
    item->SetBitmap(
        LoadThumbnailImage(fromThumb ? thumb.filePath() : AFilename, AFitWidth, AFitHeight, AUseEmbedded));
    // A thumbnail file is saved from the already turned bitmap, so only the original picture is
    // rotated.
    if (!fromThumb && AUseExifRotation) TnBmpExif::ApplyExifRotationFromFile(item->Bitmap(), AFilename);
    TBmpItem* added = Append(std::move(item));
    // A thumbnail that was just loaded is current, so it is not written again.
    if (!fromThumb && ASave) SaveToThumbnailFolder(added);
    return added;
}

void TBmpContainer::AddFromFolder(const QString& APath, const QString& AFileExt, bool ACheckMaxCount,
                                  int AMaxFilesAdd)
{
    if (ACheckMaxCount && IsFull()) return;
    const QDir dir(APath);
    const QStringList entries = dir.entryList(
        QStringList(QLatin1Char('*') + AFileExt),
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Counts every entry tried, including those refused or already cached, so AMaxFilesAdd limits
    // attempts rather than additions.
    int offered = 0;
    for (const QString& entry : entries) {
        if (AMaxFilesAdd > 0 && offered >= AMaxFilesAdd) break;
        if (ACheckMaxCount && IsFull()) break;
        AddThumbnailFromFile(dir.filePath(entry));
        ++offered;
    }
}

void TBmpContainer::SaveToThumbnailFolder(TBmpItem* AItem)
{
    if (!AItem || AItem->Filename().isEmpty()) return;
    const QFileInfo picture(AItem->Filename());
    if (!picture.isFile()) return;
    const QString thumbPath = ThumbnailPath(AItem->Filename());
    const QFileInfo thumb(thumbPath);
    const QDateTime pictureTime = picture.lastModified();
    // Skips the write when the thumbnail is already current.
    if (thumb.isFile() && thumb.lastModified() == pictureTime) return;
    nBmpFmx::SaveToFile(AItem->Bitmap(), thumbPath, -1);
    // Equal times are what marks the thumbnail as current; when the time cannot be set the
    // thumbnail is only rewritten next time.
    nFile::SetLastWriteTime(thumbPath, pictureTime);
}

void TBmpContainer::Clear()
{
    while (!FItems.empty())
        FItems.pop_back();
}

void TBmpContainer::Delete(int AIndex)
{
    CheckIndex(AIndex);
    FItems.erase(FItems.begin() + AIndex);
}

TBmpItem* TBmpContainer::Items(int AIndex) const
{
    CheckIndex(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

std::unique_ptr<TBmpItem> TBmpContainer::SetItems(int AIndex, std::unique_ptr<TBmpItem> AItem)
{
    CheckIndex(AIndex);
    // After the swap, AItem holds the replaced item and passes its ownership to the caller.
    std::swap(FItems[std::size_t(AIndex)], AItem);
    return AItem;
}

template <typename TPredicate> int TBmpContainer::Touch(TPredicate APredicate)
{
    const auto found =
        std::find_if(FItems.begin(), FItems.end(), [&](const auto& AItem) { return APredicate(*AItem); });
    if (found == FItems.end()) return -1;
    // Rotate keeps the order of the other items: [A, B, C] with A found becomes [B, C, A], and 2
    // is returned.
    std::rotate(found, found + 1, FItems.end());
    return Count() - 1;
}

int TBmpContainer::IndexOfFilename(const QString& AFilename)
{
    return Touch([&](const TBmpItem& AItem) { return SameText(AItem.Filename(), AFilename); });
}

TBmpItem* TBmpContainer::ItemOfFilename(const QString& AFilename)
{
    const int index = IndexOfFilename(AFilename);
    // Touch has returned Count() - 1 at this point, so the index check in Items passes.
    return index < 0 ? nullptr : Items(index);
}

int TBmpContainer::IndexOfFilenameWithSize(const QString& AFilename, int AWidth, int AHeight)
{
    return IndexOfFilename(SizedName(AFilename, AWidth, AHeight));
}

TBmpItem* TBmpContainer::ItemOfFilenameWithSize(const QString& AFilename, int AWidth, int AHeight)
{
    const int index = IndexOfFilenameWithSize(AFilename, AWidth, AHeight);
    return index < 0 ? nullptr : Items(index);
}

int TBmpContainer::IndexOfTag(int ATag)
{
    return Touch([&](const TBmpItem& AItem) { return AItem.Tag() == ATag; });
}

TBmpItem* TBmpContainer::ItemOfTag(int ATag)
{
    const int index = IndexOfTag(ATag);
    return index < 0 ? nullptr : Items(index);
}

int TBmpContainer::IndexOfTagStr(const QString& ATagStr)
{
    return Touch([&](const TBmpItem& AItem) { return SameText(AItem.TagStr(), ATagStr); });
}

TBmpItem* TBmpContainer::ItemOfTagStr(const QString& ATagStr)
{
    const int index = IndexOfTagStr(ATagStr);
    return index < 0 ? nullptr : Items(index);
}

TBmpItem* TBmpContainer::ItemOfFilenameAndTag(const QString& AFilename, int ATag)
{
    TBmpItem* item = ItemOfFilename(AFilename);
    // The file-name look-up moves the item to the end even when the tag differs and nullptr is
    // returned.
    return item && item->Tag() == ATag ? item : nullptr;
}

TBmpItem* TBmpContainer::ItemOfFilenameAndTagStr(const QString& AFilename, const QString& ATagStr)
{
    TBmpItem* item = ItemOfFilename(AFilename);
    // The TagStr comparison here is exact, unlike the case-insensitive one in IndexOfTagStr.
    return item && item->TagStr() == ATagStr ? item : nullptr;
}

TBmpItem* TBmpContainer::RandomItem() const
{
    if (FItems.empty()) throw EListError(QStringLiteral("List index out of bounds (0)"));
    // bounded(Count()) yields 0 .. Count() - 1. The chosen item is not moved to the end.
    return FItems[std::size_t(QRandomGenerator::global()->bounded(Count()))].get();
}

void TBmpContainer::SortByFilename(bool AUserLocale)
{
    if (AUserLocale) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Sorting replaces the use order, so later trimming removes items by name order. Stable
        // sort keeps equal names in their previous order.
        std::stable_sort(FItems.begin(), FItems.end(), [&](const auto& A, const auto& B) {
            return collator.compare(A->Filename(), B->Filename()) < 0;
        });
    } else {
        std::stable_sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
            return A->Filename().compare(B->Filename(), Qt::CaseInsensitive) < 0;
        });
    }
}

void TBmpContainer::SetMaxCount(int AValue)
{
    FMaxCount = AValue;
    // A lower limit removes the least recently used items at once.
    Trim();
}
