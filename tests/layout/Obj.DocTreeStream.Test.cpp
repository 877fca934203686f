// The layout stream (files, undo snapshots), the clipboard form and the per-job item overrides.
#include "DocClientRecorder.h"
#include "Obj.DocTree.h"
#include "PlainMessageRecorder.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"
#include "TestFiles.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nRttiTools.h"
#include "ToolClass.nSysTools.h"
#include "ToolObj.nClipboard.h"
#include "WriteFailures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The message a failed read reports, or hands back as its reason.
const QString LoadError = QStringLiteral("Error in TDocTree.LoadFromStream");

// Encodes a solid square as PNG. The tests compare the bytes of two calls with the same colour and
// size, so they rely on the encoder giving identical bytes for identical images.
QByteArray Png(QColor AColor, int ASize = 4)
{
    QImage image(ASize, ASize, QImage::Format_ARGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Saves into memory and expects success. Used with an empty AFileName, the save has no layout
// folder for its file names.
QByteArray Save(TDocTree& ADoc, const QString& AFileName = QString())
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ADoc.SaveToStream(&buffer, AFileName));
    return bytes;
}

// ABytes is taken by value, so the buffer reads its own copy. The result of LoadFromStream is
// ignored here.
void Load(TDocTree& ADoc, QByteArray ABytes, const QString& AFileName = QString())
{
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    ADoc.LoadFromStream(buffer, AFileName);
}

// A signed 32-bit count in little-endian order, the prefix of each block in the image part of the
// stream.
QByteArray Count(qint32 ACount)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(ACount, bytes.data());
    return bytes;
}

// A length-prefixed block: the byte count followed by the bytes.
QByteArray Block(const QByteArray& ABytes)
{
    return Count(qint32(ABytes.size())) + ABytes;
}

// A fully transparent 10 x 10 PNG, the same form as the marker the writer puts first in the image
// part of the stream.
QByteArray Marker()
{
    QImage marker(10, 10, QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    marker.save(&buffer, "PNG");
    return bytes;
}

// Item line of a new item of the kind, with the caption and its ID under the page.
QString ItemLine(TDocItemKind AKind, const QString& ACaption, int AID = 1, int AParentID = 0)
{
    // Builds the line from a freshly initialised item, so its values are the defaults of that
    // kind. A non-page item on a 2400 x 3000 page starts at PosX 900, which some tests replace to
    // make the line invalid or to change its position.
    TDocItem item;
    item.Kind = AKind;
    item.InitNewItem(ACaption, AKind == TDocItemKind::Page ? QSizeF(8, 10) : QSizeF(2400, 3000));
    item.ID = AID;
    item.ParentID = AKind == TDocItemKind::Page ? -1 : AParentID;
    return item.AsStr();
}

// Lines joined and ended by CR LF, in UTF-8, followed by the zero byte that ends the text part
// unless AZero is false.
QByteArray TextBlock(const QStringList& ALines, bool AZero = true)
{
    QByteArray bytes = (ALines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (AZero) bytes.append('\0');
    return bytes;
}

// All captions in pre-order, nested items included.
QStringList Captions(const TDocTree& ADoc)
{
    QStringList result;
    for (PItem node = ADoc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node))
        result << ADoc.DocItems(node)->Caption;
    return result;
}

// Returns the first item with the caption. A miss records a test failure and returns a shared
// static item, so the test can go on; writes to it last for the rest of the run.
TDocItem& ItemByCaption(TDocTree& ADoc, const QString& ACaption)
{
    for (PItem node = ADoc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (ADoc.DocItems(node)->Caption == ACaption) return *ADoc.DocItems(node);
    ADD_FAILURE() << "no item " << ACaption.toStdString();
    static TDocItem none;
    return none;
}

// Like the fixture's Add in the other file but with a kind, leaving the centred default bounds in
// place.
PItem Add(TDocTree& ADoc, TDocItemKind AKind, const QString& ACaption, bool ASelected = false)
{
    const PItem node = ADoc.InsertItem(AKind, false);
    ADoc.DocItems(node)->Caption = ACaption;
    ADoc.DocItems(node)->SetIsSelected(ASelected);
    return node;
}

// Every item kind with every group of settings changed from its defaults, and embedded pictures.
void BuildRichDocument(TDocTree& ADoc)
{
    // ClearWithNewPage comes first, so the custom placeholder list below replaces the 32 defaults.
    ADoc.ClearWithNewPage();
    // One entry has a value, one has none, and one is quoted because its value holds a comma.
    ADoc.PlaceHolderList().SetCommaText(QStringLiteral("Album=Blue,Firstname,\"Zip=1,2\""));
    TDocItem& page = *ADoc.DocItems(ADoc.Page());
    // The page's output format, units and DPI are all changed from the defaults of inches and 300
    // DPI.
    page.MiscSettings.SetValueStr(QStringLiteral("OutputFormat"), QStringLiteral(".png"));
    page.Units = TnUnits::MM;
    page.DPI = 600;

    // Each Add goes in front, so the final order under the page is Frame, Ellipse, Say "hi", Code
    // and Photo, big; the stream test expects the lines and picture blocks in that order. This
    // caption holds a comma, so its field must be quoted.
    TDocItem& image = *ADoc.DocItems(Add(ADoc, TDocItemKind::Image, QStringLiteral("Photo, big")));
    image.Filename = QStringLiteral("[IndivPhoto1]");
    // The picture file exists nowhere, so the embedded bytes are the only source of the picture.
    image.ImageStreamFilename = QStringLiteral("/nowhere/portrait.png");
    image.ImageStream = Png(Qt::red);
    image.ImageSettings.PaintMode = TDocImagePaintMode::Outside;
    image.ImageSettings.CropMode = TDocImageCropMode::Area;
    image.ImageSettings.AutoRotateMode = TDocImageAutoRotateMode::Right;
    image.ImageSettings.AlignH = TDocHorzRectAlign::Right;
    image.ImageSettings.AlignV = TDocVertRectAlign::Bottom;
    image.ImageSettings.Scale = 1.5f;
    image.ImageSettings.DeltaX = -12.25f;
    image.ImageSettings.DeltaY = 3;
    image.MiscSettings.SetValueBool(QStringLiteral("MonochromeEnabled"), true);
    image.MiscSettings.SetValueFloat(QStringLiteral("GaussianBlurAmount"), 0.5f);

    TDocItem& code = *ADoc.DocItems(Add(ADoc, TDocItemKind::Code, QStringLiteral("Code")));
    code.CodeKind = TDocCodeKind::Barcode128;
    code.SetText(QStringLiteral("[Access Code]"));
    code.EditLevel = 3;

    // Quotes in the caption, and CR LF and a non-ASCII letter in the text, exercise the escaping
    // of the text part.
    TDocItem& text = *ADoc.DocItems(Add(ADoc, TDocItemKind::Text, QStringLiteral("Say \"hi\"")));
    text.SetText(QStringLiteral("Line 1\r\n<b>Caf\u00e9</b>\r\n[Firstname]"));
    text.TextSettings.Name = QStringLiteral("DejaVu Sans");
    text.TextSettings.Size = 13.5f;
    text.TextSettings.Style = {TDocFontStyle::Bold, TDocFontStyle::StrikeOut};
    text.TextSettings.HorzAlign = TDocTextAlign::Leading;
    text.TextSettings.VertAlign = TDocTextAlign::Trailing;
    text.TextSettings.CaseChange = TDocTextCaseChange::Proper;
    text.TextSettings.WordWrap = true;
    text.IsLocked = true;

    TDocItem& ellipse = *ADoc.DocItems(Add(ADoc, TDocItemKind::Ellipse, QStringLiteral("Ellipse")));
    ellipse.Fill.Kind = TBrushKind::Gradient;
    ellipse.Fill.Gradient.Style = TGradientStyle::Radial;
    ellipse.Fill.Gradient.Color = 0xFFFF0000;
    ellipse.Fill.Gradient.Color1 = 0x800000FF;
    nGradientTools::AngleToStartStopPosition(180, ellipse.Fill.Gradient);
    ellipse.Stroke.Kind = TBrushKind::None;
    ellipse.IsVisible = false;
    ellipse.RotationAngle = 15;
    ellipse.Opacity = 0.5f;

    TDocItem& rect = *ADoc.DocItems(Add(ADoc, TDocItemKind::Rectangle, QStringLiteral("Frame")));
    rect.Fill.Kind = TBrushKind::Gradient;
    rect.Fill.Gradient.Color = 0;
    rect.Fill.Gradient.Color1 = 0xFF123456;
    nGradientTools::AngleToStartStopPosition(90, rect.Fill.Gradient);
    rect.Stroke.Color = 0xFF00FF00;
    rect.Stroke.Thickness = 3.25f;
    rect.Stroke.Dash = TStrokeDash::DashDot;
    rect.Stroke.Cap = TStrokeCap::Round;
    nGradientTools::AngleToStartStopPosition(0, rect.Stroke.Gradient);
    rect.Corners.SetCorners({TCorner::TopLeft, TCorner::BottomRight});
    rect.Corners.SetKind(TCornerType::InnerLine);
    rect.Corners.SetRadiusX(8);
    rect.Corners.SetRadiusY(4.5f);
    rect.Sides = {TDocSide::Top, TDocSide::Bottom};
    // The fractional position and the 0.1 height exercise the writing of fractions in a byte-exact
    // round trip.
    rect.SetBoundsRect(QRectF(10.5, 20.25, 300, 0.1));
    rect.MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
    rect.MiscSettings.SetValueFloat(QStringLiteral("ShadowDistance"), 6);
    rect.MiscSettings.SetValueColor(QStringLiteral("ShadowColor"), 0x80102030);
    rect.MiscSettings.SetValueBool(QStringLiteral("BevelEnabled"), true);
    rect.MiscSettings.SetValueInt(QStringLiteral("BevelSize"), 12);
    rect.MiscSettings.SetValueBool(QStringLiteral("ReflectionEnabled"), true);
    rect.MiscSettings.SetValueBool(QStringLiteral("ContrastEnabled"), true);
    rect.MiscSettings.SetValueFloat(QStringLiteral("ContrastBrightness"), -0.25f);
    rect.ImageStreamFilename = QStringLiteral("/nowhere/texture.png");
    // A 7-pixel blue square, so this picture's bytes differ from the image item's.
    rect.ImageStream = Png(Qt::blue, 7);
}

// A page, a rectangle without picture and two image items with pictures.
QByteArray SmallStream()
{
    // Added as Second, First and Box, each in front, so the tree is Page, Box, First, Second. The
    // image part holds the marker plus one block for each of the four items, five blocks in all,
    // which the truncation test walks.
    TDocTree doc;
    doc.ClearWithNewPage();
    doc.DocItems(Add(doc, TDocItemKind::Image, QStringLiteral("Second")))->ImageStream = Png(Qt::green);
    doc.DocItems(Add(doc, TDocItemKind::Image, QStringLiteral("First")))->ImageStream = Png(Qt::red);
    Add(doc, TDocItemKind::Rectangle, QStringLiteral("Box"));
    return Save(doc);
}

// Points the global clipboard at a private one for the scope and puts the previous one back on
// exit. Previous is read in its initialiser, before the constructor body replaces the global.
struct ClipboardScope
{
    TnClipboard Clipboard{false};
    TnClipboard* Previous = gClipboard;
    ClipboardScope() { gClipboard = &Clipboard; }
    ~ClipboardScope() { gClipboard = Previous; }
};

} // namespace

// --- The stream

TEST(DocTreeStream, WritesTheTextBlockTheMarkerAndOneBlockPerItem)
{
    TDocTree doc;
    BuildRichDocument(doc);
    const QByteArray bytes = Save(doc);

    // The text part ends at the first zero byte.
    const qsizetype zero = bytes.indexOf('\0');
    ASSERT_GT(zero, 0);
    const QString text = QString::fromUtf8(bytes.left(zero));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Two header lines, six item lines, and one empty string after the final CR LF.
    ASSERT_EQ(lines.size(), 2 + 6 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Version=Tessora_v2"));
    EXPECT_EQ(lines[1], QStringLiteral("Placeholder=Album=Blue,Firstname,\"Zip=1,2\""));
    EXPECT_TRUE(
        lines[2].startsWith(QStringLiteral("ID=0,ParentID=-1,Kind=Page,DPI=600,Units=MM,Caption=Page,")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",MiscSettings=OutputFormat=.png")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ID=1,ParentID=0,Kind=Rectangle,")));
    // The MiscSettings field holds commas, so it is quoted, and its floating-point values are
    // written with ten decimals.
    EXPECT_TRUE(
        lines[3].contains(QStringLiteral(",\"MiscSettings=ShadowEnabled=True,ShadowDistance=6.0000000000,")));
    // Inside a quoted field, each quote is doubled.
    EXPECT_TRUE(lines[5].contains(QStringLiteral(",\"Caption=Say \"\"hi\"\"\",")));
    // The CR LF line breaks inside a text are written as "|", so the item stays on one line.
    EXPECT_TRUE(lines[5].contains(QStringLiteral("Text=Line 1|<b>Caf\u00e9</b>|[Firstname],")));
    EXPECT_TRUE(lines[7].contains(QStringLiteral(",\"Caption=Photo, big\",")));
    EXPECT_TRUE(lines[7].contains(QStringLiteral(",FileName=[IndivPhoto1],")));

    // The image block: the marker (10 x 10, transparent), then pictures in the item lines' order.
    QBuffer in(const_cast<QByteArray*>(&bytes));
    // The buffer needs a non-const pointer, but it is opened read-only, so the bytes are not
    // changed.
    in.open(QIODevice::ReadOnly);
    in.seek(zero + 1);
    auto readBlock = [&in]() {
        qint32 count = 0;
        EXPECT_EQ(in.read(reinterpret_cast<char*>(&count), 4), 4);
        return in.read(qFromLittleEndian(count));
    };
    const QImage marker = QImage::fromData(readBlock(), "PNG");
    ASSERT_EQ(marker.size(), QSize(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(qAlpha(marker.pixel(x, y)), 0);
    // One block per item line in the same order, empty for the page, the Ellipse, the Text and the
    // Code, which have no pictures.
    const QList<QByteArray> pictures{{}, Png(Qt::blue, 7), {}, {}, {}, Png(Qt::red)};
    for (const QByteArray& picture : pictures)
        EXPECT_EQ(readBlock(), picture);
    // Nothing follows the last item's block.
    EXPECT_TRUE(in.atEnd());
}

TEST(DocTreeStream, RoundTripGivesIdenticalBytes)
{
    TDocTree doc;
    BuildRichDocument(doc);
    const QByteArray first = Save(doc);
    // Saving twice without changes gives the same bytes.
    EXPECT_EQ(Save(doc), first);

    PlainMessageRecorder messages;
    TDocTree copy;
    Load(copy, first);
    EXPECT_TRUE(messages.Messages.isEmpty());
    // Loading and saving again reproduces the stream byte for byte, so every field, the
    // placeholder quoting and the pictures survive.
    EXPECT_EQ(Save(copy), first);
    EXPECT_EQ(ItemByCaption(copy, QStringLiteral("Photo, big")).ImageStream, Png(Qt::red));
    EXPECT_EQ(ItemByCaption(copy, QStringLiteral("Say \"hi\"")).Text(),
              QStringLiteral("Line 1\r\n<b>Caf\u00e9</b>\r\n[Firstname]"));
    EXPECT_EQ(copy.PlaceHolderList().CommaText(), QStringLiteral("Album=Blue,Firstname,\"Zip=1,2\""));

    // Through files, with names made relative and absolute again.
    QTemporaryDir dir;
    // The same round trip through files, where the layout's folder comes into play for the file
    // names.
    const QString a = QDir(dir.path()).filePath(QStringLiteral("a.Tessora"));
    const QString b = QDir(dir.path()).filePath(QStringLiteral("b.Tessora"));
    ASSERT_TRUE(doc.SaveToFile(a));
    TDocTree fromFile;
    fromFile.LoadFromFile(a);
    ASSERT_TRUE(fromFile.SaveToFile(b));
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    // Loading and saving through files again reproduces the bytes exactly, and neither load
    // reports anything.
    EXPECT_EQ(fa.readAll(), fb.readAll());
    EXPECT_TRUE(messages.Messages.isEmpty());
}

TEST(DocTreeStream, WithoutBitmapsTheStreamEndsWithTheZeroByte)
{
    TDocTree doc;
    BuildRichDocument(doc);
    doc.SetIncludeBitmapsInFile(false);
    const QByteArray bytes = Save(doc);
    // Without bitmaps no image part is written, so the zero byte is the last byte.
    EXPECT_EQ(bytes.indexOf('\0'), bytes.size() - 1);
    TDocTree copy;
    Load(copy, bytes);
    EXPECT_EQ(copy.DITree().Count(), 6);
    for (PItem node = copy.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node))
        EXPECT_TRUE(copy.DocItems(node)->ImageStream.isEmpty());

    // A reader that does not want pictures leaves them out of a stream that has them.
    doc.SetIncludeBitmapsInFile(true);
    // A reader with IncludeBitmapsInFile off skips the image part of a stream that has one and
    // still reads all the items.
    copy.SetIncludeBitmapsInFile(false);
    Load(copy, Save(doc));
    EXPECT_TRUE(ItemByCaption(copy, QStringLiteral("Frame")).ImageStream.isEmpty());
}

TEST(DocTreeStream, TextsNeverBreakTheTextBlock)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    // A zero character inside a placeholder value, CR LF inside another entry and a zero in a
    // caption would all break the text part if written raw.
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album=Bl") + QChar(0) + QStringLiteral("ue"));
    doc.PlaceHolderList().Add(QStringLiteral("Note=two\r\nlines"));
    Add(doc, TDocItemKind::Text, QStringLiteral("Te") + QChar(0) + QStringLiteral("xt"));
    const QByteArray bytes = Save(doc);
    // Exactly four line ends: version, placeholders, page and text item. No stray zero byte and no
    // extra line reach the text part.
    EXPECT_EQ(bytes.left(bytes.indexOf('\0')).count(QByteArray("\r\n")), 4);
    PlainMessageRecorder messages;
    TDocTree copy;
    Load(copy, bytes);
    EXPECT_TRUE(messages.Messages.isEmpty());
    // The zero characters are dropped, giving "Text" and "Blue", and CR and LF each become a
    // space, which gives the two spaces in "two  lines".
    EXPECT_EQ(Captions(copy), (QStringList{"Page", "Text"}));
    EXPECT_EQ(copy.PlaceHolderList().CommaText(), QStringLiteral("Album=Blue,Note=two  lines"));
}

TEST(DocTreeStream, FileNamesAreRelativeToTheLayoutFolder)
{
    QTemporaryDir dir;
    const QString data = QDir::toNativeSeparators(QDir(dir.path()).filePath(QStringLiteral("Data")));
    const QChar sep = QDir::separator();
    // The photo is in Data/Photos and the layout in Data/Layouts, so the relative form of the
    // photo's name is ../Photos/a.jpg.
    const QString photo = data + sep + QStringLiteral("Photos") + sep + QStringLiteral("a.jpg");
    const QString layout = data + sep + QStringLiteral("Layouts") + sep + QStringLiteral("x.Tessora");
    ASSERT_TRUE(QDir().mkpath(data + sep + QStringLiteral("Layouts")));
    const QString relative =
        QStringLiteral("..") + sep + QStringLiteral("Photos") + sep + QStringLiteral("a.jpg");

    TDocTree doc;
    doc.ClearWithNewPage();
    // Only some entries are rewritten: IndivPhoto1 and GroupPhoto2 become relative, Firstname
    // keeps its absolute value, and the empty IndivPhoto2 stays empty.
    doc.PlaceHolderList().SetCommaText(
        QStringLiteral("IndivPhoto1=%1,GroupPhoto2=%1,Firstname=%1,IndivPhoto2=").arg(photo));
    TDocItem& image = *doc.DocItems(Add(doc, TDocItemKind::Image, QStringLiteral("Photo")));
    image.Filename = photo;
    image.ImageStreamFilename = photo;
    TDocItem& merged = *doc.DocItems(Add(doc, TDocItemKind::Image, QStringLiteral("Merged")));
    merged.Filename = QStringLiteral("[IndivPhoto1]");
    ASSERT_TRUE(doc.SaveToFile(layout));

    const QStringList lines =
        nSysTools::ReadStringFromFileZeroTerminated(layout).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[1], QStringLiteral("Placeholder=IndivPhoto1=%1,GroupPhoto2=%1,Firstname=%2,IndivPhoto2=")
                            .arg(relative, photo));
    // Merged was added last, so its line comes first. A bracketed reference is written as it is,
    // and an empty ImageStreamFilename stays empty.
    EXPECT_TRUE(lines[3].contains(QStringLiteral(",FileName=[IndivPhoto1],ImageStreamFilename=,")));
    // For an image item, both the file name and the picture's file name are written relative to
    // the layout's folder.
    EXPECT_TRUE(lines[4].contains(QStringLiteral(",Filename=%1,ImageStreamFilename=%1,").arg(relative)));

    TDocTree copy;
    copy.LoadFromFile(layout);
    // Loading from the file turns the relative names back into the same absolute paths, for items
    // and placeholders alike.
    EXPECT_EQ(ItemByCaption(copy, QStringLiteral("Photo")).Filename, photo);
    EXPECT_EQ(ItemByCaption(copy, QStringLiteral("Photo")).ImageStreamFilename, photo);
    EXPECT_EQ(ItemByCaption(copy, QStringLiteral("Merged")).Filename, QStringLiteral("[IndivPhoto1]"));
    EXPECT_EQ(copy.PlaceHolderList().GetValue(QStringLiteral("IndivPhoto1")), photo);
    EXPECT_EQ(copy.PlaceHolderList().GetValue(QStringLiteral("GroupPhoto2")), photo);
    EXPECT_EQ(copy.PlaceHolderList().GetValue(QStringLiteral("Firstname")), photo);

    // Undo snapshots and clipboard texts have no folder: names stay absolute.
    EXPECT_TRUE(doc.SaveToString(QString(), false, false).contains(QStringLiteral("Filename=") + photo));
}

TEST(DocTreeStream, AFileMadeOnWindowsOpensWithItsBackslashes)
{
    QTemporaryDir dir;
    const QString layouts =
        QDir::toNativeSeparators(QDir(dir.path()).filePath(QStringLiteral("Data/Layouts")));
    ASSERT_TRUE(QDir().mkpath(layouts));
    const QString photo =
        QDir::toNativeSeparators(QDir(dir.path()).filePath(QStringLiteral("Data/Photos/a.jpg")));
    // Rewrites the file fields to relative names with backslashes, as a layout saved on Windows
    // would hold them.
    QString imageLine = ItemLine(TDocItemKind::Image, QStringLiteral("Photo"));
    imageLine.replace(QStringLiteral("FileName=,ImageStreamFilename=,"),
                      QStringLiteral("Filename=..\\Photos\\a.jpg,ImageStreamFilename=..\\Photos\\a.jpg,"));
    const QString layout = layouts + QDir::separator() + QStringLiteral("w.Tessora");
    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A hand-written file: version line, a placeholder with a backslash path, the page and the
    // image item.
    file.write(TextBlock({QStringLiteral("Version=Tessora_v2"),
                          QStringLiteral("Placeholder=IndivPhoto1=..\\Photos\\a.jpg"),
                          ItemLine(TDocItemKind::Page, QStringLiteral("Page"), 0), imageLine}));
    file.close();

    TDocTree doc;
    doc.LoadFromFile(layout);
    // On load the backslashes become native separators and the names are resolved against the
    // layout's folder.
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("Photo")).Filename, photo);
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("Photo")).ImageStreamFilename, photo);
    EXPECT_EQ(doc.PlaceHolderList().GetValue(QStringLiteral("IndivPhoto1")), photo);
}

TEST(DocTreeStream, ReadsVersionOneAndTwoVersionlessAndRefusesOtherVersions)
{
    const QString page = ItemLine(TDocItemKind::Page, QStringLiteral("Page"), 0);
    const QString cafe = ItemLine(TDocItemKind::Text, QStringLiteral("Caf\u00e9"));
    // Each case gives the bytes, the number of reading passes the load makes, the captions
    // expected and the messages expected.
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        int Passes;
        QStringList Captions;
        QStringList Messages;
    };
    const QString v1Text =
        QStringList{QStringLiteral("Version=Tessora_v1"), QStringLiteral("Placeholder=Album"), page, cafe}
            .join(QStringLiteral("\r\n"));
    // A version-one stream is ANSI-encoded and read in one pass; version two and a stream with no
    // version line are read in two. Lines ended by LF alone are accepted. A wrong or empty version
    // reports a message and leaves only a new page.
    const TCase cases[] = {
        {"v1", StringToAnsi(v1Text) + QByteArray(1, '\0'), 1, {"Page", "Caf\u00e9"}, {}},
        {"v2",
         TextBlock({QStringLiteral("Version=Tessora_v2"), QStringLiteral("Placeholder=Album"), page, cafe}),
         2,
         {"Page", "Caf\u00e9"},
         {}},
        {"no version", TextBlock({page, cafe}), 2, {"Page", "Caf\u00e9"}, {}},
        {"LF only",
         TextBlock({QStringLiteral("Version=Tessora_v2\nPlaceholder=Album"), page, cafe})
             .replace("\r\n", "\n"),
         2,
         {"Page", "Caf\u00e9"},
         {}},
        {"wrong version",
         TextBlock({QStringLiteral("Version=Tessora_v3"), QStringLiteral("Placeholder=Album"), page, cafe}),
         2,
         {"Page"},
         {"Wrong version \"Tessora_v3\", expected \"Tessora_v2\"."}},
        {"empty version",
         TextBlock({QStringLiteral("Version="), page}),
         2,
         {"Page"},
         {"Wrong version \"\", expected \"Tessora_v2\"."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PlainMessageRecorder messages;
        QStringList log;
        TDocTree doc;
        DocClientRecorder client(QStringLiteral("L"), log, doc);
        Load(doc, c.Bytes);
        EXPECT_EQ(Captions(doc), c.Captions);
        EXPECT_EQ(messages.Messages, c.Messages);
        // One Clear per reading pass, and one more when a new page had to be made.
        EXPECT_EQ(log.count(QStringLiteral("L:Clear")), c.Passes + (c.Messages.isEmpty() ? 0 : 1));
        // Wherever the stream holds the placeholder line, the list read from it is kept, even in
        // the wrong-version case.
        if (c.Bytes.contains("Placeholder=Album")) {
            EXPECT_EQ(doc.PlaceHolderList().CommaText(), QStringLiteral("Album"));
        }
    }
}

TEST(DocTreeStream, CorruptInputNeverLeavesTheDocumentWithoutAPage)
{
    const QString page = ItemLine(TDocItemKind::Page, QStringLiteral("Page"), 0);
    const QString rect = ItemLine(TDocItemKind::Rectangle, QStringLiteral("Rect"), 1);
    const QString rect2 = ItemLine(TDocItemKind::Rectangle, QStringLiteral("Rect2"), 2);
    // A valid text part with the page and one rectangle; each case adds to or cuts this to break a
    // different part of the reader.
    const QByteArray header =
        TextBlock({QStringLiteral("Version=Tessora_v2"), QStringLiteral("Placeholder="), page, rect});
    const QByteArray red = Png(Qt::red);
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        QStringList Captions;
        bool Error;
    };
    // Each case gives the bytes, the captions expected and whether the load error is reported. An
    // empty stream, text without a zero byte, or stray bytes too short for a count are read
    // without error. Counts that run past the end, or a missing count, give the error and only a
    // page. Negative counts mean no picture. A marker that is no picture is accepted. Item lines
    // that name a missing parent, no parent, or the page by name all end up under the page.
    const TCase cases[] = {
        {"empty stream", QByteArray(), {"Page"}, false},
        {"only a zero byte", QByteArray(1, '\0'), {"Page"}, false},
        {"no zero byte", header.left(header.size() - 1), {"Page", "Rect"}, false},
        {"one byte after the zero", header + "x", {"Page", "Rect"}, false},
        {"huge marker count", header + Count(0x7FFFFFFF) + Marker(), {"Page"}, true},
        {"huge item count", header + Block(Marker()) + Count(0) + Count(0x7FFFFFFF) + red, {"Page"}, true},
        {"count one past the end",
         header + Block(Marker()) + Count(0) + Count(qint32(red.size() + 1)) + red,
         {"Page"},
         true},
        {"negative counts", header + Count(-1) + Count(-7) + Count(int(0x80000000)), {"Page", "Rect"}, false},
        {"missing item count", header + Block(Marker()) + Count(0), {"Page"}, true},
        {"half a count", header + Block(Marker()) + Count(0) + QByteArray(2, 'x'), {"Page"}, true},
        {"marker that is no picture",
         header + Block(QByteArray(40, 'x')) + Count(0) + Block(red),
         {"Page", "Rect"},
         false},
        {"garbage line",
         TextBlock({QStringLiteral("Version=Tessora_v2"), QStringLiteral("hello, world"), page}),
         {"Page"},
         true},
        {"malformed number",
         TextBlock({page, QString(rect).replace(QStringLiteral("PosX=900"), QStringLiteral("PosX=9x"))}),
         {"Page"},
         true},
        {"binary garbage", QByteArray("\x89PNG\r\n\x1a\n\x01\x02\x03\xff\xfe", 13), {"Page"}, true},
        {"first line no page", TextBlock({rect, page}), {"Page"}, false},
        {"only a placeholder line", TextBlock({QStringLiteral("Placeholder=A")}), {"Page"}, false},
        {"extra page line",
         TextBlock({page, page, rect}) + Block(Marker()) + Block(Png(Qt::blue)) + Block(red) + Block(red),
         {"Page", "Rect"},
         false},
        {"child of a missing parent",
         TextBlock({page, ItemLine(TDocItemKind::Rectangle, QStringLiteral("Rect"), 1, 7)}),
         {"Page", "Rect"},
         false},
        {"top-level item",
         TextBlock({page, ItemLine(TDocItemKind::Rectangle, QStringLiteral("Rect"), 1, -1)}),
         {"Page", "Rect"},
         false},
        {"child of a child",
         TextBlock({page, rect, ItemLine(TDocItemKind::Rectangle, QStringLiteral("Rect2"), 2, 1)}),
         {"Page", "Rect", "Rect2"},
         false},
        {"two items", TextBlock({page, rect, rect2}), {"Page", "Rect", "Rect2"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PlainMessageRecorder messages;
        TDocTree doc;
        Load(doc, c.Bytes);
        EXPECT_EQ(Captions(doc), c.Captions);
        EXPECT_EQ(messages.Messages, c.Error ? QStringList{LoadError} : QStringList());
        // Every outcome, read or failed, leaves a page; the ChildCount(nullptr) check after it
        // requires the page to be the only top-level node.
        ASSERT_NE(doc.Page(), nullptr);
        // However the lines name their parents, every item but the page is under the page.
        EXPECT_EQ(doc.DITree().ChildCount(nullptr), 1);
    }
}

TEST(DocTreeStream, PicturesStayWithTheirItemsWhenLinesAreSkippedOrCountsAreNegative)
{
    const QString page = ItemLine(TDocItemKind::Page, QStringLiteral("Page"), 0);
    const QString a = ItemLine(TDocItemKind::Image, QStringLiteral("A"), 1);
    const QString b = ItemLine(TDocItemKind::Image, QStringLiteral("B"), 2);
    PlainMessageRecorder messages;
    TDocTree doc;
    // The second page line is passed over but still takes its picture block. The count -3 gives
    // the first page no picture, red goes to A, blue to the skipped line and green to B, so each
    // picture stays with its own line.
    Load(doc, TextBlock({page, a, page, b}) + Block(Marker()) + Count(-3) + Block(Png(Qt::red)) +
                  Block(Png(Qt::blue)) + Block(Png(Qt::green)));
    EXPECT_TRUE(messages.Messages.isEmpty());
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "A", "B"}));
    EXPECT_TRUE(ItemByCaption(doc, QStringLiteral("Page")).ImageStream.isEmpty());
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("A")).ImageStream, Png(Qt::red));
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("B")).ImageStream, Png(Qt::green));
}

TEST(DocTreeStream, TruncationAtAnyByteGivesAPageAndAtBlockBoundariesTheLoadMessage)
{
    const QByteArray full = SmallStream();
    const qsizetype zero = full.indexOf('\0');
    // Block boundaries of the image block: after the marker's count and bytes, then after each
    // item's count and bytes.
    QList<qsizetype> boundaries;
    // Each block gives two boundaries, one after its 4-byte count and one after its bytes. The
    // last of these is the end of the complete stream, which is no error, and removeLast drops it.
    qsizetype pos = zero + 1;
    for (int block = 0; block < 5; ++block) {
        boundaries << pos + 4;
        pos += 4 + qFromLittleEndian<qint32>(full.constData() + pos);
        boundaries << pos;
    }
    ASSERT_EQ(pos, full.size());
    boundaries.removeLast();

    // Cuts the stream at every length from 0 up to the whole. At most one message may appear, and
    // a page is always left.
    for (qsizetype cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        PlainMessageRecorder messages;
        TDocTree doc;
        Load(doc, full.left(cut));
        ASSERT_NE(doc.Page(), nullptr);
        ASSERT_LE(messages.Messages.size(), 1);
        // Cutting at the zero byte or just after it gives the text with no image part, or too
        // little of one to read a count, and loads all four items silently.
        if (cut == zero || cut == zero + 1 || cut == zero + 2 || cut == full.size()) {
            EXPECT_TRUE(messages.Messages.isEmpty());
            EXPECT_EQ(doc.DITree().Count(), 4);
        }
        // A cut exactly at a block boundary leaves a count with missing bytes, or a missing count,
        // and reports the load error.
        if (boundaries.contains(cut)) {
            EXPECT_EQ(messages.Messages, QStringList{LoadError});
        }
    }
}

TEST(DocTreeStream, ALoadSaysWhetherALayoutWasReadAndHandsTheReasonBackWhenAsked)
{
    const QString page = ItemLine(TDocItemKind::Page, QStringLiteral("Page"), 0);
    const QString rect = ItemLine(TDocItemKind::Rectangle, QStringLiteral("Rect"), 1);
    const QByteArray full = SmallStream();
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        bool Read;
        QString Reason;
    };
    // Each case gives the bytes, whether LoadFromStream returns true and the reason expected.
    // Bytes that hold no layout give their own reason, which is not shown as a message when no
    // reason pointer is passed.
    const TCase cases[] = {
        {"v2 file", full, true, QString()},
        {"no version line", TextBlock({page, rect}), true, QString()},
        {"wrong version", TextBlock({QStringLiteral("Version=Tessora_v9"), page, rect}), false,
         QStringLiteral("Wrong version \"Tessora_v9\", expected \"Tessora_v2\".")},
        {"empty file", QByteArray(), false, QStringLiteral("The file holds no layout.")},
        {"truncated picture block", full.left(full.size() - 3), false, LoadError},
        {"malformed item line",
         TextBlock({QStringLiteral("Version=Tessora_v2"), page, QStringLiteral("Kind=Box")}), false,
         LoadError},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool askReason : {false, true}) {
            PlainMessageRecorder messages;
            TDocTree doc;
            // The document already holds a layout, so the test can check that a failed load does
            // not keep any of it.
            doc.ClearWithNewPage();
            Add(doc, TDocItemKind::Ellipse, QStringLiteral("Before"));
            QByteArray bytes = c.Bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QString reason = QStringLiteral("stale");
            // With a reason pointer, the message goes into reason instead of being shown,
            // overwriting "stale"; without one, the message is shown.
            EXPECT_EQ(doc.LoadFromStream(buffer, QString(), askReason ? &reason : nullptr), c.Read);
            ASSERT_NE(doc.Page(), nullptr);
            if (!c.Read) {
                // A failed load leaves a new page, not a half-read layout or the layout before it.
                EXPECT_EQ(Captions(doc), QStringList{"Page"});
            }
            if (askReason) {
                EXPECT_TRUE(messages.Messages.isEmpty());
                // startsWith allows more text after the reason. A successful load leaves reason
                // empty.
                EXPECT_TRUE(reason.startsWith(c.Reason)) << reason.toStdString();
                if (c.Read) {
                    EXPECT_TRUE(reason.isEmpty());
                }
            } else if (!c.Read && c.Reason != QStringLiteral("The file holds no layout.")) {
                EXPECT_EQ(messages.Messages, QStringList{c.Reason});
            }
        }
    }

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("x.Tessora"));
    // The same checks through LoadFromFile, which takes the reason pointer as well.
    writeAll(file, full);
    TDocTree doc;
    QString reason;
    EXPECT_TRUE(doc.LoadFromFile(file, &reason));
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "Box", "First", "Second"}));
    writeAll(file, full.left(full.size() - 3));
    EXPECT_FALSE(doc.LoadFromFile(file, &reason));
    EXPECT_TRUE(reason.startsWith(LoadError));
}

TEST(DocTreeStream, ATenMegabyteTextLoadsAndTenMegabytesOfGarbageAreRefused)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    // A 10 MiB text with a quote or a comma every 4096 characters: 0 and 12288 are divisible by 3
    // and get a quote, while 4096 and 8192 get a comma.
    QString big(10 * 1024 * 1024, QLatin1Char('x'));
    for (qsizetype i = 0; i < big.size(); i += 4096)
        big[i] = QLatin1Char(i % 3 ? ',' : '"');
    doc.DocItems(Add(doc, TDocItemKind::Text, QStringLiteral("Big")))->SetText(big);
    PlainMessageRecorder messages;
    TDocTree copy;
    Load(copy, Save(doc));
    // The large text loads silently and comes back exactly, quotes and commas included.
    EXPECT_TRUE(messages.Messages.isEmpty());
    EXPECT_EQ(ItemByCaption(copy, QStringLiteral("Big")).Text(), big);

    QByteArray garbage(10 * 1024 * 1024, 'a');
    // A fixed seed makes the garbage the same on every run: printable characters from 32 to 126,
    // with a line break wherever (seed >> 8) % 97 is 0.
    quint32 seed = 1;
    for (char& c : garbage) {
        seed = seed * 1103515245u + 12345u;
        c = char(32 + (seed >> 16) % 95);
        if ((seed >> 8) % 97 == 0) c = '\n';
    }
    // The copy still holds the large layout. Garbage replaces it with a single page and reports
    // the load error.
    Load(copy, garbage);
    EXPECT_EQ(messages.Messages, QStringList{LoadError});
    EXPECT_EQ(Captions(copy), QStringList{"Page"});
}

// --- Files

TEST(DocTreeStream, FileErrorsReachTheCallerAndLeaveTheDocument)
{
    QTemporaryDir dir;
    TDocTree doc;
    BuildRichDocument(doc);
    // A missing file throws EFileError before anything is read, so the six items stay.
    EXPECT_THROW(doc.LoadFromFile(QDir(dir.path()).filePath(QStringLiteral("missing.Tessora"))), EFileError);
    EXPECT_EQ(doc.DITree().Count(), 6);
    EXPECT_THROW(doc.SaveToFile(QDir(dir.path()).filePath(QStringLiteral("no/such/folder/x.Tessora"))),
                 EFileError);
    // A null stream gives false rather than an exception.
    EXPECT_FALSE(doc.SaveToStream(nullptr, QString()));
}

#ifdef Q_OS_LINUX
TEST(DocTreeStream, AShortWriteFailsTheSaveAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("x.Tessora"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The existing file's content must survive the failed save below.
        old.write("old content");
    }
    TDocTree doc;
    doc.ClearWithNewPage();
    // A 512 KiB picture, far above the 64 KiB limit set below.
    QByteArray photo(512 * 1024, 'p');
    doc.DocItems(Add(doc, TDocItemKind::Image, QStringLiteral("Photo")))->ImageStream = photo;

    // The file system takes no more than 64 KiB: the write of the picture comes up short.
    PlainMessageRecorder messages;
    bool saved = true;
    {
        // While the limit object exists, the process's file size limit is 64 KiB, as the two
        // checks after it confirm.
        TFileSizeLimit limit(64 * 1024);
        rlimit now = {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &now), 0);
        ASSERT_EQ(now.rlim_cur, rlim_t(64 * 1024));
        // Any exception is swallowed, so the checks below run whatever the save does.
        try {
            saved = doc.SaveToFile(path);
        } catch (...) {
        }
    }

    EXPECT_FALSE(saved);
    // One message names the operation, the file and the system's reason.
    EXPECT_EQ(messages.Messages, QStringList{"Error in TDocTree.SaveToStream\nCannot write \"" +
                                             path + "\": File too large"});
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old file keeps its bytes, and no other file is left in the folder.
    EXPECT_EQ(old.readAll(), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.Tessora"});
}

TEST(DocTreeStream, AFullDiskIsReportedWithTheLayoutFileAndTheReason)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    doc.DocItems(Add(doc, TDocItemKind::Image, QStringLiteral("Photo")))->ImageStream =
        QByteArray(256 * 1024, 'p');
    // The callback saves to the file name it is given and returns the messages shown or thrown,
    // joined by "|", so they can be compared with the expected operation name.
    ExpectWriteFailuresReported(
        QStringLiteral("card.Tessora"),
        [&](const QString& AFileName) {
            PlainMessageRecorder messages;
            try {
                EXPECT_FALSE(doc.SaveToFile(AFileName));
            } catch (const Exception& AError) {
                messages.Messages << AError.Message();
            }
            return messages.Messages.join(QLatin1Char('|'));
        },
        QStringLiteral("Error in TDocTree.SaveToStream"));
}
#endif

// --- Undo

TEST(DocTreeUndo, StepsBackAndForthOverCompleteEdits)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    EXPECT_FALSE(doc.CanUndo());
    // Undo with no snapshot changes nothing.
    doc.Undo();
    EXPECT_EQ(Captions(doc), QStringList{"Page"});

    Add(doc, TDocItemKind::Image, QStringLiteral("A"), true);
    doc.DocItems(doc.FirstSelected())->ImageStream = Png(Qt::red);
    doc.AddUndoSnapshot();
    // The second snapshot records an unchanged document, so no undo step is added.
    doc.AddUndoSnapshot(); // nothing changed: no second step
    const QString hashA = ItemByCaption(doc, QStringLiteral("A")).Hash;
    Add(doc, TDocItemKind::Text, QStringLiteral("B"));
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Zip=9"));
    doc.AddUndoSnapshot();
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());

    // Undo brings back the earlier snapshot with the same hash and picture and the default
    // placeholders. The selection and focus are not restored, so nothing is selected or focused.
    doc.Undo();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "A"}));
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("A")).Hash, hashA);
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("A")).ImageStream, Png(Qt::red));
    EXPECT_EQ(doc.PlaceHolderList().CommaText(), TDocTree::DefaultPlaceHolders);
    EXPECT_EQ(doc.SelectedCount(), 0);
    EXPECT_EQ(doc.FocusedItem(), nullptr);
    EXPECT_TRUE(doc.CanRedo());

    // A second undo goes past the first snapshot to the state with only the page, after which
    // there is nothing left to undo.
    doc.Undo();
    EXPECT_EQ(Captions(doc), QStringList{"Page"});
    EXPECT_FALSE(doc.CanUndo());
    // Two redos return to the newest snapshot, with B in front and the changed placeholders.
    doc.Redo();
    doc.Redo();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "B", "A"}));
    EXPECT_EQ(doc.PlaceHolderList().CommaText(), QStringLiteral("Zip=9"));

    // A new snapshot after an undo drops the redo steps.
    doc.Undo();
    // After an undo, adding C and taking a snapshot drops the redo step that held B.
    Add(doc, TDocItemKind::Code, QStringLiteral("C"));
    doc.AddUndoSnapshot();
    EXPECT_FALSE(doc.CanRedo());
    doc.Redo();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "C", "A"}));
    doc.Undo();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "A"}));
}

TEST(DocTreeUndo, UndoTellsTheObserversAsALoadAndIgnoresANestedUndo)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    Add(doc, TDocItemKind::Rectangle, QStringLiteral("A"), true);
    doc.AddUndoSnapshot();
    Add(doc, TDocItemKind::Rectangle, QStringLiteral("B"), true);
    doc.AddUndoSnapshot();
    Add(doc, TDocItemKind::Rectangle, QStringLiteral("C"), true);
    doc.AddUndoSnapshot();

    QStringList log;
    DocClientRecorder client(QStringLiteral("L"), log, doc);
    int nested = 0;
    // Every InsertItem sent during the undo's load calls Undo again; the nested calls are ignored,
    // so one undo goes back just one step.
    client.OnInsertItem = [&](PItem) {
        ++nested;
        doc.Undo();
    };
    doc.Undo();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "B", "A"}));
    EXPECT_GT(nested, 0);

    // One reading pass: Clear, each item inserted, an AfterLoad ModifyItem in reverse order, the
    // focus cleared and every item updated. The undo runs two such passes, preceded by a deselect
    // of the current layout with C and followed by a final update.
    const QStringList expectedPass{"Clear",
                                   "InsertItem(Page)#0",
                                   "InsertItem(B)#0",
                                   "InsertItem(A)#0",
                                   "ModifyItem[AfterLoad Reverse](A)#0",
                                   "ModifyItem[AfterLoad Reverse](B)#0",
                                   "ModifyItem[AfterLoad Reverse](Page)#0",
                                   "ChangeFocusedItem(-)#0",
                                   "UpdateItem(Page)#0",
                                   "UpdateItem(B)#0",
                                   "UpdateItem(A)#0",
                                   "UpdateSelection#0"};
    QStringList expected{"ChangeFocusedItem(-)#0", "UpdateItem(Page)#0", "UpdateItem(C)#0",
                         "UpdateItem(B)#0",        "UpdateItem(A)#0",    "UpdateSelection#0"};
    expected << expectedPass << expectedPass;
    expected << QStringList{"UpdateItem(Page)#0", "UpdateItem(B)#0", "UpdateItem(A)#0", "UpdateSelection#0"};
    EXPECT_EQ(LinesOf(log, QStringLiteral("L")), expected);
    EXPECT_EQ(client.Selections.last(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(doc.FocusedItem(), nullptr);
}

TEST(DocTreeUndo, KeepsAtMostTwoHundredSnapshots)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    const PItem item = Add(doc, TDocItemKind::Rectangle, QStringLiteral("A"));
    // 210 snapshots, PosX 0 to 209. Only the newest 200 are kept, PosX 10 to 209, so 199 undos
    // reach PosX 10.
    for (int i = 0; i < 210; ++i) {
        doc.DocItems(item)->PosX = float(i);
        doc.AddUndoSnapshot();
    }
    int steps = 0;
    while (doc.CanUndo()) {
        doc.Undo();
        ++steps;
    }
    EXPECT_EQ(steps, 199);
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("A")).PosX, 10.0f);
}

TEST(DocTreeUndo, DropsTheOldestSnapshotsBeyondTheByteLimitButKeepsTheTwoNewest)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    const PItem item = Add(doc, TDocItemKind::Image, QStringLiteral("A"));
    doc.DocItems(item)->ImageStream = QByteArray(10000, 'p');
    // The size of one snapshot is measured as the saved stream.
    const qint64 snapshotSize = Save(doc).size();
    // The limit of 3.5 snapshots holds three whole ones. After six snapshots only PosX 3, 4 and 5
    // remain, so two undos end at 3.
    doc.SetUndoMaxBytes(3 * snapshotSize + snapshotSize / 2);
    auto stepsBack = [&doc]() {
        int steps = 0;
        while (doc.CanUndo()) {
            doc.Undo();
            ++steps;
        }
        return steps;
    };
    for (int i = 0; i < 6; ++i) {
        doc.DocItems(item)->PosX = float(i);
        doc.AddUndoSnapshot();
    }
    EXPECT_EQ(stepsBack(), 2);
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("A")).PosX, 3.0f);

    // However large the snapshots, an edit can always be undone.
    doc.SetUndoMaxBytes(1);
    // Even with a limit of 1 byte the two newest snapshots stay. After PosX 100 to 103 one undo
    // gives 102. Last() is A, the only item under the page.
    for (int i = 0; i < 4; ++i) {
        doc.DocItems(doc.DITree().Last())->PosX = float(100 + i);
        doc.AddUndoSnapshot();
    }
    EXPECT_EQ(stepsBack(), 1);
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("A")).PosX, 102.0f);
}

// --- Clipboard

TEST(DocTreeClipboard, PastingTwiceGivesTwoSelectedSetsInFrontWithNewHashes)
{
    ClipboardScope clipboard;
    TDocTree doc;
    doc.ClearWithNewPage();
    Add(doc, TDocItemKind::Rectangle, QStringLiteral("Back"));
    Add(doc, TDocItemKind::Ellipse, QStringLiteral("B"), true);
    Add(doc, TDocItemKind::Text, QStringLiteral("A"), true);
    // Copies the two selected items as text tagged with the version name; the text starts with the
    // version and placeholder lines.
    doc.ClipboardCopySelected();
    const QString text = gClipboard->AsTypedString(QStringLiteral("Tessora_v2"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Version=Tessora_v2\r\nPlaceholder=IndivPhotoLoop,")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 4);

    // Each paste puts its items in front, selected and with new hashes, so all eight hashes
    // differ. Only the latest paste stays selected, and the focus is its first item, the Text A.
    doc.ClipboardPaste();
    doc.ClipboardPaste();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "A", "B", "A", "B", "A", "B", "Back"}));
    QSet<QString> hashes;
    QStringList selected;
    for (PItem node = doc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        hashes.insert(doc.DocItems(node)->Hash);
        selected << (doc.DocItems(node)->IsSelected() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    EXPECT_EQ(hashes.size(), 8);
    EXPECT_EQ(selected, (QStringList{"0", "1", "1", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(doc.FocusedItem(), doc.DITree().FirstChild(doc.Page()));
    EXPECT_EQ(doc.DocItems(doc.FocusedItem())->Kind, TDocItemKind::Text);
}

TEST(DocTreeClipboard, PasteKeepsThePlaceholdersAndAddsMissingNames)
{
    ClipboardScope clipboard;
    TDocTree doc;
    // The list is set before ClearWithNewPage, so it is kept instead of being replaced by the
    // defaults.
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album=Blue,Zip"));
    doc.ClearWithNewPage();
    gClipboard->SetAsTypedString(QStringLiteral("Tessora_v1"),
                                 QStringList{QStringLiteral("Version=Tessora_v1"),
                                             QStringLiteral("Placeholder=album=Red,Teacher=Smith,zip,Group"),
                                             ItemLine(TDocItemKind::Page, QStringLiteral("Pasted page"), 0),
                                             ItemLine(TDocItemKind::Text, QStringLiteral("T"), 1)}
                                     .join(QStringLiteral("\r\n")));
    // Names already present keep their values even when they differ in case ("album", "zip").
    // Missing names are added without values, and the pasted page line is not added as an item.
    doc.ClipboardPaste();
    EXPECT_EQ(doc.PlaceHolderList().CommaText(), QStringLiteral("Album=Blue,Zip,Teacher,Group"));
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "T"}));
}

TEST(DocTreeClipboard, APasteWithABadLineInsertsNothing)
{
    ClipboardScope clipboard;
    TDocTree doc;
    doc.ClearWithNewPage();
    const PItem kept = Add(doc, TDocItemKind::Rectangle, QStringLiteral("Kept"), true);
    // The third line's PosX is not a number, so the whole paste is refused.
    gClipboard->SetAsTypedString(QStringLiteral("Tessora_v2"),
                                 QStringList{QStringLiteral("Placeholder=New"),
                                             ItemLine(TDocItemKind::Text, QStringLiteral("T")),
                                             QStringLiteral("Kind=Text,PosX=oops")}
                                     .join(QStringLiteral("\r\n")));
    // The conversion error reaches the caller. No item is inserted, the selection stays and the
    // placeholder "New" is not merged.
    EXPECT_THROW(doc.ClipboardPaste(), EConvertError);
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "Kept"}));
    EXPECT_TRUE(doc.DocItems(kept)->IsSelected());
    EXPECT_EQ(doc.PlaceHolderList().CommaText(), TDocTree::DefaultPlaceHolders);
}

TEST(DocTreeClipboard, CutRemovesTheItemsAndTheFocus)
{
    ClipboardScope clipboard;
    TDocTree doc;
    doc.ClearWithNewPage();
    Add(doc, TDocItemKind::Rectangle, QStringLiteral("Stay"));
    const PItem cut = Add(doc, TDocItemKind::Rectangle, QStringLiteral("Cut"), true);
    doc.SetFocusedItem(cut);
    // Cut removes the selected item and clears the focus that was on it; the paste below puts it
    // back in front.
    doc.ClipboardCutSelected();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "Stay"}));
    EXPECT_EQ(doc.FocusedItem(), nullptr);
    doc.ClipboardPaste();
    EXPECT_EQ(Captions(doc), (QStringList{"Page", "Cut", "Stay"}));
}

// --- Per-job overrides

TEST(DocTreeOverrides, RestoreEveryItemThatStillHasItsHash)
{
    TDocTree doc;
    BuildRichDocument(doc);
    // Captures every item's state keyed by its hash.
    const QString layers = doc.SaveDocItemsToCommaText();
    const QByteArray before = Save(doc);

    QStringList log;
    DocClientRecorder client(QStringLiteral("L"), log, doc);
    ItemByCaption(doc, QStringLiteral("Frame")).PosX = 1;
    ItemByCaption(doc, QStringLiteral("Code")).SetText(QStringLiteral("changed"));
    ItemByCaption(doc, QStringLiteral("Ellipse")).Caption = QStringLiteral("Renamed");
    TDocItem& added = *doc.DocItems(Add(doc, TDocItemKind::Text, QStringLiteral("Added")));
    added.PosX = 77;
    log.clear();

    // Restoring sends the observers nothing. Items whose hash appears in the text get their saved
    // state back, and the added item, which has no line, keeps its PosX.
    doc.UpdateDocItemsFromCommaText(layers);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(ItemByCaption(doc, QStringLiteral("Added")).PosX, 77.0f);
    // Added went in front, so removing the page's first child leaves a document that saves to
    // exactly the bytes from before.
    doc.DITree().Delete(doc.DITree().FirstChild(doc.Page()));
    EXPECT_EQ(Save(doc), before);
}

TEST(DocTreeOverrides, AMalformedLineRaisesAfterTheItemsBeforeIt)
{
    TDocTree doc;
    doc.ClearWithNewPage();
    TDocItem& b = *doc.DocItems(Add(doc, TDocItemKind::Rectangle, QStringLiteral("B")));
    TDocItem& a = *doc.DocItems(Add(doc, TDocItemKind::Rectangle, QStringLiteral("A")));
    TStringList sl;
    // A's hash in lower case still finds A.
    sl.Add(a.Hash.toLower() + QStringLiteral("=") +
           QString(a.AsStr()).replace(QStringLiteral("PosX=900"), QStringLiteral("PosX=5")));
    sl.Add(b.Hash + QStringLiteral("=Kind=Rectangle"));
    sl.Add(QStringLiteral("UNKNOWN=garbage"));
    // The unknown last line throws, but the lines before it are already applied: A takes PosX 5,
    // and B keeps its kind and caption.
    EXPECT_THROW(doc.UpdateDocItemsFromStringList(sl), EConvertError);
    EXPECT_EQ(a.PosX, 5.0f);
    EXPECT_EQ(b.Kind, TDocItemKind::Rectangle);
    EXPECT_EQ(b.Caption, QStringLiteral("B"));

    // The page stays the page.
    TDocItem& page = *doc.DocItems(doc.Page());
    // The page's hash carries a rectangle's line, and B's hash carries the page's line; both lines
    // are passed over, and neither item changes kind or caption.
    TStringList kinds;
    kinds.Add(page.Hash + QStringLiteral("=") +
              QString(b.AsStr()).replace(QStringLiteral("Caption=B"), QStringLiteral("Caption=X")));
    kinds.Add(b.Hash + QStringLiteral("=") + page.AsStr());
    doc.UpdateDocItemsFromStringList(kinds);
    EXPECT_EQ(page.Kind, TDocItemKind::Page);
    EXPECT_EQ(page.Caption, QStringLiteral("Page"));
    EXPECT_EQ(b.Kind, TDocItemKind::Rectangle);
    EXPECT_EQ(b.Caption, QStringLiteral("B"));
}

TEST(DocTreeOverrides, ALineOfAnotherKindIsPassedOverAndOneOfTheSameKindApplies)
{
    const TDocItemKind kinds[] = {TDocItemKind::Page,     TDocItemKind::Rectangle, TDocItemKind::Ellipse,
                                  TDocItemKind::Text,     TDocItemKind::Image,     TDocItemKind::Code,
                                  TDocItemKind::Undefined};
    TDocTree doc;
    doc.ClearWithNewPage();
    QList<TDocItem*> items{doc.DocItems(doc.Page())};
    // One item of each kind next to the page, Undefined included, each captioned with its kind's
    // name.
    for (int i = 1; i < int(std::size(kinds)); ++i)
        items << doc.DocItems(Add(doc, kinds[i], nRttiTools::EnumToStr(kinds[i])));
    for (TDocItem* target : std::as_const(items)) {
        for (const TDocItemKind kind : kinds) {
            SCOPED_TRACE(nRttiTools::EnumToStr(target->Kind).toStdString() + " corrected as " +
                         nRttiTools::EnumToStr(kind).toStdString());
            const QString before = target->AsStr();
            TDocItem line;
            line.SetAsStr(before);
            line.Kind = kind;
            line.Caption = QStringLiteral("Corrected");
            line.PosX = 321;
            TStringList sl;
            // Applies a line of every kind to every item. A line of the item's own kind replaces
            // all its fields and is then undone by applying the old line; a line of another kind
            // leaves the item exactly as before.
            sl.Add(target->Hash + QLatin1Char('=') + line.AsStr());
            doc.UpdateDocItemsFromStringList(sl);
            if (kind == target->Kind) {
                EXPECT_EQ(target->AsStr(), line.AsStr());
                TStringList back;
                back.Add(target->Hash + QLatin1Char('=') + before);
                doc.UpdateDocItemsFromStringList(back);
            }
            EXPECT_EQ(target->AsStr(), before);
        }
    }
}

TEST(DocTreeOverrides, EmbeddedPicturesFollowTheirNames)
{
    const QString templatePicture = QStringLiteral("/nowhere/template.png");
    const QString correctionPicture = QStringLiteral("/nowhere/participant.png");
    // The template's picture file must not exist, so only the embedded bytes can bring its picture
    // back.
    ASSERT_FALSE(QFile::exists(templatePicture));
    TDocTree source;
    source.ClearWithNewPage();
    TDocItem& photo = *source.DocItems(Add(source, TDocItemKind::Image, QStringLiteral("Photo")));
    photo.ImageStreamFilename = templatePicture;
    photo.ImageStream = Png(Qt::red);

    // The preview loads the template and keeps its layers.
    TDocTree doc;
    Load(doc, Save(source));
    // The item states of the loaded template, picture name included.
    const QString templateLayers = doc.SaveDocItemsToCommaText();
    TDocItem& item = ItemByCaption(doc, QStringLiteral("Photo"));

    // A correction that names another picture does not show the template's.
    TDocItem corrected;
    // The correction differs only in the picture's file name, and its quotes are doubled because
    // the line goes inside a quoted comma text.
    corrected.SetAsStr(item.AsStr());
    corrected.ImageStreamFilename = correctionPicture;
    doc.UpdateDocItemsFromCommaText(
        QStringLiteral("\"%1=%2\"")
            .arg(item.Hash,
                 QString(corrected.AsStr()).replace(QStringLiteral("\""), QStringLiteral("\"\""))));
    // A new picture name drops the embedded bytes, so the template's picture is not shown under
    // the correction's name.
    EXPECT_EQ(item.ImageStreamFilename, correctionPicture);
    EXPECT_TRUE(item.ImageStream.isEmpty());
    item.ImageStream = Png(Qt::blue); // what the renderer loads from the participant's file

    // Restoring the template brings its picture back although its file exists nowhere.
    doc.UpdateDocItemsFromCommaText(templateLayers);
    // The template's line names the template's picture again, and its bytes come back although no
    // file holds them.
    EXPECT_EQ(item.ImageStreamFilename, templatePicture);
    EXPECT_EQ(item.ImageStream, Png(Qt::red));

    // The same name keeps the bytes the item has.
    item.ImageStream = Png(Qt::green);
    // When the name is unchanged, the bytes the item already holds are kept, even though they
    // differ from the template's.
    doc.UpdateDocItemsFromCommaText(templateLayers);
    EXPECT_EQ(item.ImageStream, Png(Qt::green));
}
