// The preview screen's rules as tables: the texts of its five lists, the loop flags, the editing
// toggle and edit levels, when the CSV dialog closes, and what keeps the photo editor from
// starting; the list model that the views read the cursor through.
#include "Obj.FilteredListModel.h"
#include "Obj.FilteredLists.h"
#include "Rules.Preview.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a filtered item whose NameValues hold the given "name=value" pairs. It is returned owned,
// so a check can dereference it or TFilteredList::Add can take it.
std::unique_ptr<TFilteredItem> Entry(const QStringList& APairs)
{
    auto item = std::make_unique<TFilteredItem>();
    for (const QString& pair : APairs)
        item->NameValues.Add(pair);
    return item;
}

} // namespace

// A participant shows "Last, First", either name alone when the other is empty, and the access
// code when both are empty; field names match in any case. A template shows its file name without
// folder and last extension, a group shows its album, and the two photo lists show the photo
// value.
TEST(PreviewRules, GridTexts)
{
    struct TCase
    {
        TPreviewGrid Grid;
        QStringList Pairs;
        QString Text;
    };
    const TCase cases[] = {
        {TPreviewGrid::Indiv, {"Firstname=Anna", "Lastname=Smith", "Access Code=K1"}, "Smith, Anna"},
        {TPreviewGrid::Indiv, {"Firstname=", "Lastname=Smith", "Access Code=K1"}, "Smith"},
        {TPreviewGrid::Indiv, {"Firstname=Anna", "Lastname=", "Access Code=K1"}, "Anna"},
        {TPreviewGrid::Indiv, {"Firstname=", "Lastname=", "Access Code=K1"}, "K1"},
        // The participant table's field names in any letter case.
        {TPreviewGrid::Indiv, {"firstname=Anna", "LASTNAME=Smith"}, "Smith, Anna"},
        {TPreviewGrid::Tmp,
         {"Filename=" + QDir::toNativeSeparators("/jobs/Job 1/ID card.v2.Tessora")},
         "ID card.v2"},
        {TPreviewGrid::Group, {"album=Class 5a", "photo=x.jpg"}, "Class 5a"},
        {TPreviewGrid::GroupPhoto, {"album=Class 5a", "photo=team.jpg"}, "team.jpg"},
        {TPreviewGrid::IndivPhoto, {"Firstname=Anna", "Photo=anna 2.jpg"}, "anna 2.jpg"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPreviewRules::GridText(c.Grid, *Entry(c.Pairs)), c.Text)
            << c.Pairs.join('|').toStdString();
}

// Of the values tried, only "True" turns a loop flag on; "False", empty and any other text leave
// it off.
TEST(PreviewRules, LoopFlagsDecideWhetherThePhotoListsTakePart)
{
    const struct
    {
        const char* Value;
        bool Loops;
    } cases[] = {{"True", true}, {"False", false}, {"", false}, {"maybe", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TPreviewRules::LoopFlag(*Entry({QStringLiteral("LoopGroupPhoto=") + c.Value}),
                                          QStringLiteral("LoopGroupPhoto")),
                  c.Loops)
            << c.Value;
}

// The button label follows the pressed state alone. Unpressed always gives preview with zoom.
// Pressed gives the full mode only when the first parameter matches the tested word exactly, and
// properties editing otherwise.
TEST(PreviewRules, EditingToggleAndEditLevels)
{
    const struct
    {
        bool Pressed;
        QString FirstParam;
        TPreviewEditToggle Toggle;
    } cases[] = {
        {false, "", {"Enable editing", TDocEditMode::PreviewWithZoom, false}},
        {false, "vedoruzoravu", {"Enable editing", TDocEditMode::PreviewWithZoom, false}},
        {true, "", {"Disable editing", TDocEditMode::SimpleWithProperties, true}},
        {true, "vedoruzoravu", {"Disable editing", TDocEditMode::Full, true}},
        // Letter case counts, and only the exact word opens the full designer.
        {true, "Vedoruzoravu", {"Disable editing", TDocEditMode::SimpleWithProperties, true}},
        {true, "vedoruzoravu2", {"Disable editing", TDocEditMode::SimpleWithProperties, true}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(TPreviewRules::EditToggle(c.Pressed, c.FirstParam) == c.Toggle)
            << c.Pressed << " " << c.FirstParam.toStdString();

    // The three edit levels map by index to preview with zoom, move-and-resize and properties
    // editing. Index -1 falls back to preview with zoom.
    EXPECT_EQ(TPreviewRules::EditLevels(), (QStringList{"No edit", "Move and resize", "Edit properties"}));
    const TDocEditMode modes[] = {TDocEditMode::PreviewWithZoom, TDocEditMode::SimpleWithMoveAndResize,
                                  TDocEditMode::SimpleWithProperties};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TPreviewRules::EditLevelMode(i), modes[i]);
    EXPECT_EQ(TPreviewRules::EditLevelMode(-1), TDocEditMode::PreviewWithZoom);
}

// An unmodified table closes whatever the answer. A modified one is saved on Save, dropped on
// Discard, and keeps the dialog open on Leave.
TEST(PreviewRules, OnlyDiscardThrowsEditsAwayAndAnUnchangedTableIsNotWritten)
{
    using A = TCsvDialogAsk;
    using C = TCsvDialogClose;
    const struct
    {
        A Ask;
        bool Modified;
        C Close;
    } cases[] = {
        {A::Save, false, C::Close},   {A::Save, true, C::Save},    {A::Discard, false, C::Close},
        {A::Discard, true, C::Close}, {A::Leave, false, C::Close}, {A::Leave, true, C::StayOpen},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPreviewRules::CsvDialogClose(c.Ask, c.Modified), c.Close)
            << int(c.Ask) << " " << c.Modified;
}

// ExternalEditorProblem returns an empty string only when the editor and the photo are both found.
// Otherwise it returns one problem text: no editor set (empty or blank path), editor not found, or
// a photo path that is missing or names a folder.
TEST(PreviewRules, ExternalEditorNeedsAnEditorAndThePhoto)
{
    QTemporaryDir dir;
    const QString editor = dir.filePath("editor");
    const QString photo = dir.filePath("photo 1.jpg");
    // The editor and the photo are written as plain files so that both paths exist.
    writeAll(editor, "#!/bin/sh\n");
    writeAll(photo, "jpeg");
    const QString missing = dir.filePath("missing");
    EXPECT_EQ(TPreviewRules::ExternalEditorProblem("", photo), "Problem|No external photo editor is set.");
    EXPECT_EQ(TPreviewRules::ExternalEditorProblem("  ", photo), "Problem|No external photo editor is set.");
    EXPECT_EQ(TPreviewRules::ExternalEditorProblem(missing, photo),
              "Problem|The photo editor \"" + missing + "\" was not found.");
    EXPECT_EQ(TPreviewRules::ExternalEditorProblem(editor, missing),
              "Problem|The photo \"" + missing + "\" was not found.");
    EXPECT_EQ(TPreviewRules::ExternalEditorProblem(editor, dir.path()),
              "Problem|The photo \"" + dir.path() + "\" was not found.")
        << "a folder is no photo";
    EXPECT_EQ(TPreviewRules::ExternalEditorProblem(editor, photo), QString());
}

// The model shows one column holding each list entry's grid text, built the same way as GridText
// for the participant list.
TEST(FilteredListModel, ShowsTheListAndIsReadAnewOnEveryRefill)
{
    TFilteredList list;
    list.Add(Entry({"Firstname=Anna", "Lastname=Smith"}));
    list.Add(Entry({"Access Code=K2"}));
    TFilteredListModel model(list, TPreviewGrid::Indiv);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Smith, Anna");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "K2");
    // Only the display role carries the text; the edit role is empty and items are not editable.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::EditRole).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));

    // A refill of the same count: the rows are new all the same.
    list.Clear();
    list.Add(Entry({"Firstname=Ben", "Lastname=Doe"}));
    list.Add(Entry({"Firstname=Cleo"}));
    // Reset has to follow a refill: it is what sends modelReset to views, here exactly once, even
    // though the row count stays 2.
    model.Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Doe, Ben");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Cleo");

    // A view that still asks for a row the list no longer has gets nothing.
    const QModelIndex stale = model.index(1, 0);
    list.Delete(1);
    // After the delete the list has one row, so the index still pointing at row 1 returns an
    // invalid value.
    EXPECT_FALSE(model.data(stale).isValid());
}
