// The template screen's rules without a window: entries onto controls and back, the help text as
// the label shows it, what adding a file copies, and the quiet load of a layout file.
#include "Rules.Template.h"

#include "Obj.DocTree.h"
#include "Obj.MatJob.h"
#include "PlainMessageRecorder.h"
#include "TestFiles.h"
#include "ToolClass.nHtmlMarkup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Builds an entry with only the six output fields set; IsChecked and FileName keep their defaults,
// so AsStr shows what the controls decide.
TTmpItem Item(const QString& AAlbum, const QString& AFormat, const QString& AType, bool AComposite,
              bool AGroup, bool AIndiv)
{
    TTmpItem item;
    item.OutputAlbumName = AAlbum;
    item.OutputFormat = AFormat;
    item.OutputImageType = AType;
    item.OutputIsComposite = AComposite;
    item.LoopGroupPhoto = AGroup;
    item.LoopIndivPhoto = AIndiv;
    return item;
}

} // namespace

// Each control index follows from these cases: format 0 is ".jpg" and 1 is ".png", image type 0 is
// "individual" and 1 is "group", and the composite choice 0 means composite while 1 is "Non
// Rodozorizo".
TEST(TemplateRules, EntriesOntoControls)
{
    struct TCase
    {
        TTmpItem Entry;
        TTemplateControls Controls;
    };
    // In the last case, ".gif" and "team" match no item, so both fall to index 0, while the flags
    // pass through unchanged.
    const TCase cases[] = {
        // A new entry: empty texts and false flags show the first items and "Non Rodozorizo".
        {TTmpItem(), {QString(), 0, 0, 1, false, false}},
        {Item("Cards", ".png", "group", true, true, false), {"Cards", 1, 1, 0, true, false}},
        // Stored texts are found without regard to case; unknown ones show the first item.
        {Item("A", ".PNG", "Group", false, false, true), {"A", 1, 1, 1, false, true}},
        {Item("A", ".gif", "team", true, true, true), {"A", 0, 0, 0, true, true}},
    };
    // On failure, the entry's stored form is printed, so a maintainer can see which case broke.
    for (const TCase& c : cases)
        EXPECT_EQ(TTemplateRules::ToControls(c.Entry), c.Controls) << c.Entry.AsStr().toStdString();
}

// This runs the mapping the other way, and the expected strings confirm the index table: {1,0,0}
// gives ".png", "individual" and composite True.
TEST(TemplateRules, ControlsIntoEntries)
{
    struct TCase
    {
        TTemplateControls Controls;
        QString Stored; // AsStr of an entry named "T.Tessora" afterwards
    };
    const TCase cases[] = {
        {{"Cards", 1, 0, 0, true, true},
         "IsChecked=True,Filename=T.Tessora,OutputAlbumName=Cards,OutputFormat=.png,OutputImageType="
         "individual,"
         "OutputIsComposite=True,LoopGroupPhoto=True,LoopIndivPhoto=True"},
        // A cleared album name is stored as the default album; "Non Rodozorizo" is not composite.
        {{QString(), 0, 1, 1, false, false},
         "IsChecked=True,Filename=T.Tessora,OutputAlbumName=VemitraAlbum,OutputFormat=.jpg,OutputImageType="
         "group,"
         "OutputIsComposite=False,LoopGroupPhoto=False,LoopIndivPhoto=False"},
    };
    for (const TCase& c : cases) {
        // IsChecked and FileName are set beforehand; the expected strings show FromControls leaves
        // both as they are.
        TTmpItem entry;
        entry.IsChecked = true;
        entry.FileName = QStringLiteral("T.Tessora");
        TTemplateRules::FromControls(c.Controls, entry);
        EXPECT_EQ(entry.AsStr(), c.Stored);
    }
    // What the controls show of a stored default album is the default album itself.
    TTmpItem entry;
    // The cleared album becomes DefaultAlbumName; reading it back must not turn it into an empty
    // field again.
    TTemplateRules::FromControls({QString(), 0, 0, 0, false, false}, entry);
    EXPECT_EQ(TTemplateRules::ToControls(entry).Album, TTemplateRules::DefaultAlbumName);
}

// The help text is checked twice: as raw markup, and as the plain lines a rich-text label would
// show.
TEST(TemplateRules, HelpTextShowsFiveHeadingsWithTheirBodies)
{
    const QString help = TTemplateRules::HelpText();
    EXPECT_TRUE(
        help.startsWith(QStringLiteral("<B><FONT size=\"12\" color=\"#909090\">Album name</B></FONT><BR>"
                                       "</FONT><FONT size=\"12\" color=\"#FFFFFF\">Used as export album")))
        << help.toStdString();
    // The source's <H> and <T> tags must be fully replaced, whatever their letter case.
    EXPECT_FALSE(help.contains(QStringLiteral("<H>"), Qt::CaseInsensitive));
    EXPECT_FALSE(help.contains(QStringLiteral("<T>"), Qt::CaseInsensitive));
    // The last entry ends with its second body and no further break.
    EXPECT_TRUE(help.endsWith(QStringLiteral("Same for [GroupPhotoLoop].</FONT><BR>"))) << help.toStdString();

    // The help text goes through the same conversion the label uses, and the test counts what the
    // user would read.
    QTextDocument shown;
    shown.setHtml(nHtmlMarkup::ToRichText(help));
    const QStringList lines = shown.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Five headings and six bodies make 11 lines: headings sit at even indices 0 to 8, each
    // followed by its body, and the last heading has two bodies, at 9 and 10.
    ASSERT_EQ(lines.size(), 11) << shown.toPlainText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Album name"));
    EXPECT_EQ(lines[2], QStringLiteral("Format"));
    EXPECT_EQ(lines[4], QStringLiteral("Image type"));
    EXPECT_EQ(lines[6], QStringLiteral("Rodozorizo"));
    EXPECT_EQ(lines[8], QStringLiteral("Image loops"));
    EXPECT_EQ(lines[9],
              QStringLiteral("If placeholder [IndivPhotoLoop] is used in the template, the appropriate "
                             "image loop checkboxes must be checked."));
    EXPECT_EQ(lines[10], QStringLiteral("Same for [GroupPhotoLoop]."));
}

// The job folder holds its own file, a same-bytes twin and a differing namesake of files in
// another folder. A link there also points back into the job.
TEST(TemplateRules, WhatAddingAFileCopies)
{
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("Job"));
    const QString elsewhere = dir.filePath(QStringLiteral("Layouts"));
    ASSERT_TRUE(QDir().mkpath(job) && QDir().mkpath(elsewhere));
    writeAll(job + QStringLiteral("/In.Tessora"), "job's own");
    writeAll(job + QStringLiteral("/Same.Tessora"), "same bytes");
    writeAll(job + QStringLiteral("/Other.Tessora"), "old bytes");
    writeAll(elsewhere + QStringLiteral("/New.Tessora"), "new");
    writeAll(elsewhere + QStringLiteral("/Same.Tessora"), "same bytes");
    writeAll(elsewhere + QStringLiteral("/Other.Tessora"), "new bytes");
    ASSERT_TRUE(
        QFile::link(job + QStringLiteral("/In.Tessora"), elsewhere + QStringLiteral("/Link.Tessora")));

    using TCopy = TTemplateRules::TCopy;
    struct TCase
    {
        QString Chosen;
        TCopy Copy;
    };
    // The job's own file needs no copy, and a name absent from the job is New. An existing
    // namesake is Same when its bytes match and Replace when they differ.
    const TCase cases[] = {
        {job + QStringLiteral("/In.Tessora"), TCopy::None},
        // The same file reached through ".." is still the job's own.
        {elsewhere + QStringLiteral("/../Job/In.Tessora"), TCopy::None},
        {elsewhere + QStringLiteral("/New.Tessora"), TCopy::New},
        {elsewhere + QStringLiteral("/Same.Tessora"), TCopy::Same},
        {elsewhere + QStringLiteral("/Other.Tessora"), TCopy::Replace},
    };
    for (const TCase& c : cases) {
        // The job folder is passed with native separators. Target must still keep the chosen
        // file's name and put it under the job's absolute path.
        const QString target = TTemplateRules::Target(QDir::toNativeSeparators(job), c.Chosen);
        EXPECT_EQ(QFileInfo(target).fileName(), QFileInfo(c.Chosen).fileName());
        EXPECT_EQ(QFileInfo(target).absolutePath(), QFileInfo(job).absoluteFilePath());
        EXPECT_EQ(TTemplateRules::CopyNeeded(c.Chosen, target), c.Copy) << c.Chosen.toStdString();
    }
    // A link's target is the same file; a file that differs only in letter case is another one
    // where the file system tells them apart.
    EXPECT_TRUE(TTemplateRules::IsSameFile(elsewhere + QStringLiteral("/Link.Tessora"),
                                           job + QStringLiteral("/In.Tessora")));
#ifndef Q_OS_WIN
    writeAll(job + QStringLiteral("/in.Tessora"), "job's own");
    EXPECT_FALSE(
        TTemplateRules::IsSameFile(job + QStringLiteral("/in.Tessora"), job + QStringLiteral("/In.Tessora")));
#endif
    // A file that does not exist is not the same file even as itself, so IsSameFile answers false.
    EXPECT_FALSE(TTemplateRules::IsSameFile(job + QStringLiteral("/Missing.Tessora"),
                                            job + QStringLiteral("/Missing.Tessora")));
}

TEST(TemplateRules, QuietLoadRefusesWhatIsNoLayout)
{
    QTemporaryDir dir;
    // The good layout is a new page with one text item, so a successful load leaves two items.
    TDocTree good;
    good.ClearWithNewPage();
    good.InsertItem(TDocItemKind::Text, false);
    const QString layout = dir.filePath(QStringLiteral("Good.Tessora"));
    ASSERT_TRUE(good.SaveToFile(layout));
    const QByteArray bytes = readAll(layout);

    struct TCase
    {
        const char* Name;
        QByteArray Bytes; // empty name below: no file at all
        bool Read;
    };
    // Only the version marker changes, so every other byte still reads as a valid layout.
    QByteArray wrongVersion = bytes;
    wrongVersion.replace("Tessora_v2", "Tessora_v9");
    // The truncated case cuts the file 40 bytes before the end of the line holding the text item,
    // leaving it incomplete mid-item.
    const TCase cases[] = {
        {"Good.Tessora", bytes, true},
        {"Empty.Tessora", QByteArray(), false},
        {"Photo.Tessora", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + QByteArray(200, '\x55'),
         false},
        {"Truncated.Tessora", bytes.left(bytes.indexOf('\n', bytes.indexOf("Kind=Text")) - 40), false},
        {"Version.Tessora", wrongVersion, false},
        {"Missing.Tessora", QByteArray(), false},
    };
    // Collects any message the loads raise; the check at the end expects none, since the load must
    // stay quiet.
    PlainMessageRecorder messages;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QLatin1String(c.Name));
        // The good case reuses the saved file as it is, and the missing case is never written; the
        // empty case is written as a file of zero bytes.
        if (QLatin1String(c.Name) != QLatin1String("Missing.Tessora") && c.Bytes != bytes)
            writeAll(file, c.Bytes);
        // A rectangle and an undo snapshot give the document content and history, so the test can
        // see both replaced or cleared after each load.
        TDocTree doc;
        doc.ClearWithNewPage();
        doc.InsertItem(TDocItemKind::Rectangle, false);
        doc.AddUndoSnapshot();
        QString reason;
        EXPECT_EQ(TTemplateRules::LoadLayout(doc, file, &reason), c.Read);
        // A reason is given exactly when the load is refused.
        EXPECT_EQ(reason.isEmpty(), c.Read) << reason.toStdString();
        ASSERT_NE(doc.Page(), nullptr);
        EXPECT_FALSE(doc.CanUndo()) << "a loaded or refused layout starts without changes";
        int items = 0;
        // The callback always returns true, so every item is counted, the page included: 2 after a
        // good load, 1 when only a fresh page remains.
        doc.Enumerate([&](PItem) { return ++items > 0; }, {});
        EXPECT_EQ(items, c.Read ? 2 : 1) << "a refused layout leaves a new page only";
    }
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(QLatin1Char('\n')).toStdString();
}
