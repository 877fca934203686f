#pragma once
// A cache of photo thumbnails, least recently used first, with a side folder of thumbnail files
// next to the pictures. A thumbnail file whose last-write time equals its picture's is current
// and is loaded instead of the picture.

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class TBmpContainer;

// One cached picture.
class TBmpItem
{
public:
    explicit TBmpItem(TBmpContainer* ABmpContainer = nullptr) : FBmpContainer(ABmpContainer) {}

    const QImage& Bitmap() const { return FBitmap; }
    QImage& Bitmap() { return FBitmap; }
    void SetBitmap(const QImage& AValue) { FBitmap = AValue; }
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& AValue) { FFilename = AValue; }
    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }
    QString TagStr() const { return FTagStr; }
    void SetTagStr(const QString& AValue) { FTagStr = AValue; }
    bool TagBool() const { return FTagBool; }
    void SetTagBool(bool AValue) { FTagBool = AValue; }
    TBmpContainer* BmpContainer() const { return FBmpContainer; }

private:
    QImage FBitmap;
    QString FFilename;
    int FTag = 0;
    QString FTagStr;
    TBmpContainer* FBmpContainer = nullptr;
    bool FTagBool = false;
};

class TBmpContainer
{
public:
    TBmpContainer() = default;
    TBmpContainer(const TBmpContainer&) = delete;
    TBmpContainer& operator=(const TBmpContainer&) = delete;

    // A new empty item at the end; the cache is trimmed. Insert appends too (AIndex is not used).
    TBmpItem* Add();
    TBmpItem* Insert(int AIndex);
    // A new item with an AWidth x AHeight transparent bitmap (the default thumbnail size when a
    // side is 0).
    TBmpItem* AddEmptyBitmap(int AWidth, int AHeight);
    // A new item with a copy of ABitmap fitted into AResizeWidth x AResizeHeight (aspect kept; a
    // side of 0 copies it unchanged), named AFilename, followed by "_" width "_" height of the
    // source when AAddSizeToFilename.
    TBmpItem* AddFromBitmap(const QImage& ABitmap, const QString& AFilename, bool AAddSizeToFilename,
                            int AResizeWidth, int AResizeHeight);
    // The picture at full size, turned by its EXIF orientation when UseExifRotation.
    TBmpItem* AddFromFile(const QString& AFilename);
    // The picture at the default thumbnail size, with the cache's embedded-thumbnail, EXIF and
    // auto-save settings; the second form names the fit size and the two flags.
    TBmpItem* AddThumbnailFromFile(const QString& AFilename);
    TBmpItem* AddThumbnailFromFile(const QString& AFilename, int AFitWidth, int AFitHeight, bool AUseEmbedded,
                                   bool AUseExifRotation);
    // Offers the folder's entries matching "*" + AFileExt, sorted by name without regard to case,
    // to AddThumbnailFromFile until the list ends, AMaxFilesAdd entries were offered (when above
    // 0) or, with ACheckMaxCount, the cache is full.
    void AddFromFolder(const QString& APath, const QString& AFileExt, bool ACheckMaxCount, int AMaxFilesAdd);
    // Writes the item's bitmap to its thumbnail path unless the thumbnail there is current, and
    // gives the file its picture's last-write time. Raises the errors of nBmpFmx::SaveToFile.
    void SaveToThumbnailFolder(TBmpItem* AItem);

    void Clear();
    // Raises EListError for an index outside the list.
    void Delete(int AIndex);
    int Count() const { return int(FItems.size()); }
    // Raises EListError for an index outside the list.
    TBmpItem* Items(int AIndex) const;
    // Puts AItem in the list at AIndex and hands the item it replaces back to the caller, who
    // then owns it. Raises EListError for an index outside the list.
    std::unique_ptr<TBmpItem> SetItems(int AIndex, std::unique_ptr<TBmpItem> AItem);

    // Look-ups: the found item becomes the most recently used (moves to the end); the index
    // functions return its new index, -1 or nullptr when nothing matches.
    int IndexOfFilename(const QString& AFilename);
    TBmpItem* ItemOfFilename(const QString& AFilename);
    int IndexOfFilenameWithSize(const QString& AFilename, int AWidth, int AHeight);
    TBmpItem* ItemOfFilenameWithSize(const QString& AFilename, int AWidth, int AHeight);
    int IndexOfTag(int ATag);
    TBmpItem* ItemOfTag(int ATag);
    int IndexOfTagStr(const QString& ATagStr);
    TBmpItem* ItemOfTagStr(const QString& ATagStr);
    // The item of that file name when its Tag equals ATag (its TagStr equals ATagStr exactly).
    TBmpItem* ItemOfFilenameAndTag(const QString& AFilename, int ATag);
    TBmpItem* ItemOfFilenameAndTagStr(const QString& AFilename, const QString& ATagStr);
    // A random item. Raises EListError when the cache is empty.
    TBmpItem* RandomItem() const;
    // By file name without regard to case: the user's collation when AUserLocale, else ordinal.
    void SortByFilename(bool AUserLocale);

    // The thumbnail file of a picture: its folder, ThumbnailFolderName, its file name.
    QString ThumbnailPath(const QString& AFilename) const;

    bool AutoSaveThumbnails() const { return FAutoSaveThumbnails; }
    void SetAutoSaveThumbnails(bool AValue) { FAutoSaveThumbnails = AValue; }
    int DefaultThumbnailHeight() const { return FDefaultThumbnailHeight; }
    void SetDefaultThumbnailHeight(int AValue) { FDefaultThumbnailHeight = AValue; }
    int DefaultThumbnailWidth() const { return FDefaultThumbnailWidth; }
    void SetDefaultThumbnailWidth(int AValue) { FDefaultThumbnailWidth = AValue; }
    int MaxCount() const { return FMaxCount; }
    // Stores the limit (0 or less: none) and trims the cache.
    void SetMaxCount(int AValue);
    QString ThumbnailFolderName() const { return FThumbnailFolderName; }
    void SetThumbnailFolderName(const QString& AValue) { FThumbnailFolderName = AValue; }
    bool UseExifRotation() const { return FUseExifRotation; }
    void SetUseExifRotation(bool AValue) { FUseExifRotation = AValue; }
    bool UseEmbeddedThumbnail() const { return FUseEmbeddedThumbnail; }
    void SetUseEmbeddedThumbnail(bool AValue) { FUseEmbeddedThumbnail = AValue; }
    QString FolderSkipPrefix() const { return FFolderSkipPrefix; }
    void SetFolderSkipPrefix(const QString& AValue) { FFolderSkipPrefix = AValue; }

private:
    TBmpItem* AddPicture(const QString& AFilename, int AFitWidth, int AFitHeight, bool AUseEmbedded,
                         bool AUseExifRotation, bool ASave);
    TBmpItem* Append(std::unique_ptr<TBmpItem> AItem);
    void Trim();
    bool IsFull() const;
    void CheckIndex(int AIndex) const;
    // Moves the first item that APredicate accepts to the end; its new index or -1.
    template <typename TPredicate> int Touch(TPredicate APredicate);

    bool FAutoSaveThumbnails = false;
    int FDefaultThumbnailHeight = 480;
    int FDefaultThumbnailWidth = 480;
    std::vector<std::unique_ptr<TBmpItem>> FItems;
    int FMaxCount = 320;
    QString FThumbnailFolderName = QStringLiteral("_thumbs");
    bool FUseExifRotation = false;
    bool FUseEmbeddedThumbnail = false;
    QString FFolderSkipPrefix = QStringLiteral("_");
};
