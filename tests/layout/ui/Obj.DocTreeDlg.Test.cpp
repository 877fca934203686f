// The placeholder chooser of a layout document.
#include "Obj.DocTree.h"
#include "Obj.DocTreeDlg.h"
#include "ScriptedPresenter.h"
#include "ToolObj.nDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString Question = QStringLiteral("Insert field|Select field from list");

QStringList ListItems(TnDlgEx& ADlg)
{
    QStringList items;
    for (int i = 0; i < ADlg.ListBox()->count(); ++i)
        items << ADlg.ListBox()->item(i)->text();
    return items;
}

} // namespace

TEST(DocTreeDlg, OffersThePlaceholderNamesAndReturnsTheChoiceInBrackets)
{
    TDocTree doc;
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album=Blue,,Firstname,Access Code,\"Zip=1,2\""));
    ScriptedPresenter script;
    script.Expect(Question)
        .Do([](TnDlgEx& ADlg) {
            EXPECT_EQ(ListItems(ADlg), (QStringList{"Album", "Firstname", "Access Code", "Zip"}));
            EXPECT_EQ(ADlg.ListBox()->currentRow(), -1);
            EXPECT_TRUE(ADlg.ListBox()->selectedItems().isEmpty());
            QStringList buttons;
            for (QPushButton* button : ADlg.Buttons())
                buttons << button->text();
            EXPECT_EQ(buttons, (QStringList{"Cancel", "OK"}));
            EXPECT_TRUE(ADlg.ButtonStyleLookup().isEmpty());
        })
        .Select(2)
        .Click(mrOk);
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QStringLiteral("[Access Code]"));
}

TEST(DocTreeDlg, CancelOrNoChoiceGiveTheEmptyText)
{
    TDocTree doc;
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album,Group"));
    ScriptedPresenter script;
    script.Expect(Question).Select(1).Click(mrCancel);
    script.Expect(Question).Click(mrOk);
    script.Expect(Question).Select(0).Escape();
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QString());
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QString());
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QString()), QString());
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
    EXPECT_EQ(TDocTreeDlg::ShowPlaceHolderDialog(doc, QStringLiteral("/* StyleBookDARK */")),
              QStringLiteral("[Album]"));
}
