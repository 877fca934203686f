#pragma once
// One vocabulary for file names (TnPath) and file operations (TnFile). Both are families of
// static functions; the rest of the program calls them through the aliases nPath and nFile.
//
// Path rules that the job folder, the layout files' relative image names and the export names
// depend on:
//  - results use the native delimiter ("\" on Windows, "/" elsewhere); on Windows "/" and the
//    ":" of a drive prefix also end a component when a path is taken apart;
//  - relative paths read from stored files may use either "/" or "\" on every platform;
//  - nothing here changes the process's current folder: relative paths are resolved lexically;
//  - folder and file listings are sorted by name without regard to case.

#include <QChar>
#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QStringList>

class TnPath
{
public:
    // The native path delimiter.
    static QChar PathDelim();

    // The all-users Documents folder with a trailing delimiter. Windows: the shell's public
    // Documents folder. Elsewhere: $VEMITRA_DOCUMENTS when set, else the user's Documents
    // folder, else the home folder. Never a lone delimiter.
    static QString GetSharedDocumentsPath();
    // The user's Documents folder with a trailing delimiter (home when there is none).
    static QString GetDocumentsPath();
    static QString GetAppFileName();
    // The program file's folder with a trailing delimiter.
    static QString GetAppPath();

    // Adds the delimiter unless the text ends with one ("" becomes a lone delimiter).
    static QString IncludeTrailingPathDelimiter(const QString& APath);
    // Removes one trailing delimiter.
    static QString ExcludeTrailingPathDelimiter(const QString& APath);

    // Everything before the last delimiter ("" for a bare name); a root keeps its delimiter.
    // With AAddDelimiter a non-empty result ends with a delimiter.
    static QString ExtractFilePath(const QString& AFileName, bool AAddDelimiter);
    // The part after the last delimiter.
    static QString ExtractFileName(const QString& AFileName);
    // The file name without folder and without the extension that starts at its last dot.
    static QString ExtractFileNameWithoutExt(const QString& AFileName);
    // The extension with its dot ("" when the name has no dot).
    static QString ExtractFileExt(const QString& AFileName);
    // Everything after the name's last dot replaced by AExtension without its leading dot; a name
    // without a dot gets one first ("Metadata.csv", ".gporiginal.csv" -> "Metadata.gporiginal.csv").
    static QString ChangeFileExt(const QString& AFileName, const QString& AExtension);
    // The file name of AFileName in the folder APath.
    static QString ChangeFilePath(const QString& AFileName, const QString& APath);
    // The folder of APathWithFilename combined with the file name of AFileName.
    static QString ChangeFilename(const QString& APathWithFilename, const QString& AFileName);
    // Folder (with delimiter) plus file name without extension.
    static QString ExtractPathAndFileNameWithoutExt(const QString& AFileName);
    // The drive part ("C:" or "\\server\share" on Windows; "" elsewhere).
    static QString ExtractFileDrive(const QString& APath);

    // Joins two parts with exactly one delimiter; a rooted APath2 is returned unchanged and an
    // empty part yields the other. Characters not allowed in paths raise EArgumentError.
    static QString Combine(const QString& APath1, const QString& APath2);
    // Folds the parts left to right with Combine; no parts give "".
    static QString Combine(const QStringList& AParts);

    // DestPath relative to the folder BasePath, with ".." steps where needed. A path on another
    // drive, a relative DestPath or an empty BasePath gives DestPath unchanged.
    static QString AbsToRelPath(const QString& BasePath, const QString& DestPath);
    // The absolute form of ARelPath taken relative to the folder ABasePath, resolved lexically
    // (the folder need not exist). An absolute ARelPath is only normalised.
    static QString RelToAbsPath(const QString& ABasePath, const QString& ARelPath);
    // The folder part of AFileName made relative to BasePath, combined with the file name.
    static QString AbsToRelPathWithFilename(const QString& BasePath, const QString& AFileName);
    // The folder part of AFileName made absolute against BasePath, combined with the file name;
    // a bare file name is combined with BasePath directly.
    static QString RelToAbsPathWithFilename(const QString& BasePath, const QString& AFileName);

    // The name of the folder that holds APath ("...\JobA\Job.VemitraJob" -> "JobA"); for a folder
    // path that ends with a delimiter, that folder's own name.
    static QString ExtractParentPathname(const QString& APath);
    // Without a trailing delimiter, the last component.
    static QString ExtractPathname(const QString& APath);
    // The folder above the one holding APath, with a trailing delimiter.
    static QString ExtractParentPath(const QString& APath);

    // Equal after removing one trailing delimiter, letter case ignored.
    static bool IsSamePath(const QString& APath1, const QString& APath2);
    static bool SamePath(const QString& APath1, const QString& APath2);

    // Whether the file name (without folder) matches the wildcard mask ("*", "?", "[...]"),
    // letter case ignored / matches any of the masks.
    static bool MatchesMask(const QString& AFileName, const QString& AMask);
    static bool MatchesMasks(const QString& AFileName, const QStringList& AMasks);

    // Clears ASLDst and adds the full path of every sub-folder of APath whose name matches
    // ASearchPattern (on all levels when ARecursive; a folder is followed by its sub-folders).
    // A missing APath raises EDirectoryError.
    static void BuildFolderList(QStringList& ASLDst, const QString& APath, const QString& ASearchPattern,
                                bool ARecursive);
    static QStringList GetFolders(const QString& APath, const QString& ASearchPattern, bool ARecursive);
    // The same for files.
    static void BuildFileList(QStringList& ASLDst, const QString& APath, const QString& ASearchPattern,
                              bool ARecursive);
    static QStringList GetFiles(const QString& APath, const QString& ASearchPattern, bool ARecursive);

    // The roots of the file system ("C:\" ... on Windows, "/" elsewhere).
    static void DriveLetters(QStringList& AList);
    // The next / previous sibling folder of APath in listing order; "" at the ends or when APath
    // is not found among its parent's sub-folders.
    static QString SiblingNext(const QString& APath);
    static QString SiblingPrev(const QString& APath);

    // Every character of \ / : * ? " < > | and the control characters replaced by AReplacementChar.
    static QString ReplaceNonFilenameChars(const QString& AFileName, QChar AReplacementChar);

    // A multi-line diagnostic text of the results of the path functions for two sample names.
    static QString DebugStr();
};

class nPath : public TnPath
{
};

class TnFile
{
public:
    // Whether the file exists (links followed); false for folders.
    static bool FileExists(const QString& AFileName);
    // With AForceDirectories, creates the target's folder first; then copies, replacing an
    // existing target only with AOverwrite. A failed copy (existing target without AOverwrite,
    // missing source, target not writable) raises EInOutError with the system's message. The
    // result is whether the target exists afterwards.
    static bool FileCopy(const QString& AFilenameSrc, const QString& AFilenameDst, bool AOverwrite,
                         bool AForceDirectories);
    // Moves the file; with AOverwrite an existing target is deleted first. True when the source is
    // gone and the target exists.
    static bool FileMove(const QString& AFilenameSrc, const QString& AFilenameDst, bool AOverwrite,
                         bool AForceDirectories);
    // Deletes the file, or, when ATrashSubDir is given, moves it into that sub-folder of its folder
    // (created when missing; hidden with AHideTrashDir where the platform has a hidden attribute).
    // True when the file is gone from its place.
    static bool FileDelete(const QString& AFileName, const QString& ATrashSubDir = QString(),
                           bool AHideTrashDir = false);
    // The size in bytes; -1 when it cannot be read (a missing file).
    static qint64 FileSize(const QString& AFileName);
    // Creates the file or truncates it to length 0. Failure raises EOSError with the system text.
    static void CreateEmptyFile(const QString& AFileName, bool AForceDirectories);
    // Creates the folder and its missing parents; true on success or when it exists.
    static bool ForceDirectories(const QString& ADir);
    static bool ForceDirectoriesOfFile(const QString& AFileName);

    // Backup copies sit next to the file with an extension starting with ".~": "a.~csv", then
    // "a.~1~csv", "a.~2~csv" ... CalcBackupFileName gives the first free name; FileBackup copies
    // the file there and returns that name ("" when the file is missing or the copy fails).
    static QString CalcBackupFileName(const QString& AFileName);
    static QString FileBackup(const QString& AFileName);
    static bool IsBackupFileName(const QString& AFileName);

    static bool FileSetAttr(const QString& AFileName, QFileDevice::Permissions APermissions);
    // Tries to open the file for exclusive writing every ACheckFrequencyMSecs until it succeeds or
    // ATimeOutMSecs / ACheckFrequencyMSecs tries are used up (at least one try).
    static bool FileWaitForAccess(const QString& AFileName, int ATimeOutMSecs, int ACheckFrequencyMSecs);

    // The last-write time in local time; invalid when the file is missing.
    static QDateTime GetLastWriteTime(const QString& AFileName);
    static bool SetLastWriteTime(const QString& AFileName, const QDateTime& ADateTime);
    static QDateTime FileDateTime(const QString& AFileName);

    // The temporary folder with a trailing delimiter.
    static QString GetTempPath();

    // File names that start with a 14-digit "yyyymmddhhnnss" time stamp.
    static bool FilenameHasDateTime(const QString& AFileName);
    // The stamp of the file name (without folder); invalid when it has none.
    static QDateTime DateTimeFromFilename(const QString& AFileName);
    // The stamp of ADateTime followed by AFileName.
    static QString DateTimeToFilename(const QDateTime& ADateTime, const QString& AFileName = QString());

    // Appends / writes the text in UTF-16 (little endian, byte-order mark at the start of the file).
    // False when the text could not be written whole; an append then leaves the file as it was.
    static bool TextAppend(const QString& AFileName, const QString& AText);
    static bool TextWrite(const QString& AFileName, const QString& AText);

    // Whether the file's text contains AText (letter case ignored); with AAtLineStart only at the
    // start of a line. Encoding by byte-order mark, else the 8-bit code page.
    static bool FindTextInFile(const QString& AFileName, const QString& AText, bool AAtLineStart);
    // The files of the list / of the folder (pattern, recursion as GetFiles) that contain AText.
    static QStringList FindTextInFileList(const QStringList& AFileNames, const QString& AText,
                                          bool AAtLineStart);
    static QStringList FindTextInFiles(const QString& APath, const QString& ASearchPattern,
                                       const QString& AText, bool AAtLineStart, bool ARecursive);

    // Saves the lines (each followed by CR LF; 8-bit, or UTF-8 with BOM when a character does
    // not fit) atomically, creating the folder first. False when the save failed.
    static bool StringListSaveToFile(const QStringList& AList, const QString& AFileName);

    // Creates AFileName as a lock when it does not exist yet and returns its handle; -1 when it
    // exists or cannot be created. UnlockFile closes the handle (the file stays).
    static int LockFile(const QString& AFileName);
    static void UnlockFile(int AHandle);
};

class nFile : public TnFile
{
};
