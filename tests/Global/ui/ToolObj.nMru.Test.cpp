// The recent-files list.
#include "ToolObj.nMru.h"

#include "EventLoop.h"
#include "ScriptedPresenter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The texts the list widget shows, in row order.
QStringList Items(const QListWidget& AList)
{
    QStringList result;
    for (int i = 0; i < AList.count(); ++i)
        result << AList.item(i)->text();
    return result;
}

QStringList DataOf(const TnMru& AMru)
{
    QStringList result;
    for (int i = 0; i < AMru.Count(); ++i)
        result << AMru.Data(i);
    return result;
}

// Creates any missing folders and an empty file so that the entry counts as existing.
QString Touch(const QString& AFileName)
{
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    QFile f(AFileName);
    f.open(QIODevice::WriteOnly);
    return AFileName;
}

} // namespace

// Paths are matched without regard to case. Re-adding one moves the existing entry to the top but
// keeps the spelling stored first. With the short form, the display is the file name without
// folder or extension.
TEST(nMru, AddingAKnownPathInOtherCaseMovesItKeepingItsStoredForm)
{
    QListWidget list;
    TnMru mru;
    int changes = 0;
    mru.OnChange = [&] { ++changes; };
    mru.SetListBox(&list);
    mru.AddToTop(QStringLiteral("/jobs/Alpha.Tessora"));
    mru.AddToTop(QStringLiteral("/jobs/Beta.Tessora"));
    EXPECT_EQ(Items(list), QStringList({"Beta", "Alpha"}));

    mru.AddToTop(QStringLiteral("/JOBS/ALPHA.TESSORA"));
    EXPECT_EQ(DataOf(mru), QStringList({"/jobs/Alpha.Tessora", "/jobs/Beta.Tessora"}));
    EXPECT_EQ(mru.Display(0), QStringLiteral("Alpha"));
    EXPECT_EQ(Items(list), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(mru.SelectedIndex(), 0);
    // OnChange fires once per AddToTop, the move included, so three additions make 3.
    EXPECT_EQ(changes, 3);

    // Without the short form the display is the path as first added.
    TnMru full;
    full.SetShowFilenamesWithoutPath(false);
    full.AddToTop(QStringLiteral("/jobs/Alpha.Tessora"));
    full.AddToTop(QStringLiteral("/jobs/ALPHA.Tessora"));
    EXPECT_EQ(full.Count(), 1);
    EXPECT_EQ(full.Display(0), QStringLiteral("/jobs/Alpha.Tessora"));
}

// Max is 50: the 51st addition drops /f/1.Tessora from the end. The data, the display list and the
// bound widget all stay at 50.
TEST(nMru, TheEntryBeyondMaxDropsTheOldest)
{
    QListWidget list;
    TnMru mru;
    mru.SetListBox(&list);
    EXPECT_EQ(mru.Max(), 50);
    for (int i = 1; i <= 51; ++i)
        mru.AddToTop(QStringLiteral("/f/%1.Tessora").arg(i));
    EXPECT_EQ(mru.Count(), 50);
    EXPECT_EQ(mru.DisplayList().Count(), 50);
    EXPECT_EQ(list.count(), 50);
    EXPECT_EQ(mru.Data(0), QStringLiteral("/f/51.Tessora"));
    EXPECT_EQ(mru.Data(49), QStringLiteral("/f/2.Tessora"));
    EXPECT_EQ(list.item(49)->text(), QStringLiteral("2"));
}

TEST(nMru, DeleteCommaTextAndBindingKeepListsInStep)
{
    TnMru mru;
    // An entry that contains a comma is quoted in the comma text, and reading and writing give
    // back the same string.
    mru.SetCommaText(QStringLiteral("/a/x.T,\"/b/with, comma.T\",/c/z.T"));
    EXPECT_EQ(DataOf(mru), QStringList({"/a/x.T", "/b/with, comma.T", "/c/z.T"}));
    EXPECT_EQ(mru.CommaText(), QStringLiteral("/a/x.T,\"/b/with, comma.T\",/c/z.T"));

    // Delete matches without regard to case, and an unknown path is ignored.
    mru.Delete(QStringLiteral("/B/WITH, COMMA.T"));
    mru.Delete(QStringLiteral("/not/there"));
    EXPECT_EQ(DataOf(mru), QStringList({"/a/x.T", "/c/z.T"}));
    EXPECT_EQ(mru.Display(1), QStringLiteral("z"));

    // A list bound later gets the display forms; a label bound is cleared.
    QListWidget list;
    list.addItem(QStringLiteral("stale"));
    QLabel label(QStringLiteral("stale"));
    // Binding a list replaces its stale rows with the display forms, and binding a label clears
    // it.
    mru.SetListBox(&list);
    mru.SetText(&label);
    EXPECT_EQ(Items(list), QStringList({"x", "z"}));
    EXPECT_EQ(label.text(), QString());

    // SetData replaces the path but keeps the old display text "z".
    mru.SetData(1, QStringLiteral("/d/renamed.T"));
    EXPECT_EQ(mru.Data(1), QStringLiteral("/d/renamed.T"));
    EXPECT_EQ(mru.Display(1), QStringLiteral("z"));

    mru.Clear();
    EXPECT_EQ(mru.Count(), 0);
    EXPECT_EQ(list.count(), 0);
}

TEST(nMru, SelectingAnExistingEntryShowsItsPath)
{
    QTemporaryDir dir;
    const QString file = Touch(dir.filePath(QStringLiteral("a.Tessora")));
    QListWidget list;
    QLabel label;
    TnMru mru;
    mru.SetListBox(&list);
    mru.SetText(&label);
    // With no question queued, the scripted presenter records any question that is asked.
    // WaitUntil is needed because the label shows the full path only after events run.
    ScriptedPresenter script; // no question may come
    mru.AddToTop(file);
    ASSERT_TRUE(WaitUntil([&] { return label.text() == file; }));
    EXPECT_EQ(mru.SelectedIndex(), 0);
}

// The folder name holds placeholders: the question shows them as they are.
TEST(nMru, SelectingAVanishedFileAsksAndClearsTheSelection)
{
    QTemporaryDir dir;
    const QString kept = Touch(dir.filePath(QStringLiteral("kept.Tessora")));
    // The placeholders %s and %1 in the folder name must appear unchanged in the question, so the
    // expected text is built by plain concatenation.
    const QString gone = Touch(dir.filePath(QStringLiteral("50%s off %1/gone.Tessora")));
    QListWidget list;
    QLabel label;
    TnMru mru;
    mru.SetListBox(&list);
    mru.SetText(&label);
    mru.AddToTop(gone);
    mru.AddToTop(kept);
    Settle();
    QFile::remove(gone);
    const QString question = QStringLiteral("Confirmation|Selected file \"") + gone +
                             QStringLiteral("\" does not exist. Do you want to remove this entry from list?");

    ScriptedPresenter script;
    // When the question appears, the label already shows the vanished path. Answering No keeps the
    // entry but clears the selection and the label.
    script.Expect(question).Do([&](TnDlgEx&) { EXPECT_EQ(label.text(), gone); }).Click(mrNo);
    list.setCurrentRow(1);
    ASSERT_TRUE(WaitUntil([&] { return script.Pending() == 0; }));
    Settle();
    EXPECT_EQ(DataOf(mru), QStringList({kept, gone}));
    EXPECT_EQ(mru.SelectedIndex(), -1);
    EXPECT_EQ(label.text(), QString());

    // Answering Yes removes the entry from both the data and the bound list.
    script.Expect(question).Click(mrYes);
    list.setCurrentRow(1);
    ASSERT_TRUE(WaitUntil([&] { return script.Pending() == 0; }));
    Settle();
    EXPECT_EQ(DataOf(mru), QStringList({kept}));
    EXPECT_EQ(Items(list), QStringList({"kept"}));
    EXPECT_EQ(mru.SelectedIndex(), -1);
}
