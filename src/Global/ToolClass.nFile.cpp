/*
 * Path text handling and file operations for the program's job, layout and option files. TnPath
 * takes names apart and puts them together purely as text: delimiters, drives, UNC roots, relative
 * and absolute forms, and wildcard masks. It lists folder contents through one recursive helper.
 * TnFile copies, moves, deletes, backs up, time-stamps, writes and searches files, using TnPath
 * for names and the Sys helpers for text encoding, atomic writes and error types. The
 * anonymous-namespace helpers hold the platform rules that both classes rely on. Copies and
 * whole-file writes go through a temporary file, and an append that fails is rolled back to the
 * file's earlier size.
 */
#include "ToolClass.nFile.h"

#include "Sys.AtomicFile.h"
#include "Sys.DateTimeFormat.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

#include <fcntl.h>
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_WIN
// Testing kWindows in ordinary conditions, rather than behind #ifdef, keeps both branches of each
// helper compiling on every platform while only one of them takes effect.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// On Windows both "\" (QDir::separator) and "/" delimit; elsewhere only "/" does.
bool isDelimiter(QChar c)
{
    return c == QDir::separator() || (kWindows && c == QLatin1Char('/'));
}

// Where a path component ends when a name is taken apart; on Windows also after a drive's ":".
bool isComponentEnd(QChar c)
{
    return isDelimiter(c) || (kWindows && c == QLatin1Char(':'));
}

// Returns the index of the last delimiter (or, on Windows, of a drive colon), or -1 when there is
// none. The file name starts one past it: on Windows "C:a.txt" gives 1, so the name is "a.txt".
qsizetype lastComponentEnd(const QString& APath)
{
    for (qsizetype i = APath.size() - 1; i >= 0; --i)
        if (isComponentEnd(APath.at(i))) return i;
    return -1;
}

// Only a letter followed by ":" counts, and only on Windows; "1:" or a lone "C" does not.
bool hasDrive(const QString& APath)
{
    return kWindows && APath.size() >= 2 && APath.at(1) == QLatin1Char(':') && APath.at(0).isLetter();
}

// Rooted means anchored to a root or a drive, not necessarily fully absolute. "\x" and "C:x" are
// rooted, so Combine lets them replace the first part.
bool isRooted(const QString& APath)
{
    return (!APath.isEmpty() && isDelimiter(APath.at(0))) || hasDrive(APath);
}

// On Windows a path is absolute only with a drive and a delimiter ("C:\x") or with a UNC start
// ("\\server"); "C:x" and "\x" are not. Elsewhere a leading "/" is enough.
bool isAbsolute(const QString& APath)
{
    if (kWindows)
        return (hasDrive(APath) && APath.size() > 2 && isDelimiter(APath.at(2))) ||
               (APath.size() > 1 && isDelimiter(APath.at(0)) && isDelimiter(APath.at(1)));
    return APath.startsWith(QLatin1Char('/'));
}

// Windows rejects control characters and " < > |; other platforms reject only the null character.
// ":", "*" and "?" pass here because they can appear in drives and masks.
bool isInvalidPathChar(QChar c)
{
    if (kWindows)
        return c.unicode() < 32 || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
               c == QLatin1Char('|');
    return c.isNull();
}

// Throws EArgumentError, naming the whole path, as soon as any character is illegal. Combine runs
// this check on both of its operands before joining them.
void checkPathChars(const QString& APath)
{
    if (std::any_of(APath.begin(), APath.end(), isInvalidPathChar))
        throw EArgumentError(QStringLiteral("Illegal characters in path: \"%1\"").arg(APath));
}

// A relative path as stored in a job or layout file, written on any platform: both "/" and "\"
// separate components. The result uses "/" (Qt's internal form).
QString storedToInternal(QString APath)
{
    return APath.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Sets how AbsToRelPath compares path components when it looks for their common prefix:
// case-insensitive on Windows, case-sensitive elsewhere.
Qt::CaseSensitivity fileNameCase()
{
    return kWindows ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// The root prefix of an internal ("/"-separated) absolute path ("/", "C:/" or "//server/share/")
// and its components below the root, with "." and ".." resolved lexically. ".." never climbs
// above the root, as the operating system's own resolution does.
struct TSplitPath
{
    QString Root;
    QStringList Parts;
};

// Expects "/" separators. A UNC path takes its first two components as the root, and a drive
// letter is upper-cased ("c:/x" gets the root "C:/"). Empty components are skipped, so "a//b"
// gives two parts. Example: "/a/b/../c/./d" gives the root "/" and the parts a, c, d, while "/.."
// gives no parts at all.
TSplitPath splitAbsolute(const QString& AInternal)
{
    TSplitPath result;
    QString rest = AInternal;
    // When a UNC path has fewer than two components, value() yields empty strings, so "//srv" gets
    // the root "//srv//".
    if (kWindows && AInternal.startsWith(QLatin1String("//"))) {
        const QStringList unc = AInternal.mid(2).split(QLatin1Char('/'));
        result.Root =
            QStringLiteral("//") + unc.value(0) + QLatin1Char('/') + unc.value(1) + QLatin1Char('/');
        rest = unc.mid(2).join(QLatin1Char('/'));
    } else if (kWindows && hasDrive(AInternal)) {
        result.Root = AInternal.left(2).toUpper() + QLatin1Char('/');
        // mid(2) keeps the delimiter that follows the drive; the split below skips the empty
        // component that it leaves.
        rest = AInternal.mid(2);
    } else {
        result.Root = QStringLiteral("/");
    }
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!result.Parts.isEmpty()) result.Parts.removeLast();
            continue;
        }
        result.Parts << part;
    }
    return result;
}

// Converts back to native separators. A path with no parts is just its root, for example "C:\".
QString joinAbsolute(const TSplitPath& APath)
{
    return QDir::toNativeSeparators(APath.Root + APath.Parts.join(QLatin1Char('/')));
}

// Checks for both "/" and "\" on every platform, because a path handed in may use either form.
bool endsWithDelimiter(const QString& APath)
{
    return !APath.isEmpty() && (isDelimiter(APath.back()) || APath.back() == QLatin1Char('/') ||
                                APath.back() == QLatin1Char('\\'));
}

// Appends matches to ADst depth-first: an entry that passes is added before its own contents are
// listed. Entries are sorted by name, ignoring case, with folders after files. AFolders chooses
// whether folders or files are collected, but the recursion looks into folders in both cases.
// Hidden and system entries are included.
void listEntries(QStringList& ADst, const QString& APath, const QString& ASearchPattern, bool ARecursive,
                 bool AFolders)
{
    const QDir dir(APath);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
    for (const QFileInfo& entry : entries) {
        const QString full = nPath::Combine(APath, entry.fileName());
        const bool isDir = entry.isDir();
        // The mask is matched against the entry's name only, not against its full path.
        if (isDir == AFolders && nPath::MatchesMask(entry.fileName(), ASearchPattern)) ADst << full;
        // Links to folders are not followed: a link to an ancestor would never end.
        if (ARecursive && isDir && !entry.isSymLink())
            listEntries(ADst, full, ASearchPattern, true, AFolders);
    }
}

// A missing path, or one that is not a folder, throws EDirectoryError. An existing empty folder
// gives an empty list.
QStringList listOf(const QString& APath, const QString& ASearchPattern, bool ARecursive, bool AFolders)
{
    if (APath.isEmpty() || !QFileInfo(APath).isDir())
        throw EDirectoryError(QStringLiteral("The folder \"%1\" does not exist").arg(APath));
    QStringList result;
    listEntries(result, APath, ASearchPattern, ARecursive, AFolders);
    return result;
}

// Finds the folder next to APath among its parent's subfolders, in the listing's name order, with
// AStep +1 or -1. Example: with subfolders A, B and C and APath ending in "B\", the result is C
// for +1 and A for -1. The name is compared ignoring case. The result is empty when the parent is
// missing, when APath is not found, or when the step leaves the list.
QString siblingOf(const QString& APath, int AStep)
{
    const QString path = nPath::ExcludeTrailingPathDelimiter(APath);
    const QString parent = nPath::ExtractFilePath(path, false);
    const QString name = nPath::ExtractFileName(path);
    // A root such as "/" has no parent and no name, so there is nothing to step from.
    if (parent.isEmpty() || name.isEmpty() || !QFileInfo(parent).isDir()) return QString();
    const QStringList folders = nPath::GetFolders(parent, QStringLiteral("*"), false);
    for (qsizetype i = 0; i < folders.size(); ++i)
        if (nPath::ExtractFileName(folders.at(i)).compare(name, Qt::CaseInsensitive) == 0) {
            const qsizetype j = i + AStep;
            return (j >= 0 && j < folders.size()) ? folders.at(j) : QString();
        }
    return QString();
}

QString copyError(const QString& ASrc, const QString& ADst, const QString& AReason)
{
    // Gives every copy failure the same message form, with a varying reason.
    return QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(ASrc, ADst, AReason);
}

// Opens the file for writing with nobody else allowed to open it meanwhile, and closes it again.
bool canOpenExclusively(const QString& AFileName)
{
#ifdef Q_OS_WIN
    // Share mode 0 makes the open fail while any other handle to the file is open. OPEN_EXISTING
    // makes a missing file fail instead of creating it.
    const HANDLE h =
        CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(AFileName).utf16()),
                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
#else
    // Linux has no share modes: a file that can be opened for writing is accessible.
    QFile file(AFileName);
    // ExistingOnly keeps a missing file from being created; the QFile closes the file when it goes
    // out of scope.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
#endif
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TnPath

QChar TnPath::PathDelim()
{
    // This is "\" on Windows and "/" elsewhere.
    return QDir::separator();
}

// Uses the public documents folder on Windows and the VEMITRA_DOCUMENTS environment variable
// elsewhere. When that gives nothing usable it falls back to the user's documents folder. The
// result always ends with a delimiter.
QString TnPath::GetSharedDocumentsPath()
{
    QString path;
#ifdef Q_OS_WIN
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_PublicDocuments, 0, nullptr, &known)))
        path = QString::fromWCharArray(known);
    // Runs whether or not the call succeeded, because the returned buffer has to be released in
    // both cases; freeing a null pointer does nothing.
    CoTaskMemFree(known);
#else
    path = qEnvironmentVariable("VEMITRA_DOCUMENTS");
#endif
    // A lone delimiter would put the options file and the job folders into the root.
    if (ExcludeTrailingPathDelimiter(path).isEmpty()) return GetDocumentsPath();
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(path));
}

QString TnPath::GetDocumentsPath()
{
    // Falls back to the home folder when Qt reports no documents location or only a lone
    // delimiter.
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (ExcludeTrailingPathDelimiter(path).isEmpty()) path = QDir::homePath();
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(path));
}

QString TnPath::GetAppFileName()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

QString TnPath::GetAppPath()
{
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString TnPath::IncludeTrailingPathDelimiter(const QString& APath)
{
    // Appends the native delimiter only when none already ends the path; an empty path becomes a
    // lone delimiter.
    if (!APath.isEmpty() && isDelimiter(APath.back())) return APath;
    return APath + PathDelim();
}

QString TnPath::ExcludeTrailingPathDelimiter(const QString& APath)
{
    // Removes only one trailing delimiter, so "a\\" becomes "a\".
    if (!APath.isEmpty() && isDelimiter(APath.back())) return APath.chopped(1);
    return APath;
}

QString TnPath::ExtractFilePath(const QString& AFileName, bool AAddDelimiter)
{
    // With no delimiter and no drive colon the result is empty, even when AAddDelimiter is set,
    // because the early return comes before the delimiter would be added.
    const qsizetype i = lastComponentEnd(AFileName);
    if (i < 0) return QString();
    QString result;
    // A drive colon ends the folder and is kept: "C:a.txt" gives "C:".
    if (AFileName.at(i) == QLatin1Char(':'))
        result = AFileName.left(i + 1);
    else {
        result = AFileName.left(i);
        // The root keeps its delimiter: the folder of "/y.txt" is "/", of "C:\y.txt" "C:\".
        if (result.isEmpty() || (kWindows && (result.endsWith(QLatin1Char(':')) ||
                                              std::all_of(result.begin(), result.end(), isDelimiter))))
            result = AFileName.left(i + 1);
    }
    return AAddDelimiter ? IncludeTrailingPathDelimiter(result) : result;
}

QString TnPath::ExtractFileName(const QString& AFileName)
{
    // Takes everything after the last delimiter or drive colon. The whole string is returned when
    // there is none, and an empty name when the string ends in a delimiter.
    return AFileName.mid(lastComponentEnd(AFileName) + 1);
}

QString TnPath::ExtractFileNameWithoutExt(const QString& AFileName)
{
    const QString name = ExtractFileName(AFileName);
    // Only the last dot counts: "archive.tar.gz" gives "archive.tar", and ".cfg" gives an empty
    // name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString TnPath::ExtractFileExt(const QString& AFileName)
{
    const QString name = ExtractFileName(AFileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension includes its dot: "archive.tar.gz" gives ".gz". A name without a dot gives an
    // empty extension.
    return dot < 0 ? QString() : name.mid(dot);
}

QString TnPath::ChangeFileExt(const QString& AFileName, const QString& AExtension)
{
    const qsizetype nameStart = lastComponentEnd(AFileName) + 1;
    const qsizetype dot = AFileName.lastIndexOf(QLatin1Char('.'));
    // A dot inside a folder name is ignored because it lies before nameStart. Example: "a.b\c"
    // with ".txt" gives "a.b\c.txt". The new extension may be given with or without its dot.
    const QString stem = (dot >= nameStart) ? AFileName.left(dot) : AFileName;
    const QString ext = AExtension.startsWith(QLatin1Char('.')) ? AExtension.mid(1) : AExtension;
    // No extension means no dot: a name ending in "." cannot be created on Windows.
    if (ext.isEmpty()) return stem;
    return stem + QLatin1Char('.') + ext;
}

QString TnPath::ChangeFilePath(const QString& AFileName, const QString& APath)
{
    // An empty folder leaves the bare name (relative) instead of moving it into the root.
    if (APath.isEmpty()) return ExtractFileName(AFileName);
    return IncludeTrailingPathDelimiter(APath) + ExtractFileName(AFileName);
}

QString TnPath::ChangeFilename(const QString& APathWithFilename, const QString& AFileName)
{
    // Only the name part of AFileName is used; any folder it carries is dropped.
    return ExtractFilePath(APathWithFilename, true) + ExtractFileName(AFileName);
}

QString TnPath::ExtractPathAndFileNameWithoutExt(const QString& AFileName)
{
    return ExtractFilePath(AFileName, true) + ExtractFileNameWithoutExt(AFileName);
}

// A drive path gives "C:". A UNC path gives the prefix up to the share, without a trailing
// delimiter: "\\srv\share\x" gives "\\srv\share", and "\\srv\share" is returned whole. Any other
// path gives an empty string.
QString TnPath::ExtractFileDrive(const QString& APath)
{
    if (hasDrive(APath)) return APath.left(2);
    if (kWindows && APath.size() > 2 && isDelimiter(APath.at(0)) && isDelimiter(APath.at(1))) {
        // "\\server\share"
        int delimiters = 0;
        for (qsizetype i = 2; i < APath.size(); ++i)
            if (isDelimiter(APath.at(i)) && ++delimiters == 2) return APath.left(i);
        return APath;
    }
    return QString();
}

// An empty second part returns the first. A rooted second part ("\x", or "C:x" on Windows)
// replaces the first. Example: on Windows, Combine("a", "b") is "a\b".
QString TnPath::Combine(const QString& APath1, const QString& APath2)
{
    checkPathChars(APath1);
    checkPathChars(APath2);
    if (APath2.isEmpty()) return APath1;
    if (APath1.isEmpty() || isRooted(APath2)) return APath2;
    return IncludeTrailingPathDelimiter(APath1) + APath2;
}

// Combines the parts from left to right, so a rooted part discards everything before it.
QString TnPath::Combine(const QStringList& AParts)
{
    QString result;
    for (const QString& part : AParts)
        result = Combine(result, part);
    return result;
}

// Builds the path to DestPath relative to the folder BasePath. DestPath is returned unchanged when
// either path is not absolute or when their roots differ. Example on Windows: base "C:\a\b" and
// dest "C:\a\c\d" share one part, which gives "..\c\d". Equal paths give an empty string, and a
// trailing delimiter on DestPath is kept.
QString TnPath::AbsToRelPath(const QString& BasePath, const QString& DestPath)
{
    if (BasePath.isEmpty() || !isAbsolute(BasePath) || !isAbsolute(DestPath)) return DestPath;
    const TSplitPath base = splitAbsolute(QDir::fromNativeSeparators(BasePath));
    const TSplitPath dest = splitAbsolute(QDir::fromNativeSeparators(DestPath));
    // Roots are compared ignoring case, so UNC server and share names that differ only in case
    // still match.
    if (base.Root.compare(dest.Root, Qt::CaseInsensitive) != 0) return DestPath;
    qsizetype common = 0;
    while (common < base.Parts.size() && common < dest.Parts.size() &&
           base.Parts.at(common).compare(dest.Parts.at(common), fileNameCase()) == 0)
        ++common;
    QStringList steps;
    for (qsizetype i = common; i < base.Parts.size(); ++i)
        steps << QStringLiteral("..");
    steps << dest.Parts.mid(common);
    QString result = QDir::toNativeSeparators(steps.join(QLatin1Char('/')));
    if (!result.isEmpty() && endsWithDelimiter(DestPath)) result = IncludeTrailingPathDelimiter(result);
    return result;
}

// Resolves a stored name against ABasePath, handling "." and ".." as text without going above the
// root. Example: base "C:\jobs\a" with "../b/x" gives "C:\jobs\b\x". An empty stored name gives an
// empty result.
QString TnPath::RelToAbsPath(const QString& ABasePath, const QString& ARelPath)
{
    const QString rel = storedToInternal(ARelPath);
    if (rel.isEmpty()) return QString();
    QString result;
    // A stored name that is already absolute is only normalised; its separators are converted
    // first so that "//srv/share" also counts as absolute on Windows.
    if (isAbsolute(QDir::toNativeSeparators(rel)))
        result = joinAbsolute(splitAbsolute(rel));
    else if (kWindows && rel.startsWith(QLatin1Char('/')) && hasDrive(ABasePath))
        // Rooted without a drive: the base's drive.
        result = joinAbsolute(splitAbsolute(ABasePath.left(2) + rel));
    else if (ABasePath.isEmpty() || !isAbsolute(ABasePath))
        // Nothing to resolve against: the name stays as stored, only in native form.
        return QDir::toNativeSeparators(rel);
    else
        result = joinAbsolute(splitAbsolute(QDir::fromNativeSeparators(ABasePath) + QLatin1Char('/') + rel));
    // A trailing "/" or "\" on the stored name (both are "/" by now) carries over as a trailing
    // delimiter.
    if (rel.endsWith(QLatin1Char('/'))) result = IncludeTrailingPathDelimiter(result);
    return result;
}

QString TnPath::AbsToRelPathWithFilename(const QString& BasePath, const QString& AFileName)
{
    // Only the folder is made relative and the name is kept. A bare name with no folder is
    // returned as given.
    const QString folder = ExtractFilePath(AFileName, false);
    if (folder.isEmpty()) return AFileName;
    // Example: base "C:\jobs" with "C:\jobs\sub\a.txt" gives "sub\a.txt". A file directly inside
    // the base gives the relative folder "", so only "a.txt" is left.
    return Combine(AbsToRelPath(IncludeTrailingPathDelimiter(BasePath), folder), ExtractFileName(AFileName));
}

QString TnPath::RelToAbsPathWithFilename(const QString& BasePath, const QString& AFileName)
{
    // A stored name written on any platform is put into native form first. A bare name is joined
    // to BasePath directly; otherwise only its folder is resolved.
    const QString name = QDir::toNativeSeparators(storedToInternal(AFileName));
    const QString folder = ExtractFilePath(name, false);
    if (folder.isEmpty()) return Combine(BasePath, name);
    return Combine(RelToAbsPath(BasePath, folder), ExtractFileName(name));
}

QString TnPath::ExtractParentPathname(const QString& APath)
{
    // Gives the name of the folder that holds APath: "C:\a\b\x.txt" gives "b".
    return ExtractPathname(ExtractFilePath(APath, true));
}

QString TnPath::ExtractPathname(const QString& APath)
{
    // Gives the last component of a folder path, with or without a trailing delimiter: "C:\a\b\"
    // gives "b".
    return ExtractFileName(ExcludeTrailingPathDelimiter(APath));
}

QString TnPath::ExtractParentPath(const QString& APath)
{
    // Gives the parent of the folder that holds APath, ending with a delimiter: "C:\a\b\x.txt"
    // gives "C:\a\".
    return ExtractFilePath(ExtractFilePath(APath, false), true);
}

bool TnPath::IsSamePath(const QString& APath1, const QString& APath2)
{
    // Compares only the text, ignoring one trailing delimiter and letter case on every platform.
    // No ".." or links are resolved, and "/" does not match "\".
    return ExcludeTrailingPathDelimiter(APath1).compare(ExcludeTrailingPathDelimiter(APath2),
                                                        Qt::CaseInsensitive) == 0;
}

bool TnPath::SamePath(const QString& APath1, const QString& APath2)
{
    return IsSamePath(APath1, APath2);
}

bool TnPath::MatchesMask(const QString& AFileName, const QString& AMask)
{
    // An empty mask, "*" and "*.*" accept every name, including names without a dot. Other masks
    // are Qt wildcards matched against the name part only, ignoring case.
    if (AMask.isEmpty() || AMask == QLatin1String("*") || AMask == QLatin1String("*.*")) return true;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(AMask),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(ExtractFileName(AFileName)).hasMatch();
}

bool TnPath::MatchesMasks(const QString& AFileName, const QStringList& AMasks)
{
    return std::any_of(AMasks.begin(), AMasks.end(),
                       [&](const QString& mask) { return MatchesMask(AFileName, mask); });
}

void TnPath::BuildFolderList(QStringList& ASLDst, const QString& APath, const QString& ASearchPattern,
                             bool ARecursive)
{
    // The list is cleared before listOf runs, so it is left empty when listOf throws for a missing
    // folder.
    ASLDst.clear();
    ASLDst = listOf(APath, ASearchPattern, ARecursive, true);
}

QStringList TnPath::GetFolders(const QString& APath, const QString& ASearchPattern, bool ARecursive)
{
    return listOf(APath, ASearchPattern, ARecursive, true);
}

void TnPath::BuildFileList(QStringList& ASLDst, const QString& APath, const QString& ASearchPattern,
                           bool ARecursive)
{
    ASLDst.clear();
    ASLDst = listOf(APath, ASearchPattern, ARecursive, false);
}

QStringList TnPath::GetFiles(const QString& APath, const QString& ASearchPattern, bool ARecursive)
{
    return listOf(APath, ASearchPattern, ARecursive, false);
}

void TnPath::DriveLetters(QStringList& AList)
{
    AList.clear();
    // Gives the root of each drive in native form. Where there are no drives, QDir::drives gives
    // the single root "/".
    for (const QFileInfo& drive : QDir::drives())
        AList << QDir::toNativeSeparators(drive.absoluteFilePath());
}

QString TnPath::SiblingNext(const QString& APath)
{
    return siblingOf(APath, 1);
}

QString TnPath::SiblingPrev(const QString& APath)
{
    return siblingOf(APath, -1);
}

QString TnPath::ReplaceNonFilenameChars(const QString& AFileName, QChar AReplacementChar)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString result = AFileName;
    for (QChar& c : result)
        if (c.unicode() < 32 || forbidden.contains(c)) c = AReplacementChar;
    return result;
}

QString TnPath::DebugStr()
{
    // Builds diagnostic text: the standard folders and, for two sample names, what each extractor
    // returns. A blank line comes before each sample, and the lines are joined with "\n".
    const QString samples[] = {Combine({GetSharedDocumentsPath(), QStringLiteral("Tessora"),
                                        QStringLiteral("Sample.layout.Tessora")}),
                               QStringLiteral("archive.tar.gz")};
    QStringList lines;
    lines << QStringLiteral("GetSharedDocumentsPath=") + GetSharedDocumentsPath()
          << QStringLiteral("GetDocumentsPath=") + GetDocumentsPath()
          << QStringLiteral("GetAppPath=") + GetAppPath()
          << QStringLiteral("GetTempPath=") + TnFile::GetTempPath();
    for (const QString& s : samples) {
        lines << QString() << QStringLiteral("Sample=") + s
              << QStringLiteral("ExtractFilePath=") + ExtractFilePath(s, false)
              << QStringLiteral("ExtractFileName=") + ExtractFileName(s)
              << QStringLiteral("ExtractFileNameWithoutExt=") + ExtractFileNameWithoutExt(s)
              << QStringLiteral("ExtractFileExt=") + ExtractFileExt(s)
              << QStringLiteral("ExtractPathname=") + ExtractPathname(s)
              << QStringLiteral("ExtractParentPathname=") + ExtractParentPathname(s)
              << QStringLiteral("ExtractParentPath=") + ExtractParentPath(s)
              << QStringLiteral("AbsToRelPath=") + AbsToRelPath(GetSharedDocumentsPath(), s);
    }
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------------
// TnFile

bool TnFile::FileExists(const QString& AFileName)
{
    // True only when the path exists and is not a folder.
    const QFileInfo info(AFileName);
    return info.exists() && !info.isDir();
}

bool TnFile::FileCopy(const QString& AFilenameSrc, const QString& AFilenameDst, bool AOverwrite,
                      bool AForceDirectories)
{
    // Copies through a QSaveFile in 1 MiB chunks. EInOutError is thrown when the source is missing
    // or unreadable, when the target exists and AOverwrite is not set, or when writing or
    // committing fails. Otherwise the result is whether the target exists afterwards.
    if (AForceDirectories) ForceDirectoriesOfFile(AFilenameDst);
    QFile src(AFilenameSrc);
    if (!QFileInfo(AFilenameSrc).isFile() || !src.open(QIODevice::ReadOnly))
        throw EInOutError(copyError(AFilenameSrc, AFilenameDst,
                                    src.error() == QFileDevice::NoError
                                        ? QStringLiteral("The file does not exist")
                                        : src.errorString()));
    // Checked after the source is opened, so a missing source is reported before an existing
    // target.
    if (!AOverwrite && QFileInfo::exists(AFilenameDst))
        throw EInOutError(copyError(AFilenameSrc, AFilenameDst, QStringLiteral("The file exists")));
    // Through a temporary file: a copy that fails half-way leaves the old target whole.
    QSaveFile dst(AFilenameDst);
    if (!dst.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EInOutError(copyError(AFilenameSrc, AFilenameDst, WriteFailureReason(dst)));
    QByteArray chunk;
    QString reason;
    bool written = true;
    while (written && !src.atEnd()) {
        chunk = src.read(1 << 20);
        if (chunk.isEmpty() && src.error() != QFileDevice::NoError) break;
        written = WriteAllBytes(dst, chunk, &reason);
    }
    // A short write (a full disk) may leave the source at its end: the copy would be cut short.
    if (!written || src.error() != QFileDevice::NoError || !src.atEnd()) {
        if (src.error() != QFileDevice::NoError) reason = src.errorString();
        // Committing after cancelWriting discards the temporary file without replacing the target.
        dst.cancelWriting();
        dst.commit();
        throw EInOutError(copyError(AFilenameSrc, AFilenameDst, reason));
    }
    if (!dst.commit()) throw EInOutError(copyError(AFilenameSrc, AFilenameDst, WriteFailureReason(dst)));
    // A copy keeps the source's last-write time, as the system's own copy does.
    SetLastWriteTime(AFilenameDst, QFileInfo(AFilenameSrc).lastModified());
    return FileExists(AFilenameDst);
}

bool TnFile::FileMove(const QString& AFilenameSrc, const QString& AFilenameDst, bool AOverwrite,
                      bool AForceDirectories)
{
    // Moves by renaming and reports failure as false instead of throwing: for a missing source,
    // for a source and target that are the same file, or for an existing target that may not or
    // cannot be removed.
    if (!FileExists(AFilenameSrc)) return false;
    if (AForceDirectories) ForceDirectoriesOfFile(AFilenameDst);
    if (QFileInfo::exists(AFilenameDst)) {
        // Deleting the target first must not delete the source when both name the same file.
        if (QFileInfo(AFilenameSrc).canonicalFilePath() == QFileInfo(AFilenameDst).canonicalFilePath())
            return false;
        if (!AOverwrite || !QFile::remove(AFilenameDst)) return false;
    }
    QFile::rename(AFilenameSrc, AFilenameDst);
    // Success is judged by what is on disk afterwards, not by the return value of rename.
    return !QFileInfo::exists(AFilenameSrc) && FileExists(AFilenameDst);
}

bool TnFile::FileDelete(const QString& AFileName, const QString& ATrashSubDir, bool AHideTrashDir)
{
    // A name that does not exist counts as deleted and gives true; a folder gives false.
    if (!FileExists(AFileName)) return !QFileInfo::exists(AFileName);
    if (ATrashSubDir.isEmpty()) {
        QFile::remove(AFileName);
        return !QFileInfo::exists(AFileName);
    }
    // With a trash subfolder, the file is moved into that subfolder of its own folder, replacing
    // any file of the same name there.
    const QString trash = nPath::Combine(nPath::ExtractFilePath(AFileName, false), ATrashSubDir);
    if (!ForceDirectories(trash)) return false;
#ifdef Q_OS_WIN
    if (AHideTrashDir) {
        const auto native = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(trash).utf16());
        // Adds the hidden attribute to whatever attributes the folder already has; a failure here
        // is ignored.
        SetFileAttributesW(native, GetFileAttributesW(native) | FILE_ATTRIBUTE_HIDDEN);
    }
#else
    // Hiding a folder here would mean renaming it to a dot name, which the caller did not ask for.
    Q_UNUSED(AHideTrashDir);
#endif
    return FileMove(AFileName, nPath::Combine(trash, nPath::ExtractFileName(AFileName)), true, false);
}

qint64 TnFile::FileSize(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    if (!info.exists()) return -1;
    // Gives -1 for a missing path, 0 for a folder, and the size in bytes otherwise.
    return info.isDir() ? 0 : info.size();
}

void TnFile::CreateEmptyFile(const QString& AFileName, bool AForceDirectories)
{
    if (AForceDirectories) ForceDirectoriesOfFile(AFileName);
    QFile file(AFileName);
    // An existing file is truncated to zero bytes; a failure throws EOSError.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EOSError(QStringLiteral("Cannot create \"%1\": %2").arg(AFileName, file.errorString()));
}

bool TnFile::ForceDirectories(const QString& ADir)
{
    if (ADir.isEmpty()) return false;
    // Creates every missing level and returns true when the folder exists afterwards. An empty
    // name gives false.
    return QDir().mkpath(ADir);
}

bool TnFile::ForceDirectoriesOfFile(const QString& AFileName)
{
    const QString folder = nPath::ExtractFilePath(AFileName, false);
    // A bare name has no folder to create, which counts as success.
    return folder.isEmpty() || ForceDirectories(folder);
}

QString TnFile::CalcBackupFileName(const QString& AFileName)
{
    const QString stem = nPath::ExtractPathAndFileNameWithoutExt(AFileName);
    const QString ext = nPath::ExtractFileExt(AFileName).mid(1);
    // Takes the first free name in the order "x.~txt", "x.~1~txt", "x.~2~txt" and so on. Example:
    // "data.csv" gives "data.~csv", or "data.~1~csv" when that name is taken. Only existence is
    // checked.
    QString candidate = stem + QStringLiteral(".~") + ext;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = stem + QStringLiteral(".~%1~").arg(n) + ext;
    return candidate;
}

QString TnFile::FileBackup(const QString& AFileName)
{
    // Returns an empty string for a missing source or for any copy failure. The copy is made
    // without overwriting, because the name was just found to be free.
    if (!FileExists(AFileName)) return QString();
    const QString backup = CalcBackupFileName(AFileName);
    try {
        return FileCopy(AFileName, backup, false, false) ? backup : QString();
    } catch (const EInOutError&) {
        return QString();
    }
}

bool TnFile::IsBackupFileName(const QString& AFileName)
{
    // Matches the ".~" extension that CalcBackupFileName produces.
    return nPath::ExtractFileExt(AFileName).startsWith(QLatin1String(".~"));
}

bool TnFile::FileSetAttr(const QString& AFileName, QFileDevice::Permissions APermissions)
{
    return QFile::setPermissions(AFileName, APermissions);
}

bool TnFile::FileWaitForAccess(const QString& AFileName, int ATimeOutMSecs, int ACheckFrequencyMSecs)
{
    // Tries ATimeOutMSecs / ACheckFrequencyMSecs times, at least once, and sleeps between tries
    // but not after the last one. Example: 1000 and 250 give 4 tries and 3 sleeps. A frequency of
    // zero or less gives a single try.
    const int tries = ACheckFrequencyMSecs > 0 ? std::max(1, ATimeOutMSecs / ACheckFrequencyMSecs) : 1;
    for (int i = 0; i < tries; ++i) {
        if (canOpenExclusively(AFileName)) return true;
        if (i + 1 < tries) QThread::msleep(static_cast<unsigned long>(ACheckFrequencyMSecs));
    }
    return false;
}

QDateTime TnFile::GetLastWriteTime(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    return info.exists() ? info.lastModified() : QDateTime();
}

bool TnFile::SetLastWriteTime(const QString& AFileName, const QDateTime& ADateTime)
{
    // An invalid time gives false without touching the file. A missing file also gives false,
    // because of ExistingOnly.
    if (!ADateTime.isValid()) return false;
    QFile file(AFileName);
    // Windows needs write access to change a time stamp; a read-only file on Linux does not.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
        !file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
        return false;
    return file.setFileTime(ADateTime, QFileDevice::FileModificationTime);
}

QDateTime TnFile::FileDateTime(const QString& AFileName)
{
    return GetLastWriteTime(AFileName);
}

QString TnFile::GetTempPath()
{
    return nPath::IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QDir::tempPath()));
}

bool TnFile::FilenameHasDateTime(const QString& AFileName)
{
    return DateTimeFromFilename(AFileName).isValid();
}

QDateTime TnFile::DateTimeFromFilename(const QString& AFileName)
{
    // The first 14 characters of the name must all be digits and must form a valid date and time
    // in the order year, month, day, hour, minute, second. Otherwise the result is an invalid
    // QDateTime.
    const QString stamp = nPath::ExtractFileName(AFileName).left(14);
    if (stamp.size() != 14 || !std::all_of(stamp.begin(), stamp.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return QDateTime();
    return QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
}

QString TnFile::DateTimeToFilename(const QDateTime& ADateTime, const QString& AFileName)
{
    // The stamp is prepended to AFileName with no separator between them.
    return FormatDateTime(QStringLiteral("yyyymmddhhnnss"), ADateTime) + AFileName;
}

bool TnFile::TextAppend(const QString& AFileName, const QString& AText)
{
    // Unbuffered: a buffered QFile counts the bytes it buffered as written, and the refusal of a
    // full disk would only come with the flush in the destructor, unseen.
    QFile file(AFileName);
    // A failure to open, or a partial write, gives false.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const qint64 before = file.size();
    // EncodeText's third argument is true only when the file was empty before, as it is for
    // TextWrite's whole new text.
    const QByteArray bytes = EncodeText(AText, TTextEncoding::UTF16LE, before == 0);
    if (WriteAllBytes(file, bytes)) return true;
    // A text that went in only in part would leave a broken character or half a line: the file
    // keeps what it had.
    file.resize(before);
    return false;
}

bool TnFile::TextWrite(const QString& AFileName, const QString& AText)
{
    // Replaces the whole file atomically with the text encoded as UTF-16LE.
    return WriteFileAtomic(AFileName, EncodeText(AText, TTextEncoding::UTF16LE, true));
}

bool TnFile::FindTextInFile(const QString& AFileName, const QString& AText, bool AAtLineStart)
{
    // An unreadable file gives false. The file is decoded as a whole and searched ignoring case.
    // With AAtLineStart, any of CR LF, CR or LF ends a line.
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = DecodeText(file.readAll());
    if (!AAtLineStart) return text.contains(AText, Qt::CaseInsensitive);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.startsWith(AText, Qt::CaseInsensitive); });
}

QStringList TnFile::FindTextInFileList(const QStringList& AFileNames, const QString& AText, bool AAtLineStart)
{
    // Keeps the input order, and files that cannot be read are left out.
    QStringList result;
    for (const QString& name : AFileNames)
        if (FindTextInFile(name, AText, AAtLineStart)) result << name;
    return result;
}

QStringList TnFile::FindTextInFiles(const QString& APath, const QString& ASearchPattern, const QString& AText,
                                    bool AAtLineStart, bool ARecursive)
{
    // GetFiles throws EDirectoryError when APath is not an existing folder.
    return FindTextInFileList(nPath::GetFiles(APath, ASearchPattern, ARecursive), AText, AAtLineStart);
}

bool TnFile::StringListSaveToFile(const QStringList& AList, const QString& AFileName)
{
    // Creates the folder first. Every line, including the last, ends with CR LF.
    if (!ForceDirectoriesOfFile(AFileName)) return false;
    QString text;
    for (const QString& line : AList)
        text += line + QStringLiteral("\r\n");
    return WriteFileAtomic(AFileName, EncodeAnsiOrUtf8Bom(text));
}

int TnFile::LockFile(const QString& AFileName)
{
#ifdef Q_OS_WIN
    // Locks by exclusive creation, so this succeeds with a handle of 0 or more only when the file
    // did not exist yet; otherwise it gives -1. UnlockFile only closes the handle and leaves the
    // file in place.
    return _wopen(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(AFileName).utf16()),
                  _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(QFile::encodeName(AFileName).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
#endif
}

void TnFile::UnlockFile(int AHandle)
{
    // A negative handle, such as a failed LockFile returns, is ignored.
    if (AHandle < 0) return;
#ifdef Q_OS_WIN
    _close(AHandle);
#else
    ::close(AHandle);
#endif
}
