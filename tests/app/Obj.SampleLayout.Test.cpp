// The demo's sample layout: a layout file this program reads back, whose placeholders are those of
// an imported job, and whose codes a scanner reads once a participant's values are in.
#include "Obj.SampleLayout.h"

#include "CodeReader.h"
#include "Obj.DocClientDocView.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"
#include "Obj.MatJob.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SampleLayout, IsAnId1CardWithThePlaceholdersOfAnImport)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tessora/") + TSampleLayout::FileName);
    QString error;
    ASSERT_TRUE(TSampleLayout::Write(file, &error)) << error.toStdString();

    TDocTree doc;
    QString reason;
    ASSERT_TRUE(doc.LoadFromFile(file, &reason)) << reason.toStdString();
    const TDocItem& page = *doc.DocItems(doc.Page());
    EXPECT_NEAR(page.SizeX, 1011, 1);
    EXPECT_NEAR(page.SizeY, 638, 1);
    EXPECT_EQ(page.DPI, 300);
    QString format;
    TMatJob::ExtractPageInfo(file, format);
    EXPECT_EQ(format, QStringLiteral(".jpg"));

    QStringList contents;
    doc.Enumerate(
        [&](PItem ANode) {
            const TDocItem& item = *ANode->Item;
            if (item.Kind == TDocItemKind::Image) contents << item.Filename;
            if (item.Kind == TDocItemKind::Text || item.Kind == TDocItemKind::Code) contents << item.Text();
            return true;
        },
        {});
    for (const char* expected :
         {"[IndivPhoto1]", "<B>[Firstname]</B><BR>[Lastname]", "[Access Code]", "[Barcode]", "[Album]"})
        EXPECT_TRUE(contents.contains(QLatin1String(expected))) << expected;

    // A second write replaces nothing the caller did not ask for: the program keeps a file that
    // exists, and Write itself gives the same text block.
    QTemporaryDir other;
    ASSERT_TRUE(TSampleLayout::Write(other.filePath(QStringLiteral("Again.Tessora"))));
    const QByteArray first = readAll(file);
    const QByteArray second = readAll(other.filePath(QStringLiteral("Again.Tessora")));
    EXPECT_EQ(first.left(first.indexOf("Hash=")), second.left(second.indexOf("Hash=")));
}

TEST(SampleLayout, ItsCodesReadBackWithAParticipantsValues)
{
    QTemporaryDir dir;
    QImage photo(300, 400, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    const QString photoFile = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo.save(photoFile, "JPG", 95));

    TDocTree doc;
    TDocView view;
    TDocClientDocView client;
    client.Attach(doc, view);
    TSampleLayout::Build(doc);
    // Counted afresh: while it was built, the photo's placeholder named no file yet.
    view.MissingImageCount = 0;
    TMatJob::RepaintDoc(doc, {QStringLiteral("Firstname=Anna"), QStringLiteral("Lastname=Adams"),
                              QStringLiteral("Access Code=ANNA-1A7Q"), QStringLiteral("Barcode=4100000017"),
                              QStringLiteral("IndivPhoto1=") + photoFile, QStringLiteral("Album=Class 1a"),
                              QStringLiteral("Institution=Springfield Primary School")});
    QImage card;
    ASSERT_TRUE(view.MakeScreenShot(card));
    EXPECT_EQ(view.MissingImageCount, 0);
    ASSERT_EQ(card.size(), QSize(1011, 638));
    card = card.convertToFormat(QImage::Format_RGB32);

    const DecodedCode qr = ReadCode(card.copy(770, 280, 220, 220), QStringLiteral("QRCode"));
    EXPECT_TRUE(qr.Valid);
    EXPECT_EQ(qr.Text, QStringLiteral("ANNA-1A7Q"));
    const DecodedCode bars = ReadCode(card.copy(360, 410, 420, 180), QStringLiteral("Code128"));
    EXPECT_TRUE(bars.Valid);
    EXPECT_EQ(bars.Text, QStringLiteral("4100000017"));
    // The photo fills its frame.
    const QColor middle = card.pixelColor(190, 360);
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 90);
}
