// The placeholder chooser of a layout document.
#include "DialogDriver.h"
#include "Obj.DocTree.h"
#include "Obj.DocTreeDlg.h"
#include "ScriptedPresenter.h"
#include "ToolObj.nDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each scripted step is matched to the dialog that shows this text.
const QString Question = QStringLiteral("Insert field|Select field from list");

QStringList ListItems(TnDlgEx& ADlg)
{
    QStringList items;
    // Reads the list's captions in row order.
    for (int i = 0; i < ADlg.ListBox()->count(); ++i)
        items << ADlg.ListBox()->item(i)->text();
    return items;
}

} // namespace

TEST(DocTreeDlg, OffersThePlaceholderNamesAndReturnsTheChoiceInBrackets)
{
    TDocTree doc;
    // The list below shows how this text is parsed: "Album=Blue" appears as Album, the empty entry
    // is dropped, and the quoted "Zip=1,2" is one entry that appears as Zip.
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album=Blue,,Firstname,Access Code,\"Zip=1,2\""));
    ScriptedPresenter script;
    script.Expect(Question)
        .Do([](TnDlgEx& ADlg) {
            EXPECT_EQ(ListItems(ADlg), (QStringList{"Album", "Firstname", "Access Code", "Zip"}));
            // The list opens on its first field, selected.
            EXPECT_EQ(ADlg.ListBox()->currentRow(), 0);
            EXPECT_EQ(ADlg.ListBox()->selectedItems().size(), 1);
            // ResultItemIndex is already 0 before any choice is made.
            EXPECT_EQ(ADlg.ResultItemIndex, 0);
            QStringList buttons;
            for (QPushButton* button : ADlg.Buttons())
                buttons << button->text();
            EXPECT_EQ(buttons, (QStringList{"Cancel", "OK"}));
            // With an empty style string, no button style lookup is set.
            EXPECT_TRUE(ADlg.ButtonStyleLookup().isEmpty());
        })
        .Select(2)
        .Click(mrOk);
    // Select(2) picks "Access Code", which comes back wrapped in brackets.
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QStringLiteral("[Access Code]"));
}

TEST(DocTreeDlg, CancelOrNoChoiceGiveTheEmptyText)
{
    TDocTree doc;
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album,Group"));
    ScriptedPresenter script;
    // Three scripted runs: Cancel, OK with no row selected (-1), and Escape; each must give the
    // empty string.
    script.Expect(Question).Select(1).Click(mrCancel);
    script.Expect(Question).Select(-1).Click(mrOk);
    script.Expect(Question).Select(0).Escape();
    // Each call uses up the next scripted step in order; i is printed with any failure.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QString()) << i;
}

TEST(DocTreeDlg, EnterInsertsTheHighlightedField)
{
    TDocTree doc;
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album,Group,Firstname"));
    DialogDriver dialogs;
    // At once: the first field, which the list shows highlighted.
    dialogs.Then([](QDialog&) { DialogDriver::Press(Qt::Key_Return); });
    dialogs.Then([](QDialog&) {
        // Two Down presses move the highlight from Album to Firstname.
        DialogDriver::Press(Qt::Key_Down);
        DialogDriver::Press(Qt::Key_Down);
        DialogDriver::Press(Qt::Key_Return);
    });
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QStringLiteral("[Album]"));
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QStringLiteral("[Firstname]"));
}

TEST(DocTreeDlg, ADarkStyleBookTintsTheButtons)
{
    TDocTree doc;
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album"));
    ScriptedPresenter script;
    script.Expect(Question)
        .Do([](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.ButtonStyleLookup(), QStringLiteral("tintedbutton"));
            for (QPushButton* button : ADlg.Buttons())
                EXPECT_EQ(button->property("styleLookup").toString(), QStringLiteral("tintedbutton"));
        })
        .Select(0)
        .Enter();
    // A style string carrying the dark marker makes the dialog and every button use the tinted
    // style lookup.
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QStringLiteral("/* StyleBookDARK */")),
              QStringLiteral("[Album]"));
}
