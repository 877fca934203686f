#pragma once
// The job: one photo production in a folder of its own. The job file "Job.VemitraJob" holds the
// job data (service login and chosen service job, export settings), the attached templates with
// their output settings and the stored per-output corrections; the Import folder holds the
// participant table "Metadata.csv" and the downloaded photos; the Export folder the outputs.
//
// Job folder layout:
//   <working folder>/<job>/Job.VemitraJob
//   <working folder>/<job>/Import/Metadata.csv and the imported photos (MakeImportFilename)
//   <working folder>/<job>/Export/ the exported images
//   <working folder>/<job>/*.Tessora, the job's copies of its templates

#include "Obj.CsvList.h"
#include "Obj.ExportOutput.h"
#include "Sys.StringList.h"
#include "ToolClass.nRttiTools.h"
#include "ToolClass.nStringList.h"
#include "ToolObj.nGenericObjectList.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QImage;
class TDocTree;
class TDocView;
class TFilteredLists;
class TMatJob;
class TPdfWriter;

// How exported images are assigned to albums of the photo service.
enum class TOutputAlbumType : uint8_t { Flat, Template, Team, Code };
VEMITRA_ENUM_NAMES(TOutputAlbumType, "Flat", "Template", "Team", "Code");

// One template of the job. A new item has empty texts and false flags.
class TTmpItem
{
public:
    // The names of the template line's pairs, which the merge cursor reads too.
    static inline const QString KeyIsChecked = QStringLiteral("IsChecked");
    static inline const QString KeyFilename = QStringLiteral("Filename");
    static inline const QString KeyOutputAlbumName = QStringLiteral("OutputAlbumName");
    static inline const QString KeyOutputFormat = QStringLiteral("OutputFormat");
    static inline const QString KeyOutputImageType = QStringLiteral("OutputImageType");
    static inline const QString KeyOutputIsComposite = QStringLiteral("OutputIsComposite");
    static inline const QString KeyLoopGroupPhoto = QStringLiteral("LoopGroupPhoto");
    static inline const QString KeyLoopIndivPhoto = QStringLiteral("LoopIndivPhoto");

    // Shown and stored by the template screen; the merge takes every template regardless.
    bool IsChecked = false;
    // The layout file, relative to the job folder (normally the bare name of the job's copy).
    QString FileName;
    // Album name of the outputs when the export groups them by template.
    QString OutputAlbumName;
    // ".jpg" or ".png".
    QString OutputFormat;
    // "individual" or "group".
    QString OutputImageType;
    bool OutputIsComposite = false;
    // One output per group photo of the album, instead of one for all.
    bool LoopGroupPhoto = false;
    // One output per photo of the participant, instead of one for all.
    bool LoopIndivPhoto = false;

    // Comma text of "IsChecked", "Filename", "OutputAlbumName", "OutputFormat", "OutputImageType",
    // "OutputIsComposite", "LoopGroupPhoto", "LoopIndivPhoto" in this order, Booleans as
    // "True"/"False".
    QString AsStr() const;
    // Reads such a text; what a damaged text lacks takes the defaults: true for a flag whose pair
    // is missing or no Boolean, empty for a text.
    void SetAsStr(const QString& AValue);
};

// The job's templates. Indexes outside 0..Count-1 raise EArgumentError.
class TTmpList : public TnGenericObjectList<TTmpItem>
{
public:
    // The job whose folder resolves the relative file names; set by TMatJob.
    TMatJob* MatJob = nullptr;

    // Appends a template; returns its index.
    int AddTemplate(const QString& AFilenameWithRelPath, bool AIsChecked);
    QString GetAsStr(int AIndex) const;
    void SetAsStr(int AIndex, const QString& AValue);
    QString GetFilenameWithRelPath(int AIndex) const;
    void SetFilenameWithRelPath(int AIndex, const QString& AValue);
    // The stored name made absolute against the job folder.
    QString GetFilenameWithAbsPath(int AIndex) const;
    // Stores AValue relative to the job folder.
    void SetFilenameWithAbsPath(int AIndex, const QString& AValue);
    // The first template whose file name (without folder) equals that of AFilename, letter case
    // ignored; -1 when none.
    int ItemIndexOfFilenameNoPath(const QString& AFilename) const;

private:
    TTmpItem& Item(int AIndex) const;
    QString FolderJob() const;
};

// What TMatJob::ReloadCsvIfChanged found when it compared the participant table's file with the
// one the job last read or wrote.
struct TCsvReload
{
    enum class TKind : uint8_t {
        // The same bytes (or still no file): nothing was read.
        Unchanged,
        // Other bytes: the table holds them now.
        Reread,
        // The same, and rows have quotes that are not closed; Message names their lines.
        OpenQuotes,
        // The file is there but cannot be read: the rows held stay; Message names the file and
        // the system's reason.
        Unreadable,
        // The file was deleted: the table is empty.
        Gone,
    };
    TKind Kind = TKind::Unchanged;
    // What the operator is told ("Title|Message"); empty when there is nothing to tell.
    QString Message;

    // Whether the table now holds other rows, so that what shows them must start again.
    bool RowsReplaced() const
    {
        return Kind == TKind::Reread || Kind == TKind::OpenQuotes || Kind == TKind::Gone;
    }
    // Whether the rows held are the file's: all but a file that changed and cannot be read.
    bool RowsAsOnDisk() const { return Kind != TKind::Unreadable; }
};

// How TMatJob::SaveCsvLines ended.
enum class TCsvSave : uint8_t {
    Saved,
    // The file had changed on disk and was not to be replaced: the file and the table are as
    // they were.
    Kept,
    // The write failed (reported by the table): the file and the table are as they were.
    Failed,
};

class TMatJob
{
public:
    TMatJob();
    virtual ~TMatJob();
    TMatJob(const TMatJob&) = delete;
    TMatJob& operator=(const TMatJob&) = delete;

    // name=value lines; names other than the job keys stay and are written back. Keys and their
    // reading when missing: "GpJobID" (0), "GpJobName", "GpJobInternalName", "GpUserName",
    // "GpPassword", "ImportSelectedAlbums", "ExportAlbumNames" (empty), "OverwriteExisting"
    // (true), "SkipIfImageMissing" (false). A new job's stored values are the main window's
    // business, so this object never adds any of them itself.
    TnStringList& JobData() { return FJobData; }
    const TnStringList& JobData() const { return FJobData; }
    // The participant table, delimiter ","; a file whose header line holds no "," outside quotes
    // but ";" or a tab is read with that separator and written with "," at its next save.
    TCsvList& CsvList() { return FCsvList; }
    const TCsvList& CsvList() const { return FCsvList; }
    TTmpList& TmpList() { return FTmpList; }
    const TTmpList& TmpList() const { return FTmpList; }
    // Stored corrections: one line per corrected output, "<export base name>=<corrected items>".
    // A plain list with strict delimiting (setting a value to the empty text deletes the line).
    TStringList& Edits() { return FEdits; }
    const TStringList& Edits() const { return FEdits; }
    // The merge cursor over this job.
    TFilteredLists& Lists() { return *FLists; }
    // Full path of the job file; empty when no job is loaded.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }

    // Empties the job data, templates, participant table and corrections and the file name. The
    // merge cursor keeps its state until a screen initialises it again.
    void Clear();

    // Reads a job from name=value lines and sets FileName. The lines read ("TmpCount", "Tmp<i>",
    // "EditCount", "Edit<i>") are deleted from AList; the job data are the remaining lines.
    void LoadFromStringList(TStringList& AList, const QString& AFilename);
    void LoadFromString(const QString& AText, const QString& AFilename);
    // A byte-order mark decides the encoding, else Windows-1252. Raises EReadError when the
    // stream cannot be read.
    void LoadFromStream(QIODevice& AStream, const QString& AFilename);
    // Raises EFileError when the file is missing or cannot be opened.
    void LoadFromFile(const QString& AFilename);

    // The job file's lines: the job data, "TmpCount", "Tmp<i>", "EditCount", "Edit<i>"; a pair whose
    // name AList already holds replaces that line in place. A CR LF, CR or LF inside a job data
    // line, a template line or a correction is written as a space, so that every value is one
    // line. The file name arguments of the savers are not used; they mirror the loaders.
    void SaveToStringList(TnStringList& AList, const QString& AFilename = QString()) const;
    // The job file's text, every line ended by CR LF; also the main window's snapshot.
    QString SaveToString(const QString& AFilename = QString()) const;
    // Windows-1252 when every character fits, else UTF-8 with byte-order mark. A null stream
    // writes nothing. A failure shows "Error in TMatJob.SaveToStream"; the result is whether
    // everything was written.
    bool SaveToStream(QIODevice* AStream, const QString& AFilename = QString()) const;
    // Writes to AFilename, or to FileName when AFilename is empty (nothing when both are). The
    // file is replaced atomically: after a failure, reported as by SaveToStream, the old file is
    // whole. FileName does not change.
    bool SaveToFile(const QString& AFilename = QString()) const;

    // The folder of FileName with a trailing delimiter; the others are built on it, without a
    // trailing delimiter. All empty when no job is loaded.
    QString FolderJob() const;
    QString FolderImport() const;
    QString FolderExport() const;
    // FolderImport/Metadata.csv.
    QString FilenameCsv() const;

    // The participant table is also edited with other programs while the job is loaded. The job
    // remembers the table file's content (a hash of its bytes: size and time alone miss a
    // same-size save within a file system's time resolution) whenever it reads or writes it, so
    // that it can tell whether the file on disk is still the table it holds: the bytes it read,
    // or the bytes it wrote itself, never what it finds on disk after its own write (another
    // program may have saved in between). Clear forgets it.

    // Loads the table when the file exists (true); otherwise empties it (false). Raises
    // EFileError, the table unchanged, when the file is there but cannot be read.
    bool LoadCsvFromFile(const QString& AFilename);
    // Loads FilenameCsv when it exists (true); otherwise leaves the table alone. Raises
    // EFileError as LoadCsvFromFile does.
    bool LoadCsvFile();
    // Writes the table to FilenameCsv; false (reported by the table) on failure.
    bool SaveCsvFile();
    // Writes the lines (header first, comma-delimited) to FilenameCsv, then takes them as the
    // table. Just before the new file replaces the old one, the file is looked at once more:
    // when it is no longer the file last read or written, AReplaceChanged is asked (none: it is
    // replaced), and asked again should the file change once more while it asks; false keeps
    // the file (Kept).
    TCsvSave SaveCsvLines(TStringList& ALines, const std::function<bool()>& AReplaceChanged = nullptr);
    // Reads FilenameCsv again when it is not the file last read or written: other bytes, made or
    // deleted outside. Nothing happens without a loaded job. A table read before Clear is never
    // the same, so the first call after loading a job always reads. Whatever it finds besides
    // Unchanged is told to OnCsvReload.
    TCsvReload ReloadCsvIfChanged();
    // Whatever is about to use the participant rows for a run (an export, the upload's
    // preparation, the save of one output) calls this first, so that no run works on rows that
    // differ from the file: the table is read again when its file changed (ReloadCsvIfChanged),
    // and then the merge cursor starts again at its first output. RowsAsOnDisk false: the file
    // changed and cannot be read, and the run must not start.
    TCsvReload RowsForRun();
    // Whether FilenameCsv is no longer the file last read or written (also when it cannot be
    // read); nothing is read into the table.
    bool CsvFileChanged() const;
    // Told what ReloadCsvIfChanged found whenever the file was not the one the job knows, whoever
    // looked: the window shows the operator its message.
    std::function<void(const TCsvReload&)> OnCsvReload;

    int ImageCountCsv() const;
    // Rows whose imported photo file exists.
    int ImageCountFiles() const;
    // The same over the rows of ARows (a table with the service export's "photo" and "photo_id"
    // columns). Where AKnown has a verdict on a row's photo (true: whole), it counts instead of the
    // look at the file.
    int ImageCountFiles(const TCsvList& ARows,
                        const std::function<std::optional<bool>(int ARow)>& AKnown) const;
    // The local file of an imported photo in FolderImport (TnImportName's rule).
    QString MakeImportFilename(const QString& APhotoFilename, const QString& APhotoID) const;
    // The value named by "ExportAlbumNames"; empty or unknown text gives the out-of-range 255.
    TOutputAlbumType GetOutputAlbumType() const;

    // The album naming of the export: GetOutputAlbumType, where an empty or unknown text reads
    // as Flat (the text itself stays as it is).
    TOutputAlbumType ExportAlbumType() const;

    // --- Outputs: the merge cursor's current combination under a template ATemplateFilename
    // (absolute, the cursor's "Filename"). Its pieces: P the current participant photo's "photo"
    // without folder and last extension ("NoIndivPhoto" without one), A the current album's
    // "album" ("NoGroup"), C the current participant's "Access Code" ("NoIndiv"), G the current
    // group photo's "photo" like P ("NoGroupPhoto"), H1 = HashShort32(T + A),
    // H2 = HashShort32(G + P), S "_MM" for a composite template, else "_MISC"; folders are cut at
    // "/", "\" and ":" on every platform. In P and C the characters that no file name may hold
    // (/\:*?"<>| and control characters) then become "_".

    // N = P + "_" + H1 + "_" + C + "_" + H2 + S: the output's name without extension, which
    // also keys its stored correction.
    QString MakeExportName(const QString& ATemplateFilename);
    // FolderExport, the delimiter, N, "." and the current template's "OutputFormat" without its
    // leading dots (".jpg" when empty).
    QString MakeExportFilename(const QString& ATemplateFilename);
    // MakeExportFilename of the cursor's current template: the file of the current output.
    QString CurrentExportFilename();
    // Puts the merge cursor on the first combination whose output is AExportFilename (as
    // CurrentExportFilename gives it); without one, on its first combination, and false.
    bool MoveToOutput(const QString& AExportFilename);
    // The album of the current output by ExportAlbumType: Flat "IDCard"; Template the current
    // template's "OutputAlbumName" (empty without a template); Team the current album's "album"
    // ("_NoGroup" without an album); Code the current participant's "Access Code" ("_NoIndiv"
    // without a participant).
    QString MakeExportAlbumName();

    // Stored corrections of the current output, by its name N (letter case ignored). The index
    // of its line in Edits, -1 when none.
    int IndexOfEditedDoc(const QString& ATemplateFilename);
    // The stored correction's item comma text; empty when none.
    QString EditedDoc(const QString& ATemplateFilename);
    // Applies the stored correction to ADoc (items whose hash it lists take its settings, others
    // stay); false when there is none. Observers are not told.
    bool LoadEditedDoc(TDocTree& ADoc, const QString& ATemplateFilename);
    // Stores ADoc's items as the correction, replacing the line in place or appending one.
    void SaveEditedDoc(TDocTree& ADoc, const QString& ATemplateFilename);
    void RemoveEditedDoc(const QString& ATemplateFilename);

    // Every output starts from its template's layers (ATemplateLayers, the template's item comma
    // text; nothing when empty), then takes its own correction (none when empty), so that no
    // correction reaches another output. Raises EConvertError for a line that cannot be read.
    // Observers are not told.
    static void ApplyOutputLayers(TDocTree& ADoc, const QString& ATemplateLayers, const QString& ACorrection);
    // The same with the current output's stored correction.
    void StartOutputDoc(TDocTree& ADoc, const QString& ATemplateLayers, const QString& ATemplateFilename);
    // Gives ADoc the current combination's placeholder values and every observer of ADoc a
    // refresh of every item. (Fitting the page into a window's view is the window's.)
    void RepaintDoc(TDocTree& ADoc);
    static void RepaintDoc(TDocTree& ADoc, const QStringList& APlaceholders);

    // Everything an output needs, copied from the cursor: name, template, correction,
    // placeholder values, format, the comment (ABarCode, none for image type "group"), the
    // flags, its album and photo type. Step is Render. Raises EConvertError when the current
    // template's format is neither JPEG nor PNG.
    TExportOutput CaptureOutput(const std::shared_ptr<const TExportTemplate>& ATemplate,
                                const QString& AOutputImageType, int AQuality, const QString& ABarCode,
                                bool ASkipImagesWithMissingPhotos, bool AToPdf);

    // Writes the current output (capture, render, write in a row) with ADoc, which holds the
    // template and is shown by AView. ATemplateLayers are the template's layers (see
    // ApplyOutputLayers). Without AOverwrite an existing file is left and nothing is rendered.
    // True only when an image was rendered and written; a missing photo with skipping on leaves
    // an empty file (false). AOutputIsComposite is not used: the name takes the flag from the
    // cursor's template. Raises EFileError (naming the file and the reason) when the output
    // cannot be rendered or written.
    bool SaveDocImage(TDocTree& ADoc, TDocView& AView, const QString& ATemplateLayers,
                      const QString& ATemplateFilename, const QString& AOutputImageType,
                      bool AOutputIsComposite, int AQuality, const QString& ABarCode, bool AOverwrite,
                      bool ASkipImagesWithMissingPhotos, TPdfWriter* Apdf);
    // Encodes the bitmap by AFilename's extension (".png" PNG, else JPEG at AQuality) with
    // ABarCode as its user comment and writes it, its folder created; raises EFileError.
    static void SaveBitmapWithMetaData(const QString& AFilename, const QImage& ABitmap, int AQuality,
                                       const QString& ABarCode);
    // Adds the bitmap as a page of its pixel size; raises EFileError.
    static void AddBitmapToPdf(TPdfWriter& Apdf, const QImage& ABitmap);

    // The output format stored in a layout file: the "OutputFormat" of the page line's
    // "MiscSettings" (the third line of the file's text block). ".jpg" when the file names none,
    // has fewer than three lines or its page line cannot be read. Raises EFileError when the
    // file cannot be opened.
    static void ExtractPageInfo(const QString& ATemplateFilename, QString& AOutputFormat);

private:
    TnStringList FJobData;
    TCsvList FCsvList;
    TTmpList FTmpList;
    TStringList FEdits;
    std::unique_ptr<TFilteredLists> FLists;
    QString FFileName;
    // The participant table's file as last read or written: its name and the hash of its bytes
    // (empty: there was no file).
    QString FCsvKnownFile;
    QByteArray FCsvKnownHash;

    // Reads AFilename into the table; false, nothing changed, when there is no such file. Raises
    // EFileError when it is there but cannot be read.
    bool ReadCsv(const QString& AFilename);
    // The table is read from ABytes, the content of AFilename.
    void TakeCsvBytes(const QString& AFilename, const QByteArray& ABytes);
    // The table's file is AFilename, AHash the hash of the bytes read or written (empty: there is
    // no file).
    void RememberCsvFile(const QString& AFilename, const QByteArray& AHash);
};
