// File names and file operations: the path forms that job folders, layout files and export names
// are built from, and the file operations' error rules.
#include "Sys.Encoding.h"
#include "Sys.Errors.h"
#include "TestFiles.h"
#include "ToolClass.nFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {
// Compared as std::string so that a failure prints readable text.
std::string str(const QString& AText)
{
    // QString::toStdString converts through UTF-8, so names such as "Łukasz" compare and print as
    // the same readable bytes on every platform.
    return AText.toStdString();
}
// Joins with '|' so that a whole list is compared as one string, and a difference in order, count
// or spelling prints the full expected and actual lists side by side.
std::string str(const QStringList& AList)
{
    return AList.join(QLatin1Char('|')).toStdString();
}

// The same case in the form of each platform: the Windows form runs in a Windows build, the
// POSIX form everywhere else.
#ifdef Q_OS_WIN
#define NATIVE(win, posix) QStringLiteral(win)
#else
// Chosen at compile time, so each case exists in one form only per build; both arguments must be
// string literals because QStringLiteral needs them.
#define NATIVE(win, posix) QStringLiteral(posix)
#endif

// Restores one environment variable when the scope ends, so a test that changes it cannot leak the
// change into later tests. It records whether the variable was set at all, because "unset" and
// "set to empty" are different states.
class EnvGuard
{
public:
    // Must be built before the first qputenv of the test, since it captures the value the variable
    // had on entry. Only the name pointer is kept, so AName must outlive the guard.
    explicit EnvGuard(const char* AName)
        : FName(AName), FOld(qgetenv(AName)), FWasSet(qEnvironmentVariableIsSet(AName))
    {}
    // A variable that was unset on entry is removed again rather than being set to an empty value.
    ~EnvGuard()
    {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    // The value at construction; it is meaningful only when FWasSet is true.
    QByteArray FOld;
    bool FWasSet;
};
} // namespace

// Table-driven checks of the pure string path functions, none of which touch the disk; the case
// name is streamed into each failure so the failing row can be found.
TEST(nPath, PathForms)
{
    struct Case
    {
        const char* What;
        std::function<QString()> Call;
        QString Expected;
    };
    // Each expected result reads straight from its row. For example, ExtractFilePath with the
    // trailing-delimiter flag keeps the final separator, and a bare file name gives an empty path
    // in both modes.
    const Case cases[] = {
        {"ExtractFilePath", [] { return nPath::ExtractFilePath(NATIVE("C:\\x\\y.txt", "/x/y.txt"), false); },
         NATIVE("C:\\x", "/x")},
        {"ExtractFilePath+", [] { return nPath::ExtractFilePath(NATIVE("C:\\x\\y.txt", "/x/y.txt"), true); },
         NATIVE("C:\\x\\", "/x/")},
        {"ExtractFilePath bare", [] { return nPath::ExtractFilePath(QStringLiteral("y.txt"), false); },
         QString()},
        {"ExtractFilePath bare+", [] { return nPath::ExtractFilePath(QStringLiteral("y.txt"), true); },
         QString()},
        {"ExtractFilePath root", [] { return nPath::ExtractFilePath(NATIVE("C:\\y.txt", "/y.txt"), false); },
         NATIVE("C:\\", "/")},
        {"ExtractFileName", [] { return nPath::ExtractFileName(NATIVE("C:\\x\\y.txt", "/x/y.txt")); },
         QStringLiteral("y.txt")},
        {"ExtractFileExt", [] { return nPath::ExtractFileExt(QStringLiteral("archive.tar.gz")); },
         QStringLiteral(".gz")},
        {"ExtractFileExt folder dot", [] { return nPath::ExtractFileExt(NATIVE("C:\\a.b\\c", "/a.b/c")); },
         QString()},
        {"ExtractFileNameWithoutExt",
         [] {
             return nPath::ExtractFileNameWithoutExt(NATIVE("C:\\x\\archive.tar.gz", "/x/archive.tar.gz"));
         },
         QStringLiteral("archive.tar")},
        {"ExtractPathAndFileNameWithoutExt",
         [] { return nPath::ExtractPathAndFileNameWithoutExt(NATIVE("C:\\x\\a.tar.gz", "/x/a.tar.gz")); },
         NATIVE("C:\\x\\a.tar", "/x/a.tar")},
        {"ChangeFileExt double",
         [] {
             // Only the last extension is replaced: "Metadata.csv" loses ".csv" and gains
             // ".gporiginal.csv", which gives "Metadata.gporiginal.csv".
             return nPath::ChangeFileExt(QStringLiteral("Metadata.csv"), QStringLiteral(".gporiginal.csv"));
         },
         QStringLiteral("Metadata.gporiginal.csv")},
        {"ChangeFileExt stamp",
         [] {
             // The new extension is appended as given, even though it contains '_' and '@', so a
             // timestamped copy name keeps the whole stamp.
             return nPath::ChangeFileExt(QStringLiteral("Metadata.csv"),
                                         QStringLiteral(".csv_20240131@154502"));
         },
         QStringLiteral("Metadata.csv_20240131@154502")},
        {"ChangeFileExt no dot",
         [] {
             // The dot in the folder "a.b" is not treated as an extension; README has none, so
             // ".txt" is only appended.
             return nPath::ChangeFileExt(NATIVE("C:\\a.b\\README", "/a.b/README"), QStringLiteral(".txt"));
         },
         NATIVE("C:\\a.b\\README.txt", "/a.b/README.txt")},
        {"ChangeFileExt empty", [] { return nPath::ChangeFileExt(QStringLiteral("a.csv"), QString()); },
         QStringLiteral("a")},
        {"ChangeFilePath",
         [] { return nPath::ChangeFilePath(NATIVE("C:\\a\\b.txt", "/a/b.txt"), NATIVE("D:\\c", "/c")); },
         NATIVE("D:\\c\\b.txt", "/c/b.txt")},
        {"ChangeFilePath empty folder",
         [] { return nPath::ChangeFilePath(NATIVE("C:\\a\\b.txt", "/a/b.txt"), QString()); },
         QStringLiteral("b.txt")},
        {"ChangeFilename",
         [] {
             return nPath::ChangeFilename(NATIVE("C:\\a\\b.txt", "/a/b.txt"),
                                          NATIVE("D:\\x\\c.png", "/x/c.png"));
         },
         NATIVE("C:\\a\\c.png", "/a/c.png")},
        {"Include", [] { return nPath::IncludeTrailingPathDelimiter(QStringLiteral("a")); },
         NATIVE("a\\", "a/")},
        {"Include twice", [] { return nPath::IncludeTrailingPathDelimiter(NATIVE("a\\", "a/")); },
         NATIVE("a\\", "a/")},
        {"Include empty", [] { return nPath::IncludeTrailingPathDelimiter(QString()); }, NATIVE("\\", "/")},
        {"Exclude", [] { return nPath::ExcludeTrailingPathDelimiter(NATIVE("a\\", "a/")); },
         QStringLiteral("a")},
        {"Combine", [] { return nPath::Combine(QStringLiteral("a"), QStringLiteral("b")); },
         NATIVE("a\\b", "a/b")},
        {"Combine delimited", [] { return nPath::Combine(NATIVE("a\\", "a/"), QStringLiteral("b")); },
         NATIVE("a\\b", "a/b")},
        {"Combine empty 1", [] { return nPath::Combine(QString(), QStringLiteral("b")); },
         QStringLiteral("b")},
        {"Combine empty 2", [] { return nPath::Combine(QStringLiteral("a"), QString()); },
         QStringLiteral("a")},
        {"Combine rooted", [] { return nPath::Combine(QStringLiteral("a"), NATIVE("C:\\b", "/b")); },
         NATIVE("C:\\b", "/b")},
        {"Combine parts",
         [] {
             // The parts are joined in order with one delimiter between each pair, and no
             // duplicates are added.
             return nPath::Combine(
                 QStringList{NATIVE("C:\\a", "/a"), QStringLiteral("b"), QStringLiteral("c")});
         },
         NATIVE("C:\\a\\b\\c", "/a/b/c")},
        {"Combine no parts", [] { return nPath::Combine(QStringList()); }, QString()},
        {"AbsToRelPath below",
         [] { return nPath::AbsToRelPath(NATIVE("C:\\job", "/job"), NATIVE("C:\\job\\img", "/job/img")); },
         QStringLiteral("img")},
        {"AbsToRelPath up",
         [] {
             // The base's trailing delimiter does not add a level: from /work/job/ to /work/img is
             // one ".." step and then "img".
             return nPath::AbsToRelPath(NATIVE("C:\\work\\job\\", "/work/job/"),
                                        NATIVE("C:\\work\\img", "/work/img"));
         },
         NATIVE("..\\img", "../img")},
        {"AbsToRelPath same",
         [] { return nPath::AbsToRelPath(NATIVE("C:\\job", "/job"), NATIVE("C:\\job", "/job")); }, QString()},
#ifdef Q_OS_WIN
        {"AbsToRelPath other drive",
         [] { return nPath::AbsToRelPath(QStringLiteral("C:\\job"), QStringLiteral("D:\\img")); },
         QStringLiteral("D:\\img")},
        {"AbsToRelPath case",
         [] { return nPath::AbsToRelPath(QStringLiteral("C:\\Job"), QStringLiteral("c:\\job\\img")); },
         QStringLiteral("img")},
#endif
        {"AbsToRelPath no base",
         [] { return nPath::AbsToRelPath(QString(), NATIVE("C:\\img\\a.png", "/img/a.png")); },
         NATIVE("C:\\img\\a.png", "/img/a.png")},
        {"AbsToRelPathWithFilename",
         [] {
             // The base is a folder, and the result ends in the file name: /work/lay to
             // /work/img/a.png gives "../img/a.png".
             return nPath::AbsToRelPathWithFilename(NATIVE("C:\\work\\lay", "/work/lay"),
                                                    NATIVE("C:\\work\\img\\a.png", "/work/img/a.png"));
         },
         NATIVE("..\\img\\a.png", "../img/a.png")},
        {"AbsToRelPathWithFilename same folder",
         [] {
             return nPath::AbsToRelPathWithFilename(NATIVE("C:\\job\\", "/job/"),
                                                    NATIVE("C:\\job\\a.png", "/job/a.png"));
         },
         QStringLiteral("a.png")},
        {"RelToAbsPathWithFilename up",
         [] {
             // A relative part written with backslashes is also accepted in a POSIX build, and the
             // result uses native separators.
             return nPath::RelToAbsPathWithFilename(NATIVE("C:\\job", "/job"),
                                                    QStringLiteral("..\\img\\a.png"));
         },
         NATIVE("C:\\img\\a.png", "/img/a.png")},
        {"RelToAbsPathWithFilename slash",
         [] {
             return nPath::RelToAbsPathWithFilename(NATIVE("C:\\job", "/job"),
                                                    QStringLiteral("../img/a.png"));
         },
         NATIVE("C:\\img\\a.png", "/img/a.png")},
        {"RelToAbsPathWithFilename bare",
         [] { return nPath::RelToAbsPathWithFilename(NATIVE("C:\\job", "/job"), QStringLiteral("a.png")); },
         NATIVE("C:\\job\\a.png", "/job/a.png")},
        {"RelToAbsPathWithFilename absolute",
         [] {
             return nPath::RelToAbsPathWithFilename(NATIVE("C:\\job", "/job"),
                                                    NATIVE("D:\\x\\a.png", "/x/a.png"));
         },
         NATIVE("D:\\x\\a.png", "/x/a.png")},
        {"RelToAbsPathWithFilename no base",
         [] { return nPath::RelToAbsPathWithFilename(QString(), QStringLiteral("img\\a.png")); },
         NATIVE("img\\a.png", "img/a.png")},
        {"RelToAbsPath missing base",
         [] {
             // Resolution is done on the text alone, so the base need not exist: /does/not/exist
             // plus ".." gives /does/not, and then "x" is appended.
             return nPath::RelToAbsPath(NATIVE("C:\\does\\not\\exist", "/does/not/exist"),
                                        QStringLiteral("..\\x"));
         },
         NATIVE("C:\\does\\not\\x", "/does/not/x")},
        {"RelToAbsPath dot steps",
         [] { return nPath::RelToAbsPath(NATIVE("C:\\a\\b", "/a/b"), QStringLiteral("./c/../d/")); },
         NATIVE("C:\\a\\b\\d\\", "/a/b/d/")},
        {"RelToAbsPath above root",
         [] { return nPath::RelToAbsPath(NATIVE("C:\\a", "/a"), QStringLiteral("../../../x")); },
         NATIVE("C:\\x", "/x")},
        {"ExtractParentPathname file",
         [] {
             // With a file path the result is the name of the folder that holds the file, here
             // "JobA".
             return nPath::ExtractParentPathname(
                 NATIVE("C:\\work\\JobA\\Job.VemitraJob", "/work/JobA/Job.VemitraJob"));
         },
         QStringLiteral("JobA")},
        {"ExtractParentPathname folder",
         [] {
             // With a trailing delimiter the path is treated as a folder, and its own last name is
             // returned, including spaces.
             return nPath::ExtractParentPathname(
                 NATIVE("C:\\Jobs\\2022-08-12 ABC School\\", "/Jobs/2022-08-12 ABC School/"));
         },
         QStringLiteral("2022-08-12 ABC School")},
        {"ExtractPathname", [] { return nPath::ExtractPathname(NATIVE("C:\\work\\JobA\\", "/work/JobA/")); },
         QStringLiteral("JobA")},
        {"ExtractParentPath",
         [] {
             // Unlike ExtractFilePath, the parent path keeps its trailing delimiter.
             return nPath::ExtractParentPath(
                 NATIVE("C:\\work\\JobA\\Job.VemitraJob", "/work/JobA/Job.VemitraJob"));
         },
         NATIVE("C:\\work\\", "/work/")},
        {"ExtractFileDrive", [] { return nPath::ExtractFileDrive(NATIVE("C:\\work", "/work")); },
         NATIVE("C:", "")},
        {"ReplaceNonFilenameChars",
         [] {
             return nPath::ReplaceNonFilenameChars(QStringLiteral("a:b*c?\"d\"<e>|f/g\\h\t.txt"),
                                                   QLatin1Char('_'));
         },
         QStringLiteral("a_b_c__d__e__f_g_h_.txt")},
    };
    // EXPECT_EQ rather than ASSERT, so every failing row is reported in one run.
    for (const Case& c : cases)
        EXPECT_EQ(str(c.Call()), str(c.Expected)) << c.What;

    // The comparison ignores case and a trailing delimiter in both builds, since even the POSIX
    // form differs in case.
    EXPECT_TRUE(nPath::IsSamePath(NATIVE("C:\\A\\b\\", "/A/b/"), NATIVE("c:\\a\\B", "/a/B")));
    // This is a whole-path comparison, not a prefix test: "b" and "bc" are different folders.
    EXPECT_FALSE(nPath::SamePath(NATIVE("C:\\a\\b", "/a/b"), NATIVE("C:\\a\\bc", "/a/bc")));
    // The case of the extension is ignored when a mask is matched, and a full path is matched as
    // well as a bare name.
    EXPECT_TRUE(nPath::MatchesMask(NATIVE("C:\\x\\Photo.JPG", "/x/Photo.JPG"), QStringLiteral("*.jpg")));
    EXPECT_FALSE(nPath::MatchesMask(QStringLiteral("Photo.png"), QStringLiteral("*.jpg")));
    // It is true when any one mask matches; '?' stands for exactly one character, so "?.png"
    // matches "a.png".
    EXPECT_TRUE(
        nPath::MatchesMasks(QStringLiteral("a.png"), {QStringLiteral("*.jpg"), QStringLiteral("?.png")}));
}

// A NUL character in either argument is rejected on every platform, while '<' is rejected only in
// a Windows build.
TEST(nPath, CombineRejectsCharactersNotAllowedInPaths)
{
#ifdef Q_OS_WIN
    EXPECT_THROW(nPath::Combine(QStringLiteral("C:\\a<b"), QStringLiteral("b")), EArgumentError);
#endif
    EXPECT_THROW(nPath::Combine(QStringLiteral("a") + QChar(0), QStringLiteral("b")), EArgumentError);
    EXPECT_THROW(nPath::Combine(QStringLiteral("a"), QStringLiteral("b") + QChar(0)), EArgumentError);
}

// RelToAbsPath must resolve without moving the process's current folder. Here "sub\..\x.txt"
// collapses to "x.txt" even though "sub" does not exist.
TEST(nPath, RelToAbsPathLeavesTheCurrentFolderAlone)
{
    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    const QString base = QDir::toNativeSeparators(dir.path());
    EXPECT_EQ(str(nPath::RelToAbsPath(base, QStringLiteral("sub\\..\\x.txt"))),
              str(nPath::Combine(base, QStringLiteral("x.txt"))));
    EXPECT_EQ(QDir::currentPath(), before);
}

// In POSIX builds the VEMITRA_DOCUMENTS variable chooses the shared documents folder. The values
// "/" and "" are refused in favour of the user's documents folder, so the shared path never
// becomes the file-system root.
TEST(nPath, SharedDocumentsIsNeverTheRoot)
{
#ifndef Q_OS_WIN
    // Created before the first qputenv, so the variable's state on entry is restored when the test
    // ends.
    EnvGuard guard("VEMITRA_DOCUMENTS");
    QTemporaryDir dir;
    qputenv("VEMITRA_DOCUMENTS", dir.path().toUtf8());
    EXPECT_EQ(str(nPath::GetSharedDocumentsPath()),
              str(nPath::IncludeTrailingPathDelimiter(QDir::toNativeSeparators(dir.path()))));
    for (const char* value : {"/", ""}) {
        qputenv("VEMITRA_DOCUMENTS", value);
        const QString path = nPath::GetSharedDocumentsPath();
        EXPECT_NE(path, QStringLiteral("/")) << value;
        EXPECT_EQ(str(path), str(nPath::GetDocumentsPath())) << value;
    }
    // With the variable removed, the shared path also falls back to the user's documents folder.
    qunsetenv("VEMITRA_DOCUMENTS");
    EXPECT_EQ(str(nPath::GetSharedDocumentsPath()), str(nPath::GetDocumentsPath()));
#endif
    EXPECT_TRUE(nPath::GetSharedDocumentsPath().endsWith(nPath::PathDelim()));
    // More than three characters once the delimiter is stripped, which rules out bare roots such
    // as "/" or "C:".
    EXPECT_GT(nPath::ExcludeTrailingPathDelimiter(nPath::GetSharedDocumentsPath()).size(), 3);
}

// A folder tree with mixed-case names. The listings must come back sorted without regard to case,
// so "Alpha", "beta", "Delta", "gamma" keep that order, where a plain byte sort would put the
// capitals first.
TEST(nPath, ListingsAreSortedWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString root = QDir::toNativeSeparators(dir.path());
    for (const char* sub : {"beta", "Alpha", "gamma/inner", "Delta", "Alpha/zed", "Alpha/Yak"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
    writeAll(nPath::Combine(root, QStringLiteral("b.csv")), "x");
    writeAll(nPath::Combine(root, QStringLiteral("A.CSV")), "x");
    writeAll(nPath::Combine(root, QStringLiteral("c.txt")), "x");

    // Builds the expected paths through RelToAbsPath, so that "gamma/inner" gets native separators
    // and the same form as the listing.
    const auto under = [&](const char* rel) { return nPath::RelToAbsPath(root, QString::fromLatin1(rel)); };
    // The "stale" entry proves that BuildFolderList replaces the list's contents instead of
    // appending to it.
    QStringList list{QStringLiteral("stale")};
    nPath::BuildFolderList(list, root, QStringLiteral("*"), false);
    EXPECT_EQ(str(list), str((QStringList{under("Alpha"), under("beta"), under("Delta"), under("gamma")})));
    // In a recursive listing each folder's subfolders follow it directly, sorted the same way:
    // Alpha, Alpha/Yak, Alpha/zed, beta.
    EXPECT_EQ(str(nPath::GetFolders(root, QStringLiteral("*"), true)),
              str((QStringList{under("Alpha"), under("Alpha/Yak"), under("Alpha/zed"), under("beta"),
                               under("Delta"), under("gamma"), under("gamma/inner")})));
    // All four top folders end in 'a'; "gamma/inner" is left out only because the listing is not
    // recursive.
    EXPECT_EQ(str(nPath::GetFolders(root, QStringLiteral("*a"), false)),
              str((QStringList{under("Alpha"), under("beta"), under("Delta"), under("gamma")})));
    // "?e*" needs 'e' as the second letter: beta, Delta and zed. The search still goes down into
    // "Alpha", which does not match, in order to find "zed" below it.
    EXPECT_EQ(str(nPath::GetFolders(root, QStringLiteral("?e*"), true)),
              str((QStringList{under("Alpha/zed"), under("beta"), under("Delta")})));
    // "A.CSV" matches "*.csv" despite its case, and sorts before "b.csv".
    EXPECT_EQ(str(nPath::GetFiles(root, QStringLiteral("*.csv"), false)),
              str((QStringList{under("A.CSV"), under("b.csv")})));
    // The list held four folders and now holds exactly the three files, which is a second proof
    // that the old contents are dropped.
    nPath::BuildFileList(list, root, QStringLiteral("*"), false);
    EXPECT_EQ(list.size(), 3);

    // A sibling is the next folder in the same case-blind order: "beta" is followed by "Delta".
    EXPECT_EQ(str(nPath::SiblingNext(under("beta"))), str(under("Delta")));
    // The given folder is found despite the different case and the trailing delimiter.
    EXPECT_EQ(str(nPath::SiblingPrev(nPath::IncludeTrailingPathDelimiter(under("BETA")))),
              str(under("Alpha")));
    // The last and the first sibling have no neighbour in that direction, and give an empty
    // string.
    EXPECT_EQ(str(nPath::SiblingNext(under("gamma"))), str(QString()));
    EXPECT_EQ(str(nPath::SiblingPrev(under("Alpha"))), str(QString()));

    // A missing folder throws EDirectoryError instead of giving an empty list, for both the folder
    // and the file listings.
    EXPECT_THROW(nPath::BuildFolderList(list, under("missing"), QStringLiteral("*"), false), EDirectoryError);
    EXPECT_THROW(nPath::GetFiles(under("missing"), QStringLiteral("*"), false), EDirectoryError);
}

// 4294967296 is 2^32, one more than a 32-bit unsigned size can hold, so a truncated size would
// show here. A missing file gives -1, which is distinct from an empty file's 0.
TEST(nFile, FileSizeIs64Bit)
{
    QTemporaryDir dir;
    const QString empty = nPath::Combine(dir.path(), QStringLiteral("empty"));
    const QString big = nPath::Combine(dir.path(), QStringLiteral("big"));
    nFile::CreateEmptyFile(empty, false);
    EXPECT_EQ(nFile::FileSize(empty), 0);
    EXPECT_EQ(nFile::FileSize(nPath::Combine(dir.path(), QStringLiteral("missing"))), -1);
    // Sparse: takes no disk space on the file systems the tests run on.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing without writing makes the file sparse, as the comment above says.
    ASSERT_TRUE(file.resize(Q_INT64_C(4294967296)));
    file.close();
    EXPECT_EQ(nFile::FileSize(big), Q_INT64_C(4294967296));
}

// FileCopy's third argument allows overwriting an existing target, and its fourth creates missing
// folders. A refused or failed copy throws EInOutError and leaves the target's old contents in
// place.
TEST(nFile, FileCopyOverwritesOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString src = nPath::Combine(dir.path(), QStringLiteral("src.txt"));
    const QString dst = nPath::Combine(dir.path(), QStringLiteral("dst.txt"));
    writeAll(src, "new");
    writeAll(dst, "old");

    EXPECT_THROW(nFile::FileCopy(src, dst, false, false), EInOutError);
    EXPECT_EQ(readAll(dst), "old");
    EXPECT_TRUE(nFile::FileCopy(src, dst, true, false));
    EXPECT_EQ(readAll(dst), "new");

    // A missing source throws even when overwriting is allowed, and "dst" keeps "new".
    EXPECT_THROW(nFile::FileCopy(nPath::Combine(dir.path(), QStringLiteral("missing")), dst, true, false),
                 EInOutError);
    EXPECT_EQ(readAll(dst), "new");

    const QString deep =
        nPath::Combine({dir.path(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c.txt")});
    EXPECT_THROW(nFile::FileCopy(src, deep, false, false), EInOutError);
    EXPECT_TRUE(nFile::FileCopy(src, deep, false, true));
    EXPECT_EQ(readAll(deep), "new");
    // The copy carries over the source's last write time, not the time of the copy.
    EXPECT_EQ(nFile::GetLastWriteTime(deep), nFile::GetLastWriteTime(src));
}

#ifdef Q_OS_UNIX
// A copy cut short by the size limit must throw and leave "old" in the target. The folder listing
// afterwards must hold only the two original files, so no partial or temporary file may remain.
TEST(nFile, FileCopyCutShortByAFullDiskFailsAndKeepsTheTarget)
{
    QTemporaryDir dir;
    const QString src = nPath::Combine(dir.path(), QStringLiteral("src.bin"));
    const QString dst = nPath::Combine(dir.path(), QStringLiteral("dst.bin"));
    writeAll(src, QByteArray(4096, 'n'));
    writeAll(dst, "old");
    {
        // Scoped by the braces, so the later reads run after the limit is gone.
        TFileSizeLimit limit(64);
        EXPECT_THROW(nFile::FileCopy(src, dst, true, false), EInOutError);
    }
    EXPECT_EQ(readAll(dst), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"dst.bin", "src.bin"}));
}
#endif

// With missing folders, CreateEmptyFile throws EOSError unless its second argument is true, in
// which case the folders are created. On an existing file it truncates the contents to zero bytes.
TEST(nFile, CreateEmptyFileAndFolders)
{
    QTemporaryDir dir;
    const QString file =
        nPath::Combine({dir.path(), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("m.txt")});
    EXPECT_THROW(nFile::CreateEmptyFile(file, false), EOSError);
    nFile::CreateEmptyFile(file, true);
    EXPECT_TRUE(nFile::FileExists(file));
    writeAll(file, "content");
    nFile::CreateEmptyFile(file, false);
    EXPECT_EQ(nFile::FileSize(file), 0);

    // FileExists is false for a folder. ForceDirectories is true for a folder that already exists,
    // and false below a file or for an empty path.
    EXPECT_FALSE(nFile::FileExists(dir.path()));
    EXPECT_TRUE(nFile::ForceDirectories(dir.path()));
    EXPECT_FALSE(nFile::ForceDirectories(nPath::Combine(file, QStringLiteral("below-a-file"))));
    EXPECT_FALSE(nFile::ForceDirectories(QString()));
}

// FileMove takes the same overwrite and create-folders flags as FileCopy, but reports a refusal by
// returning false rather than throwing. A move onto itself is refused even with overwriting
// allowed, and the file is kept.
TEST(nFile, MoveDeleteAndBackup)
{
    QTemporaryDir dir;
    const QString a = nPath::Combine(dir.path(), QStringLiteral("a.csv"));
    const QString b = nPath::Combine({dir.path(), QStringLiteral("sub"), QStringLiteral("b.csv")});
    writeAll(a, "A");
    EXPECT_TRUE(nFile::FileMove(a, b, false, true));
    EXPECT_EQ(readAll(b), "A");
    writeAll(a, "A2");
    EXPECT_FALSE(nFile::FileMove(a, b, false, false));
    EXPECT_EQ(readAll(b), "A");
    EXPECT_FALSE(nFile::FileMove(b, b, true, false));
    EXPECT_EQ(readAll(b), "A");
    EXPECT_TRUE(nFile::FileMove(a, b, true, false));
    EXPECT_EQ(readAll(b), "A2");

    // The backup name puts "~" before the extension. When that name is already taken, a counter is
    // inserted, so "b.csv" gives "b.~csv" and then "b.~1~csv".
    EXPECT_EQ(str(nFile::CalcBackupFileName(b)),
              str(nPath::Combine({dir.path(), QStringLiteral("sub"), QStringLiteral("b.~csv")})));
    const QString first = nFile::FileBackup(b);
    const QString second = nFile::FileBackup(b);
    EXPECT_TRUE(first.endsWith(QStringLiteral("b.~csv")));
    EXPECT_TRUE(second.endsWith(QStringLiteral("b.~1~csv")));
    // A backup is a copy, so the source keeps its content and the second backup holds "A2" as
    // well.
    EXPECT_EQ(readAll(second), "A2");
    EXPECT_TRUE(nFile::IsBackupFileName(second));
    EXPECT_FALSE(nFile::IsBackupFileName(b));
    // "a" was moved away above, so there is nothing to back up, and the result is an empty string.
    EXPECT_EQ(str(nFile::FileBackup(a)), str(QString()));

    // With a folder name, FileDelete moves the file into that subfolder next to it, creating the
    // folder. Without one, the file is removed.
    EXPECT_TRUE(nFile::FileDelete(first, QStringLiteral("Trash")));
    EXPECT_EQ(readAll(nPath::Combine(
                  {dir.path(), QStringLiteral("sub"), QStringLiteral("Trash"), QStringLiteral("b.~csv")})),
              "A2");
    EXPECT_TRUE(nFile::FileDelete(second));
    EXPECT_FALSE(QFile::exists(second));
}

// The write time must round-trip to the second, and a missing file gives an invalid time or false.
// File names carry the time as fourteen digits yyyyMMddhhmmss, so 2021-05-06 07:08:09 becomes
// "20210506070809".
TEST(nFile, TimeStamps)
{
    QTemporaryDir dir;
    const QString file = nPath::Combine(dir.path(), QStringLiteral("t.jpg"));
    writeAll(file, "x");
    const QDateTime when(QDate(2021, 5, 6), QTime(7, 8, 9));
    EXPECT_TRUE(nFile::SetLastWriteTime(file, when));
    EXPECT_EQ(nFile::GetLastWriteTime(file), when);
    EXPECT_EQ(nFile::FileDateTime(file), when);
    EXPECT_FALSE(nFile::GetLastWriteTime(file + QStringLiteral(".missing")).isValid());
    EXPECT_FALSE(nFile::SetLastWriteTime(file + QStringLiteral(".missing"), when));

    EXPECT_EQ(str(nFile::DateTimeToFilename(when, QStringLiteral("_a.txt"))),
              str(QStringLiteral("20210506070809_a.txt")));
    // Only the file-name part is read; the folder in front of it is ignored.
    EXPECT_EQ(nFile::DateTimeFromFilename(NATIVE("C:\\x\\20210506070809_a.txt", "/x/20210506070809_a.txt")),
              when);
    // Thirteen digits are too few, and month 13 is rejected, so the digits must also form a valid
    // date.
    EXPECT_TRUE(nFile::FilenameHasDateTime(QStringLiteral("20210506070809")));
    EXPECT_FALSE(nFile::FilenameHasDateTime(QStringLiteral("2021050607080_a.txt")));
    EXPECT_FALSE(nFile::FilenameHasDateTime(QStringLiteral("20211306070809_a.txt")));
    EXPECT_TRUE(nFile::GetTempPath().endsWith(nPath::PathDelim()));
}

// TextAppend writes UTF-16LE with the FF FE byte-order mark only when the file is new. The
// expected 14 bytes are the 2 mark bytes plus 6 characters of 2 bytes each, with Ł (U+0141) stored
// as 41 01. TextWrite starts over with a new mark.
TEST(nFile, TextFiles)
{
    QTemporaryDir dir;
    const QString log = nPath::Combine(dir.path(), QStringLiteral("log.txt"));
    EXPECT_TRUE(nFile::TextAppend(log, QStringLiteral("Ab")));
    EXPECT_TRUE(nFile::TextAppend(log, QStringLiteral("\r\nŁc")));
    EXPECT_EQ(readAll(log), QByteArray("\xFF\xFE"
                                       "A\0b\0\r\0\n\0\x41\x01"
                                       "c\0",
                                       14));
    EXPECT_TRUE(nFile::TextWrite(log, QStringLiteral("x")));
    EXPECT_EQ(readAll(log), QByteArray("\xFF\xFEx\0", 4));

    const QString names = nPath::Combine({dir.path(), QStringLiteral("new"), QStringLiteral("names.txt")});
    // The folder "new" does not exist yet and is created. Every line, the last included, ends in
    // CRLF. A list with Ł is stored as UTF-8 with the EF BB BF mark.
    EXPECT_TRUE(nFile::StringListSaveToFile({QStringLiteral("Anna"), QStringLiteral("Łukasz")}, names));
    EXPECT_EQ(readAll(names), QByteArray("\xEF\xBB\xBF"
                                         "Anna\r\n\xC5\x81ukasz\r\n"));
    const QString plain = nPath::Combine(dir.path(), QStringLiteral("plain.txt"));
    // Without Ł, "Zoë" is stored as the single byte EB and no mark is written.
    EXPECT_TRUE(nFile::StringListSaveToFile({QStringLiteral("Zoë"), QStringLiteral("second line")}, plain));
    EXPECT_EQ(readAll(plain), QByteArray("Zo\xEB\r\nsecond line\r\n"));

    // Case is ignored in every search here, whichever flag is given. With the flag true, "ukasz",
    // which sits inside "Łukasz", is not found, while "ŁUK" and "anna", which start their lines,
    // are.
    EXPECT_TRUE(nFile::FindTextInFile(names, QStringLiteral("łUK"), false));
    EXPECT_TRUE(nFile::FindTextInFile(names, QStringLiteral("ŁUK"), true));
    EXPECT_FALSE(nFile::FindTextInFile(names, QStringLiteral("ukasz"), true));
    EXPECT_TRUE(nFile::FindTextInFile(plain, QStringLiteral("LINE"), false));
    // Only plain.txt holds "second". log.txt and names.txt match the mask but not the text.
    EXPECT_EQ(str(nFile::FindTextInFiles(dir.path(), QStringLiteral("*.txt"), QStringLiteral("second"), true,
                                         true)),
              str(QStringList{plain}));
    EXPECT_EQ(str(nFile::FindTextInFileList({names, plain, log}, QStringLiteral("anna"), true)),
              str(QStringList{names}));
}

#ifdef Q_OS_UNIX
// An append the size limit refuses must return false and leave the file exactly as it was, with no
// partial text. A later append adds no second byte-order mark, only the two bytes of "!".
TEST(nFile, RefusedAppendReportsFailureAndKeepsTheFile)
{
    QTemporaryDir dir;
    const QString log = nPath::Combine(dir.path(), QStringLiteral("log.txt"));
    ASSERT_TRUE(nFile::TextAppend(log, QStringLiteral("kept")));
    const QByteArray before = readAll(log);
    {
        // Room for a few more bytes only: the text goes in at most in part.
        TFileSizeLimit limit(before.size() + 5);
        EXPECT_FALSE(nFile::TextAppend(log, QString(500, QLatin1Char('x'))));
    }
    EXPECT_EQ(readAll(log), before);
    {
        // A limit of zero leaves no room even for the mark of a new file.
        TFileSizeLimit limit(0);
        EXPECT_FALSE(
            nFile::TextAppend(nPath::Combine(dir.path(), QStringLiteral("new.txt")), QStringLiteral("x")));
    }
    EXPECT_TRUE(nFile::TextAppend(log, QStringLiteral("!")));
    EXPECT_EQ(readAll(log), before + QByteArray("!\0", 2));
}
#endif

// In this process a second LockFile on a held lock gives -1. UnlockFile releases the lock but
// keeps the file. FileWaitForAccess is false for a missing file and does not create it.
TEST(nFile, LocksAndAccess)
{
    QTemporaryDir dir;
    const QString lock = nPath::Combine(dir.path(), QStringLiteral("job.lock"));
    const int handle = nFile::LockFile(lock);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(nFile::LockFile(lock), -1);
    nFile::UnlockFile(handle);
    EXPECT_TRUE(nFile::FileExists(lock));
    EXPECT_TRUE(nFile::FileWaitForAccess(lock, 100, 10));
    EXPECT_FALSE(nFile::FileWaitForAccess(lock + QStringLiteral(".missing"), 30, 10));
    EXPECT_FALSE(QFile::exists(lock + QStringLiteral(".missing")));

    // Owner write is restored afterwards, so the temporary folder can delete the file.
    EXPECT_TRUE(nFile::FileSetAttr(lock, QFileDevice::ReadOwner));
    EXPECT_EQ(QFile::permissions(lock) & QFileDevice::WriteOwner, QFileDevice::Permissions());
    EXPECT_TRUE(nFile::FileSetAttr(lock, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// The "stale" entry proves that DriveLetters replaces the list's contents. The debug text must
// include the same ".gz" result that PathForms expects.
TEST(nPath, DriveLettersAndDebugText)
{
    QStringList drives{QStringLiteral("stale")};
    nPath::DriveLetters(drives);
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_TRUE(drives.first().endsWith(nPath::PathDelim()));
    EXPECT_TRUE(nPath::DebugStr().contains(QStringLiteral("ExtractFileExt=.gz")));
}
