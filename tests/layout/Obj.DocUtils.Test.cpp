// File names in item lines, made relative to a layout file's folder and absolute again.
#include "Obj.DocUtils.h"
#include "Sys.StringList.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Native absolute paths under a root that exists on every platform's syntax.
QString Native(const QString& APath)
{
    return QDir::toNativeSeparators(QDir::rootPath() + APath);
}

} // namespace

TEST(DocUtils, ConvertsFileNamePairsAndSkipsPlaceholdersWhenAsked)
{
    const QString base = Native(QStringLiteral("Data/Layouts/"));
    const QString photo = Native(QStringLiteral("Data/Photos/a.jpg"));
    const QString relative = QDir::toNativeSeparators(QStringLiteral("../Photos/a.jpg"));
    const QString line = QStringLiteral("Kind=Image,FileName=%1,ImageStreamFilename=%1,Text=x").arg(photo);

    EXPECT_EQ(TDocUtils::AbsToRelPaths(line, base, true),
              QStringLiteral("Kind=Image,Filename=%1,ImageStreamFilename=%1,Text=x").arg(relative));
    EXPECT_EQ(TDocUtils::RelToAbsPaths(TDocUtils::AbsToRelPaths(line, base, true), base, true),
              QStringLiteral("Kind=Image,Filename=%1,ImageStreamFilename=%1,Text=x").arg(photo));
    // Names stored on another platform use its separator.
    EXPECT_EQ(TDocUtils::RelToAbsPaths(QStringLiteral("filename=..\\Photos\\a.jpg"), base, true),
              QStringLiteral("Filename=") + photo);
    EXPECT_EQ(TDocUtils::RelToAbsPaths(QStringLiteral("FileName=../Photos/a.jpg"), base, true),
              QStringLiteral("Filename=") + photo);

    // Placeholders and empty values keep their pair as it is.
    const QString merged = QStringLiteral("FileName=[IndivPhoto1],ImageStreamFilename=");
    EXPECT_EQ(TDocUtils::AbsToRelPaths(merged, base, true), merged);
    EXPECT_EQ(TDocUtils::AbsToRelPaths(QStringLiteral("FileName=%1[x]").arg(photo), base, false),
              QStringLiteral("Filename=%1[x]").arg(relative));

    // Without a folder the names stay as they are.
    EXPECT_EQ(TDocUtils::AbsToRelPaths(line, QString(), true),
              QStringLiteral("Kind=Image,Filename=%1,ImageStreamFilename=%1,Text=x").arg(photo));

    TStringList sl;
    sl.Add(line);
    sl.Add(QStringLiteral("Kind=Page"));
    TDocUtils::AbsToRelPaths(sl, base, true);
    EXPECT_EQ(sl[0], QStringLiteral("Kind=Image,Filename=%1,ImageStreamFilename=%1,Text=x").arg(relative));
    EXPECT_EQ(sl[1], QStringLiteral("Kind=Page"));
    TDocUtils::RelToAbsPaths(sl, base, true);
    EXPECT_EQ(sl[0], QStringLiteral("Kind=Image,Filename=%1,ImageStreamFilename=%1,Text=x").arg(photo));
}
