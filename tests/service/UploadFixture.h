#pragma once
// The upload tests' client: logged in at a stand-in whose job has the album "Class A", which holds
// abc_1.jpg already; with files of their own to send and the checks of what the service stored.

#include "GP_API.h"
#include "GpStandIn.h"
#include "GpTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace UploadTest {

inline const QString kTime = QStringLiteral("\\(\\d\\d:\\d\\d:\\d\\d\\)\\.");

inline bool Matches(const QString& APattern, const QString& AText)
{
    return QRegularExpression(QStringLiteral("^") + APattern + QStringLiteral("$")).match(AText).hasMatch();
}

// The file name, the time stamp and the result of a result line.
inline const QString kResultLine =
    QStringLiteral("^(.*), \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, (Uploaded|Skipped|Error|Stopped)$");

} // namespace UploadTest

class GP_APIUpload : public GpTest::JobFixture
{
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        if (HasFatalFailure()) return;
        ClassA = Server.AddGallery(Job, QStringLiteral("Class A"));
        // The service already has abc_1.jpg in Class A.
        GpStandInPhoto photo;
        photo.JobId = Job;
        photo.GalleryId = ClassA;
        photo.FileName = QStringLiteral("abc_1.jpg");
        photo.Bytes = "earlier upload";
        Server.AddPhoto(photo);
    }

    // A local file with bytes of its own.
    QString MakeFile(const QString& AName)
    {
        const QString fileName = QDir(Folder.path()).filePath(AName);
        writeAll(fileName, "bytes of " + AName.toUtf8());
        return fileName;
    }

    void AddItem(const QString& AFileName, const QString& AGallery, const QString& AType = QString())
    {
        auto item = std::make_unique<TGPUploadListItem>();
        item->FileName = AFileName;
        item->GalleryName = AGallery;
        item->phototype = AType;
        Api->UploadList().push_back(std::move(item));
    }

    // Result lines without the header: file name -> result.
    QMap<QString, QString> Results() const
    {
        QMap<QString, QString> results;
        const QRegularExpression line(UploadTest::kResultLine);
        for (const QString& text : Api->UploadResults().mid(1)) {
            const QRegularExpressionMatch match = line.match(text);
            EXPECT_TRUE(match.hasMatch()) << text.toStdString();
            results.insert(match.captured(1), match.captured(2));
        }
        return results;
    }

    // ACount files "<AName><i>.jpg" of ABytes bytes each, with bytes of their own, into Class A;
    // their names.
    QStringList AddOutputs(const QString& AName, int ACount, int ABytes)
    {
        QStringList files;
        for (int i = 0; i < ACount; ++i) {
            files << QDir(Folder.path()).filePath(QStringLiteral("%1%2.jpg").arg(AName).arg(i));
            writeAll(files.last(), QByteArray::number(i).repeated(ABytes).left(ABytes));
            AddItem(files.last(), QStringLiteral("Class A"));
        }
        return files;
    }

    // The same over a slow line (OverASlowLine).
    QStringList OverASlowLine(qint64 ALineRate, int ACount, int ABytes)
    {
        GpTest::OverASlowLine(*Api, Server, ALineRate);
        return AddOutputs(QStringLiteral("slow"), ACount, ABytes);
    }

    // Each stored upload is whole: the bytes of the file of its name.
    void ExpectStoredWhole(const QStringList& AFiles) const
    {
        for (const GpStandInPhoto& upload : Server.Uploads()) {
            const auto file = std::find_if(AFiles.begin(), AFiles.end(), [&](const QString& AFile) {
                return QFileInfo(AFile).fileName() == upload.FileName;
            });
            ASSERT_NE(file, AFiles.end()) << upload.FileName.toStdString();
            EXPECT_EQ(upload.Bytes, readAll(*file)) << upload.FileName.toStdString();
        }
    }

    // Each of AFiles is on the service once, whole.
    void ExpectEachStoredOnce(const QStringList& AFiles) const
    {
        ExpectStoredWhole(AFiles);
        QStringList stored;
        for (const GpStandInPhoto& upload : Server.Uploads())
            stored << upload.FileName;
        stored.sort();
        QStringList names;
        for (const QString& file : AFiles)
            names << QFileInfo(file).fileName();
        names.sort();
        EXPECT_EQ(stored, names);
    }

    qint64 ClassA = 0;
};
