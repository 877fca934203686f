#include "ToolClass.nFile.h"
#include "ToolClass.nImportName.h"
#include "ToolClass.nStr.h"

#include <gtest/gtest.h>

namespace {

QString folder()
{
    return QStringLiteral("W") + nPath::PathDelim() + QStringLiteral("J") + nPath::PathDelim() +
           QStringLiteral("Import");
}

QString inFolder(const QString& AName)
{
    return folder() + nPath::PathDelim() + AName;
}

} // namespace

TEST(nImportName, NameIsBaseUnderscoreHashOfIdAndExtension)
{
    const QString hash = nStr::HashShort32(QStringLiteral("12345"));
    ASSERT_FALSE(hash.isEmpty());
    struct TCase
    {
        const char* Photo;
        const char* Expected; // "#" stands for the hash of "12345"
    };
    const TCase cases[] = {
        {"2022_1.jpg", "2022_1_#.jpg"},
        {"a.b.jpg", "a.b_#.jpg"}, // only the last extension is split off
        {"photo", "photo_#"},     // no extension
        {".png", "_#.png"},       // everything before the last dot is the base
        {"x.", "x_#."},           // a bare trailing dot is the extension
        {"", "_#"},
    };
    for (const TCase& c : cases) {
        const QString expected = inFolder(QString::fromLatin1(c.Expected).replace(QLatin1Char('#'), hash));
        EXPECT_EQ(
            nImportName::MakeImportFilename(folder(), QString::fromLatin1(c.Photo), QStringLiteral("12345")),
            expected)
            << c.Photo;
    }
    // The id decides the name: two photos with one file name but different ids do not collide.
    EXPECT_NE(nImportName::MakeImportFilename(folder(), "p.jpg", "1"),
              nImportName::MakeImportFilename(folder(), "p.jpg", "2"));
    EXPECT_EQ(nImportName::MakeImportFilename(folder(), "p.jpg", "abc"), inFolder("p_ZIM6G3.jpg"));
}

TEST(nImportName, FolderPartsOfTheServiceNameNeverLeaveTheImportFolder)
{
    // The same name on every platform, whichever delimiter the service's text uses.
    const QString expected = nImportName::MakeImportFilename(folder(), "p.jpg", "7");
    for (const char* photo :
         {"sub/p.jpg", "sub\\p.jpg", "../../p.jpg", "..\\..\\p.jpg", "C:p.jpg", "/abs/p.jpg"})
        EXPECT_EQ(nImportName::MakeImportFilename(folder(), QString::fromLatin1(photo), "7"), expected)
            << photo;
    // Dots alone never form a parent step: the hash is always appended to the base.
    const QString dots = nImportName::MakeImportFilename(folder(), "..", "7");
    EXPECT_EQ(nPath::ExtractFilePath(dots, false), folder());
    EXPECT_EQ(nPath::ExtractFileName(dots),
              QStringLiteral("._") + nStr::HashShort32("7") + QStringLiteral("."));
}
