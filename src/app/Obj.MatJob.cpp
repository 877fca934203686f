/*
 * Holds an export job: its templates, its participant table, its stored corrections and its other
 * key=value lines, all loaded from and saved to line text. The table file is tracked by its name
 * and the SHA-256 hash of the bytes last read or written. This lets reloads and saves tell a
 * change made by another program from the job's own copy, and no write replaces such a change
 * without asking. The cursor in FLists supplies the current combination. The export names, album
 * names, corrections and captured outputs are all built from it, and images are saved through
 * TExportOutputs.
 */
#include "Obj.MatJob.h"

#include "Obj.DocItemSettings.h"
#include "Obj.DocPairs.h"
#include "Obj.DocTree.h"
#include "Obj.FilteredLists.h"
#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nImportName.h"
#include "ToolClass.nStr.h"
#include "ToolClass.nSysTools.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <string>

namespace {

// The job file's list keys: TmpCount with Tmp0, Tmp1 and so on, and EditCount with Edit0 and
// onward. Every other line is kept as job data.
const QString KeyTmpCount = QStringLiteral("TmpCount");
const QString KeyTmp = QStringLiteral("Tmp");
const QString KeyEditCount = QStringLiteral("EditCount");
const QString KeyEdit = QStringLiteral("Edit");

const QString SaveError = QStringLiteral("Error in TMatJob.SaveToStream");
const QString KeyExportAlbumNames = QStringLiteral("ExportAlbumNames");
const QString ColPhoto = QStringLiteral("photo");
const QString ColAlbum = QStringLiteral("album");
const QString ColAccessCode = QStringLiteral("Access Code");

// Plain decimal digits without grouping, used in the key names and the counts.
QString decimal(int AValue)
{
    return QString::fromStdString(std::to_string(AValue));
}

QString boolText(bool AValue)
{
    // The text stored for each template flag, read back by GetValueBoolDef.
    return nStr::BoolToStr(AValue, true);
}

// The current entry's value of AName; ADefault without a current entry.
QString currentValue(const TFilteredList& AList, const QString& AName, const QString& ADefault)
{
    const TFilteredItem* item = AList.CurrentItem();
    // CurrentItem is null when the list has no current entry, which gives ADefault.
    return item ? item->NameValues.GetValue(AName) : ADefault;
}

// A photo's "photo" without folder and last extension; ADefault without a current photo.
QString photoBase(const TFilteredList& AList, const QString& ADefault)
{
    const TFilteredItem* item = AList.CurrentItem();
    if (!item) return ADefault;
    QString base, ext;
    // Only the base is used; the extension is dropped.
    nImportName::SplitPhotoName(item->NameValues.GetValue(ColPhoto), base, ext);
    return base;
}

// Characters that no file name may hold on any system: the name must stay one file of the
// Export folder. Commas and blanks stay (stored corrections are keyed by these names).
QString fileNamePart(const QString& AValue)
{
    // Besides the listed signs, the ranges hold the control characters 0x00–0x1F and 0x7F–0x9F.
    // Example: "A/B:C" becomes "A_B_C".
    static const TSetOfChar illegal{
        '/', '\\', ':', '*', '?', '"', '<', '>', '|', {u'\x00', u'\x1f'}, {u'\x7f', u'\x9f'}};
    return nStr::ReplaceChars(AValue, illegal, QLatin1Char('_'));
}

QString oneLine(const QString& AText)
{
    // Line breaks become blanks so the value stays on one line.
    return TStringList::ReplaceLineBreaks(AText, QLatin1Char(' '));
}

// The value of the first line named AName, and the line deleted; empty when there is none.
QString takeValue(TStringList& AList, const QString& AName)
{
    // Only the first line of that name is taken; later ones stay in the list and end up in the job
    // data.
    const int index = AList.IndexOfName(AName);
    if (index < 0) return QString();
    const QString value = AList.ValueFromIndex(index);
    AList.Delete(index);
    return value;
}

// A count line of a job file. A damaged file may claim any number; more entries than the file
// has lines cannot be meant, and allocating them could exhaust memory.
int takeCount(TStringList& AList, const QString& AName, int ALineCount)
{
    // Text that does not parse counts as 0. Example: "TmpCount=1000000" in a 12-line file gives
    // 12, and a negative count gives 0.
    qint32 count = 0;
    if (!TryParseInt32(takeValue(AList, AName), count)) count = 0;
    return std::clamp(count, 0, ALineCount);
}

// A file's bytes as they are on disk now.
struct TDiskFile
{
    enum class TKind : uint8_t { Missing, Read, Unreadable };
    TKind Kind = TKind::Missing;
    QByteArray Bytes;
    // The system's reason when unreadable.
    QString Reason;
};

TDiskFile readDiskFile(const QString& AFileName)
{
    // A folder of that name passes this check but fails to open, so it is reported as Unreadable
    // with the system's message.
    TDiskFile disk;
    // Anything of that name is there, a folder too: a table that cannot be read is no table gone.
    if (!QFileInfo::exists(AFileName)) return disk;
    QFile file(AFileName);
    if (file.open(QIODevice::ReadOnly)) {
        disk.Bytes = file.readAll();
        // An error while reading, even after a successful open, also makes the file Unreadable.
        if (file.error() == QFileDevice::NoError) {
            disk.Kind = TDiskFile::TKind::Read;
            return disk;
        }
    }
    disk.Kind = TDiskFile::TKind::Unreadable;
    disk.Reason = file.errorString();
    return disk;
}

QByteArray contentHash(const QByteArray& ABytes)
{
    // A SHA-256 digest is never empty, so an empty remembered hash can only mean that no file was
    // there.
    return QCryptographicHash::hash(ABytes, QCryptographicHash::Sha256);
}

// Whether ADisk, found as AFileName, is the file remembered as AKnownFile with AKnownHash (an
// empty hash: there was none). A file that cannot be read is never known.
bool isKnownFile(const TDiskFile& ADisk, const QString& AFileName, const QString& AKnownFile,
                 const QByteArray& AKnownHash)
{
    // A missing file is known only when the job remembered this name with no hash, that is, it
    // recorded the absence itself. A read file is known only when both the name and the hash
    // match.
    switch (ADisk.Kind) {
    case TDiskFile::TKind::Unreadable:
        return false;
    case TDiskFile::TKind::Missing:
        return AFileName == AKnownFile && AKnownHash.isEmpty();
    case TDiskFile::TKind::Read:
        break;
    }
    return AFileName == AKnownFile && contentHash(ADisk.Bytes) == AKnownHash;
}

// What one look at a file found, to tell whether a later look finds the same.
struct TDiskLook
{
    TDiskFile::TKind Kind = TDiskFile::TKind::Missing;
    QByteArray Hash;

    // Only a read file carries a hash; Missing and Unreadable looks compare by kind alone.
    static TDiskLook Of(const TDiskFile& ADisk)
    {
        return {ADisk.Kind, ADisk.Kind == TDiskFile::TKind::Read ? contentHash(ADisk.Bytes) : QByteArray()};
    }
    bool operator==(const TDiskLook& AOther) const { return Kind == AOther.Kind && Hash == AOther.Hash; }
};

QString readFailedText(const QString& AFileName, const QString& AReason)
{
    return QStringLiteral("Cannot read \"%1\": %2").arg(AFileName, AReason);
}

} // namespace

// --- TTmpItem ---

QString TTmpItem::AsStr() const
{
    // All eight pairs in a fixed order; SetAsStr reads them by name, so the order does not matter
    // for reading.
    TnStringList list;
    list.AddPair(KeyIsChecked, boolText(IsChecked));
    list.AddPair(KeyFilename, FileName);
    list.AddPair(KeyOutputAlbumName, OutputAlbumName);
    list.AddPair(KeyOutputFormat, OutputFormat);
    list.AddPair(KeyOutputImageType, OutputImageType);
    list.AddPair(KeyOutputIsComposite, boolText(OutputIsComposite));
    list.AddPair(KeyLoopGroupPhoto, boolText(LoopGroupPhoto));
    list.AddPair(KeyLoopIndivPhoto, boolText(LoopIndivPhoto));
    return list.CommaText();
}

void TTmpItem::SetAsStr(const QString& AValue)
{
    TnStringList list;
    list.SetCommaText(AValue);
    // Missing flags default to true and missing texts to empty.
    IsChecked = list.GetValueBoolDef(KeyIsChecked, true);
    FileName = list.GetValue(KeyFilename);
    OutputAlbumName = list.GetValue(KeyOutputAlbumName);
    OutputFormat = list.GetValue(KeyOutputFormat);
    OutputImageType = list.GetValue(KeyOutputImageType);
    OutputIsComposite = list.GetValueBoolDef(KeyOutputIsComposite, true);
    LoopGroupPhoto = list.GetValueBoolDef(KeyLoopGroupPhoto, true);
    LoopIndivPhoto = list.GetValueBoolDef(KeyLoopIndivPhoto, true);
}

// --- TTmpList ---

TTmpItem& TTmpList::Item(int AIndex) const
{
    // An out-of-range index raises EArgumentError.
    if (AIndex < 0 || AIndex >= Count())
        throw EArgumentError(QStringLiteral("Template index out of range (%1)").arg(AIndex));
    return *Items(AIndex);
}

QString TTmpList::FolderJob() const
{
    // Empty without a job.
    return MatJob ? MatJob->FolderJob() : QString();
}

int TTmpList::AddTemplate(const QString& AFilenameWithRelPath, bool AIsChecked)
{
    auto item = std::make_unique<TTmpItem>();
    item->FileName = AFilenameWithRelPath;
    item->IsChecked = AIsChecked;
    return Add(std::move(item));
}

QString TTmpList::GetAsStr(int AIndex) const
{
    return Item(AIndex).AsStr();
}

void TTmpList::SetAsStr(int AIndex, const QString& AValue)
{
    Item(AIndex).SetAsStr(AValue);
}

QString TTmpList::GetFilenameWithRelPath(int AIndex) const
{
    return Item(AIndex).FileName;
}

void TTmpList::SetFilenameWithRelPath(int AIndex, const QString& AValue)
{
    Item(AIndex).FileName = AValue;
}

QString TTmpList::GetFilenameWithAbsPath(int AIndex) const
{
    // The stored name is relative to the job folder and is made absolute against it here.
    return nPath::RelToAbsPathWithFilename(FolderJob(), Item(AIndex).FileName);
}

void TTmpList::SetFilenameWithAbsPath(int AIndex, const QString& AValue)
{
    Item(AIndex).FileName = nPath::AbsToRelPathWithFilename(FolderJob(), AValue);
}

int TTmpList::ItemIndexOfFilenameNoPath(const QString& AFilename) const
{
    // Only the file name parts are compared, with ASCII letter case ignored; the first match wins.
    const QString name = nPath::ExtractFileName(AFilename);
    for (int i = 0; i < Count(); ++i) {
        // Stored relative names may have been written on either platform.
        QString stored = Items(i)->FileName;
        stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (nStr::IsSame(nPath::ExtractFileName(stored), name, true)) return i;
    }
    return -1;
}

// --- TMatJob ---

TMatJob::TMatJob() : FLists(std::make_unique<TFilteredLists>())
{
    FTmpList.MatJob = this;
    FCsvList.SetDelimiter(QLatin1Char(','));
    // A participant table saved again by a spreadsheet may have ";" or tabs between its fields.
    FCsvList.SetReadsSpreadsheetSeparators(true);
    FLists->MatJob = this;
    FLists->CsvList = &FCsvList;
    FEdits.SetStrictDelimiter(true);
}

TMatJob::~TMatJob() = default;

void TMatJob::Clear()
{
    // The remembered table file and hash are forgotten too, so the next reload treats the table
    // file as changed.
    FJobData.Clear();
    FTmpList.Clear();
    FCsvList.Clear();
    FEdits.Clear();
    FFileName.clear();
    FCsvKnownFile.clear();
    FCsvKnownHash.clear();
}

void TMatJob::LoadFromStringList(TStringList& AList, const QString& AFilename)
{
    // Counted before any line is removed, so both counts share the same bound.
    const int lineCount = AList.Count();

    FTmpList.Clear();
    const int tmpCount = takeCount(AList, KeyTmpCount, lineCount);
    for (int i = 0; i < tmpCount; ++i) {
        // A template line that is missing gives empty text, so that template takes the defaults:
        // checked, with no file name.
        const int index = FTmpList.AddTemplate(QString(), true);
        FTmpList.SetAsStr(index, takeValue(AList, KeyTmp + decimal(i)));
    }

    FEdits.Clear();
    const int editCount = takeCount(AList, KeyEditCount, lineCount);
    for (int i = 0; i < editCount; ++i)
        FEdits.Add(takeValue(AList, KeyEdit + decimal(i)));

    FJobData.Clear();
    // What remains after the counts and entries were taken out is kept in order as job data.
    FJobData.AddStrings(AList);

    FFileName = AFilename;
}

void TMatJob::LoadFromString(const QString& AText, const QString& AFilename)
{
    TStringList list;
    list.SetText(AText);
    LoadFromStringList(list, AFilename);
}

void TMatJob::LoadFromStream(QIODevice& AStream, const QString& AFilename)
{
    TStringList list;
    list.LoadFromStream(AStream);
    LoadFromStringList(list, AFilename);
}

void TMatJob::LoadFromFile(const QString& AFilename)
{
    TStringList list;
    list.LoadFromFile(AFilename);
    LoadFromStringList(list, AFilename);
}

void TMatJob::SaveToStringList(TnStringList& AList, const QString&) const
{
    // Every value stays on its line: a line break inside one (a service job name, say) would
    // make its rest read as another key's line, a count among them.
    for (int i = 0; i < FJobData.Count(); ++i)
        AList.Add(oneLine(FJobData[i]));
    QList<std::pair<QString, QString>> pairs;
    // Two count lines plus one line for each template and each correction.
    pairs.reserve(2 + FTmpList.Count() + FEdits.Count());
    pairs.append({KeyTmpCount, decimal(FTmpList.Count())});
    for (int i = 0; i < FTmpList.Count(); ++i)
        pairs.append({KeyTmp + decimal(i), oneLine(FTmpList.GetAsStr(i))});
    pairs.append({KeyEditCount, decimal(FEdits.Count())});
    for (int i = 0; i < FEdits.Count(); ++i)
        pairs.append({KeyEdit + decimal(i), oneLine(FEdits[i])});
    AList.AddPairs(pairs);
}

QString TMatJob::SaveToString(const QString& AFilename) const
{
    TnStringList list;
    SaveToStringList(list, AFilename);
    return list.Text();
}

// A null stream gives false. Only std::exception is caught and shown in a message box.
bool TMatJob::SaveToStream(QIODevice* AStream, const QString& AFilename) const
{
    if (!AStream) return false;
    try {
        TnStringList list;
        SaveToStringList(list, AFilename);
        list.SaveToStream(*AStream);
        return true;
    } catch (const std::exception&) {
        ShowPlainMessage(SaveError, ExceptionMessage(std::current_exception()));
        return false;
    }
}

bool TMatJob::SaveToFile(const QString& AFilename) const
{
    // Without an argument the job's own name is used; when both are empty, nothing is written.
    const QString target = AFilename.isEmpty() ? FFileName : AFilename;
    if (target.isEmpty()) return false;
    TnStringList list;
    SaveToStringList(list);
    QString reason;
    // The whole file is replaced in one step; on failure the reason is shown and false is
    // returned.
    if (WriteFileAtomic(target, list.EncodedText(), &reason)) return true;
    ShowPlainMessage(SaveError, WriteFailedText(target, reason));
    return false;
}

QString TMatJob::FolderJob() const
{
    // Without a job file name every folder is empty. Import and Export are below the job folder,
    // and the table is Import/Metadata.csv.
    return FFileName.isEmpty() ? QString() : nPath::ExtractFilePath(FFileName, true);
}

QString TMatJob::FolderImport() const
{
    return FFileName.isEmpty() ? QString() : nPath::Combine(FolderJob(), QStringLiteral("Import"));
}

QString TMatJob::FolderExport() const
{
    return FFileName.isEmpty() ? QString() : nPath::Combine(FolderJob(), QStringLiteral("Export"));
}

QString TMatJob::FilenameCsv() const
{
    return FFileName.isEmpty() ? QString() : nPath::Combine(FolderImport(), QStringLiteral("Metadata.csv"));
}

bool TMatJob::LoadCsvFromFile(const QString& AFilename)
{
    // When the file is missing, the table is emptied and the absence is remembered, so a later
    // reload does not report it again. An unreadable file raises from ReadCsv with the table
    // untouched.
    if (ReadCsv(AFilename)) return true;
    FCsvList.Clear();
    RememberCsvFile(AFilename, QByteArray());
    return false;
}

bool TMatJob::LoadCsvFile()
{
    // Unlike LoadCsvFromFile, a missing file leaves the held rows and the remembered file as they
    // are.
    return ReadCsv(FilenameCsv());
}

bool TMatJob::SaveCsvFile()
{
    const QString fileName = FilenameCsv();
    QByteArray written;
    // The hash is taken from the bytes actually written, so a later look finds the job's own save
    // known.
    if (FCsvList.SaveToFile(fileName, nullptr, &written) != TAtomicWrite::Written) return false;
    RememberCsvFile(fileName, contentHash(written));
    return true;
}

TCsvSave TMatJob::SaveCsvLines(TStringList& ALines, const std::function<bool()>& AReplaceChanged)
{
    const QString fileName = FilenameCsv();
    TCsvList table;
    // The new rows are parsed into a separate table. FCsvList takes them only after the write has
    // succeeded, so a refused or failed save keeps the rows the job holds.
    table.LoadFromStringList(ALines);
    // A table that a spreadsheet saved as UTF-8 without a mark stays UTF-8 for it.
    table.SetSavesUtf8(FCsvList.SavesUtf8());
    // The file the write may replace: the one the job knows, or the one the operator agreed to
    // replace when asked. Looked at right before the replace, so that a save by another program
    // during the write, or during the question, is asked about too.
    std::optional<TDiskLook> agreed;
    // The file is read again on every pass. It may be replaced when it is the remembered one or
    // when it still matches the look the operator agreed to. Without a question callback, any file
    // is replaced. A no ends the write; a yes records the look and checks again. Example: a save
    // by another program while the question is open makes the next look differ, so the operator is
    // asked again.
    const auto mayReplace = [&] {
        for (;;) {
            const TDiskFile disk = readDiskFile(fileName);
            const bool known = agreed ? TDiskLook::Of(disk) == *agreed
                                      : isKnownFile(disk, fileName, FCsvKnownFile, FCsvKnownHash);
            if (known || !AReplaceChanged) return true;
            if (!AReplaceChanged()) return false;
            agreed = TDiskLook::Of(disk);
        }
    };
    QByteArray written;
    switch (table.SaveToFile(fileName, mayReplace, &written)) {
    case TAtomicWrite::Written:
        break;
    case TAtomicWrite::CalledOff:
        return TCsvSave::Kept;
    case TAtomicWrite::Failed:
        return TCsvSave::Failed;
    }
    // The held rows come from the same lines that were written.
    FCsvList.LoadFromStringList(ALines);
    RememberCsvFile(fileName, contentHash(written));
    return TCsvSave::Saved;
}

TCsvReload TMatJob::ReloadCsvIfChanged()
{
    TCsvReload result;
    const QString fileName = FilenameCsv();
    // Without a job file name, nothing is looked at.
    if (fileName.isEmpty()) return result;
    const TDiskFile disk = readDiskFile(fileName);
    // An unchanged file gives the default result and raises no event.
    if (isKnownFile(disk, fileName, FCsvKnownFile, FCsvKnownHash)) return result;
    switch (disk.Kind) {
    case TDiskFile::TKind::Unreadable:
        result.Kind = TCsvReload::TKind::Unreadable;
        result.Message = QStringLiteral("Problem|") + readFailedText(fileName, disk.Reason);
        // An unreadable file leaves the table and the remembered hash unchanged, so every later
        // call checks it again.
        if (FCsvKnownFile == fileName)
            result.Message += QStringLiteral("<BR><BR>The participant rows read before are kept.");
        break;
    case TDiskFile::TKind::Missing:
        // The rows are dropped and the absence is remembered, so Gone is reported once and later
        // calls find the missing file known.
        FCsvList.Clear();
        RememberCsvFile(fileName, QByteArray());
        result.Kind = TCsvReload::TKind::Gone;
        break;
    case TDiskFile::TKind::Read:
        TakeCsvBytes(fileName, disk.Bytes);
        // The rows are replaced either way; unclosed quotes only change the kind and carry the
        // message.
        result.Message = FCsvList.UnclosedQuotesMessage(fileName);
        result.Kind = result.Message.isEmpty() ? TCsvReload::TKind::Reread : TCsvReload::TKind::OpenQuotes;
        break;
    }
    // The event fires only when the file differed from the one the job knows.
    if (OnCsvReload) OnCsvReload(result);
    return result;
}

TCsvReload TMatJob::RowsForRun()
{
    const TCsvReload reload = ReloadCsvIfChanged();
    // The cursor is rebuilt only when the held rows were replaced.
    if (reload.RowsReplaced()) FLists->Init();
    return reload;
}

bool TMatJob::CsvFileChanged() const
{
    const QString fileName = FilenameCsv();
    return !fileName.isEmpty() &&
           !isKnownFile(readDiskFile(fileName), fileName, FCsvKnownFile, FCsvKnownHash);
}

bool TMatJob::ReadCsv(const QString& AFilename)
{
    // The table is read from the very bytes that are hashed: a save between a read and a hash
    // would make the program take the newer file for the one it holds.
    const TDiskFile disk = readDiskFile(AFilename);
    switch (disk.Kind) {
    case TDiskFile::TKind::Missing:
        return false;
    case TDiskFile::TKind::Unreadable:
        // Unreadable raises EFileError; Missing returns false with the table left as it was.
        throw EFileError(readFailedText(AFilename, disk.Reason));
    case TDiskFile::TKind::Read:
        break;
    }
    TakeCsvBytes(AFilename, disk.Bytes);
    return true;
}

void TMatJob::TakeCsvBytes(const QString& AFilename, const QByteArray& ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    FCsvList.LoadFromStream(&buffer);
    RememberCsvFile(AFilename, contentHash(ABytes));
}

void TMatJob::RememberCsvFile(const QString& AFilename, const QByteArray& AHash)
{
    FCsvKnownFile = AFilename;
    FCsvKnownHash = AHash;
}

int TMatJob::ImageCountCsv() const
{
    return FCsvList.Count();
}

int TMatJob::ImageCountFiles() const
{
    return ImageCountFiles(FCsvList, nullptr);
}

int TMatJob::ImageCountFiles(const TCsvList& ARows,
                             const std::function<std::optional<bool>(int ARow)>& AKnown) const
{
    // The column indices are looked up once for all rows.
    const int photo = ARows.IndexOfField(QStringLiteral("photo"));
    const int photoId = ARows.IndexOfField(QStringLiteral("photo_id"));
    int count = 0;
    for (int row = 0; row < ARows.Count(); ++row) {
        // AKnown may answer for a row; when it gives no answer, the disk is checked for that row's
        // import file.
        const std::optional<bool> known = AKnown ? AKnown(row) : std::nullopt;
        if (known ? *known
                  : nFile::FileExists(MakeImportFilename(ARows.GetValueStrByFieldIndex(row, photo),
                                                         ARows.GetValueStrByFieldIndex(row, photoId))))
            ++count;
    }
    return count;
}

QString TMatJob::MakeImportFilename(const QString& APhotoFilename, const QString& APhotoID) const
{
    return nImportName::MakeImportFilename(FolderImport(), APhotoFilename, APhotoID);
}

TOutputAlbumType TMatJob::GetOutputAlbumType() const
{
    return nRttiTools::EnumFromStr<TOutputAlbumType>(FJobData.GetValue(KeyExportAlbumNames));
}

TOutputAlbumType TMatJob::ExportAlbumType() const
{
    const TOutputAlbumType type = GetOutputAlbumType();
    // Any value other than the four named ones gives Flat.
    switch (type) {
    case TOutputAlbumType::Flat:
    case TOutputAlbumType::Template:
    case TOutputAlbumType::Team:
    case TOutputAlbumType::Code:
        return type;
    }
    return TOutputAlbumType::Flat;
}

void TMatJob::ExtractPageInfo(const QString& ATemplateFilename, QString& AOutputFormat)
{
    // Cleared first so that no earlier value survives a failed read.
    AOutputFormat.clear();
    TStringList lines;
    lines.SetText(nSysTools::ReadStringFromFileZeroTerminated(ATemplateFilename));
    // Line 1 is the version, line 2 the placeholders, line 3 the page. A short file, or a third
    // line without the pairs, names no format; the caller still needs one.
    if (lines.Count() >= 3) {
        TDocMiscSettings misc;
        // The third line's MiscSettings value is itself a settings text, and OutputFormat is read
        // from it.
        misc.SetAsStr(TDocPairReader(lines[2]).Str(QStringLiteral("MiscSettings")));
        AOutputFormat = misc.GetValueStr(QStringLiteral("OutputFormat"));
    }
    // A template that names no format gets ".jpg".
    if (AOutputFormat.isEmpty()) AOutputFormat = QStringLiteral(".jpg");
}

// --- Outputs ---

QString TMatJob::MakeExportName(const QString& ATemplateFilename)
{
    // The name is photo_hash(template+album)_code_hash(groupphoto+photo), then _MM or _MISC.
    // Example: photo "IMG_01.jpg" and code "X7" give "IMG_01_…_X7_…_MM". Every list without a
    // current entry gives its No… word instead.
    TFilteredLists& lists = *FLists;
    const QString p = photoBase(lists.IndivPhotoList(), QStringLiteral("NoIndivPhoto"));
    const QString a = currentValue(lists.GroupList(), ColAlbum, QStringLiteral("NoGroup"));
    const QString c = currentValue(lists.IndivList(), ColAccessCode, QStringLiteral("NoIndiv"));
    const QString g = photoBase(lists.GroupPhotoList(), QStringLiteral("NoGroupPhoto"));
    bool composite = false;
    // A composite flag that is missing or not a Boolean counts as false.
    if (!nStr::TryStrToBool(currentValue(lists.TmpList(), TTmpItem::KeyOutputIsComposite, QString()),
                             composite))
        composite = false;
    const QChar sep = QLatin1Char('_');
    // Only the photo base and the code pass through fileNamePart. The template, the album and the
    // group photo enter the name only through their hashes.
    return fileNamePart(p) + sep + nStr::HashShort32(ATemplateFilename + a) + sep + fileNamePart(c) + sep +
           nStr::HashShort32(g + p) + (composite ? QStringLiteral("_MM") : QStringLiteral("_MISC"));
}

QString TMatJob::MakeExportFilename(const QString& ATemplateFilename)
{
    // Examples: ".png" and "..png" both become "png", and an empty format becomes "jpg".
    QString format = currentValue(FLists->TmpList(), TTmpItem::KeyOutputFormat, QString());
    // One dot between name and format whatever the stored format starts with; a name with dots
    // of its own keeps them (the platform's rule would cut it back to its first part).
    while (format.startsWith(QLatin1Char('.')))
        format.remove(0, 1);
    if (format.isEmpty()) format = QStringLiteral("jpg");
    return FolderExport() + nPath::PathDelim() + MakeExportName(ATemplateFilename) + QLatin1Char('.') +
           format;
}

QString TMatJob::CurrentExportFilename()
{
    const TFilteredItem* templ = FLists->TmpList().CurrentItem();
    // Without a current template, an empty template name goes into the hash.
    return MakeExportFilename(templ ? templ->NameValues.GetValue(TTmpItem::KeyFilename) : QString());
}

bool TMatJob::MoveToOutput(const QString& AExportFilename)
{
    TFilteredLists& lists = *FLists;
    bool found = false;
    {
        // The placeholder values follow once, where the walk ends.
        lists.BeginUpdate();
        const auto end = qScopeGuard([&lists] { lists.EndUpdate(); });
        for (bool more = lists.First(); more; more = lists.Next())
            if (CurrentExportFilename() == AExportFilename) {
                found = true;
                break;
            }
        // When no combination matches, the cursor goes back to the first one.
        if (!found) lists.First();
    }
    // Runs after the update has ended, so the placeholders are rebuilt once for where the cursor
    // stands.
    lists.FillPlaceholderList();
    return found;
}

QString TMatJob::MakeExportAlbumName()
{
    TFilteredLists& lists = *FLists;
    switch (ExportAlbumType()) {
    case TOutputAlbumType::Template:
        // The template's album name, empty without a current template; Flat gives "IDCard".
        return currentValue(lists.TmpList(), TTmpItem::KeyOutputAlbumName, QString());
    case TOutputAlbumType::Team:
        return currentValue(lists.GroupList(), ColAlbum, QStringLiteral("_NoGroup"));
    case TOutputAlbumType::Code:
        return currentValue(lists.IndivList(), ColAccessCode, QStringLiteral("_NoIndiv"));
    case TOutputAlbumType::Flat:
        break;
    }
    return QStringLiteral("IDCard");
}

int TMatJob::IndexOfEditedDoc(const QString& ATemplateFilename)
{
    // Matched on the line's start rather than its name: a name may hold "=" (a photo or code
    // with one), which would end the line's name early.
    const QString prefix = MakeExportName(ATemplateFilename) + QLatin1Char('=');
    for (int i = 0; i < FEdits.Count(); ++i)
        if (FEdits[i].startsWith(prefix, Qt::CaseInsensitive)) return i;
    return -1;
}

QString TMatJob::EditedDoc(const QString& ATemplateFilename)
{
    const int index = IndexOfEditedDoc(ATemplateFilename);
    // The name is built again from the same cursor, so its length is that of the matched prefix.
    return index < 0 ? QString() : FEdits[index].mid(MakeExportName(ATemplateFilename).size() + 1);
}

bool TMatJob::LoadEditedDoc(TDocTree& ADoc, const QString& ATemplateFilename)
{
    // Checked first, so that a document without a stored correction is left untouched.
    if (IndexOfEditedDoc(ATemplateFilename) < 0) return false;
    ADoc.UpdateDocItemsFromCommaText(EditedDoc(ATemplateFilename));
    return true;
}

void TMatJob::SaveEditedDoc(TDocTree& ADoc, const QString& ATemplateFilename)
{
    const QString line =
        MakeExportName(ATemplateFilename) + QLatin1Char('=') + ADoc.SaveDocItemsToCommaText();
    const int index = IndexOfEditedDoc(ATemplateFilename);
    if (index >= 0)
        FEdits.SetStrings(index, line);
    else
        FEdits.Add(line);
}

void TMatJob::RemoveEditedDoc(const QString& ATemplateFilename)
{
    const int index = IndexOfEditedDoc(ATemplateFilename);
    // Only the first matching line is removed.
    if (index >= 0) FEdits.Delete(index);
}

void TMatJob::ApplyOutputLayers(TDocTree& ADoc, const QString& ATemplateLayers, const QString& ACorrection)
{
    // Empty texts are skipped. The correction comes after the layers, so its values override
    // theirs.
    if (!ATemplateLayers.isEmpty()) ADoc.UpdateDocItemsFromCommaText(ATemplateLayers);
    if (!ACorrection.isEmpty()) ADoc.UpdateDocItemsFromCommaText(ACorrection);
}

void TMatJob::StartOutputDoc(TDocTree& ADoc, const QString& ATemplateLayers, const QString& ATemplateFilename)
{
    // Uses the correction stored for the cursor's current combination.
    ApplyOutputLayers(ADoc, ATemplateLayers, EditedDoc(ATemplateFilename));
}

void TMatJob::RepaintDoc(TDocTree& ADoc)
{
    RepaintDoc(ADoc, FLists->PlaceholderList().ToStringList());
}

void TMatJob::RepaintDoc(TDocTree& ADoc, const QStringList& APlaceholders)
{
    TnStringList& values = ADoc.PlaceHolderList();
    // The document's placeholder values are replaced, not merged, before every client repaints.
    values.Clear();
    values.AddStrings(APlaceholders);
    ADoc.ClientsUpdateItems(nullptr);
}

TExportOutput TMatJob::CaptureOutput(const std::shared_ptr<const TExportTemplate>& ATemplate,
                                     const QString& AOutputImageType, int AQuality, const QString& ABarCode,
                                     bool ASkipImagesWithMissingPhotos, bool AToPdf)
{
    const QString templateName = ATemplate ? ATemplate->FileName : QString();
    // The format comes from the current template and is checked before anything else is captured.
    const QString format = currentValue(FLists->TmpList(), TTmpItem::KeyOutputFormat, QString());
    TExportOutput output;
    if (!TExportOutputs::FormatOf(format, output.Format))
        throw EConvertError(QStringLiteral("The template \"%1\" has the output format \"%2\"; only .jpg and "
                                           ".png pictures can be written.")
                                .arg(templateName, format));
    output.Step = TExportStep::Render;
    output.FileName = MakeExportFilename(templateName);
    output.Template = ATemplate;
    output.Correction = EditedDoc(templateName);
    output.Placeholders = FLists->PlaceholderList().ToStringList();
    output.Quality = AQuality;
    // Outputs of the "group" type get no comment; every other type carries the bar code.
    output.Comment = AOutputImageType == QStringLiteral("group") ? QString() : ABarCode;
    output.SkipIfImageMissing = ASkipImagesWithMissingPhotos;
    output.ToPdf = AToPdf;
    output.AlbumName = MakeExportAlbumName();
    output.PhotoType = AOutputImageType;
    return output;
}

bool TMatJob::SaveDocImage(TDocTree& ADoc, TDocView& AView, const QString& ATemplateLayers,
                           const QString& ATemplateFilename, const QString& AOutputImageType, bool,
                           int AQuality, const QString& ABarCode, bool AOverwrite,
                           bool ASkipImagesWithMissingPhotos, TPdfWriter* Apdf)
{
    // A one-off template without bytes, made for the preview's single save.
    auto templ = std::make_shared<TExportTemplate>();
    templ->FileName = ATemplateFilename;
    templ->Layers = ATemplateLayers;
    const TExportOutput output = CaptureOutput(templ, AOutputImageType, AQuality, ABarCode,
                                               ASkipImagesWithMissingPhotos, Apdf != nullptr);
    // A non-empty file that may not be overwritten is kept: false is returned and nothing is
    // rendered. A zero-byte file is made again.
    if (!AOverwrite && TExportOutputs::OutputExists(output.FileName)) return false;
    const TExportRendered rendered = TExportOutputs::Render(output, ADoc, AView);
    QString error;
    // Any failure of Write, including a Failed render, is raised as EFileError.
    if (!TExportOutputs::Write(output, rendered, Apdf, &error)) throw EFileError(error);
    // True only when an image was written. A kept file and the empty file left for a missing photo
    // both give false.
    return rendered.Outcome == TExportRendered::TOutcome::Image;
}

void TMatJob::SaveBitmapWithMetaData(const QString& AFilename, const QImage& ABitmap, int AQuality,
                                     const QString& ABarCode)
{
    TExportOutput output;
    output.FileName = AFilename;
    // The extension picks the format. Example: "card.PNG" gives Png, and an empty extension gives
    // JPEG.
    const QString ext = nPath::ExtractFileExt(AFilename);
    if (!TExportOutputs::FormatOf(ext, output.Format))
        throw EFileError(
            QStringLiteral("Cannot write \"%1\": \"%2\" is no picture format that can be written.")
                .arg(AFilename, ext));
    TExportRendered rendered;
    QString error;
    // A resolution of 0 marks the DPI as unknown.
    rendered.FileBytes = TExportOutputs::Encode(ABitmap, output.Format, AQuality, ABarCode, 0, &error);
    // A failed encoding goes through Write as a Failed outcome, so Write returns Encode's own
    // reason.
    rendered.Outcome =
        rendered.FileBytes.isEmpty() ? TExportRendered::TOutcome::Failed : TExportRendered::TOutcome::Image;
    rendered.Error = error;
    if (!TExportOutputs::Write(output, rendered, nullptr, &error)) throw EFileError(error);
}

void TMatJob::AddBitmapToPdf(TPdfWriter& Apdf, const QImage& ABitmap)
{
    QString error;
    if (!Apdf.AddPage(TPdfImage::FromPixels(ABitmap), &error)) throw EFileError(error);
}
