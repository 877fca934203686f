// The CSV editor's cell table: header and numbering, the refused moves, insertions and
// deletions, the stable sort and the clipboard blocks.
#include "Obj.CsvGridModel.h"

#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace {

QStringList cells(std::initializer_list<const char*> ATexts)
{
    QStringList list;
    for (const char* text : ATexts)
        list << QString::fromUtf8(text);
    return list;
}

// Column AColumn of every data row.
QStringList column(const TCsvGridModel& AModel, int AColumn)
{
    QStringList list;
    for (int r = 0; r < AModel.rowCount(); ++r)
        list << AModel.Cell(r, AColumn);
    return list;
}

TCsvGridTable sample()
{
    return {cells({"Firstname", "Lastname", "Class"}), cells({"Anna", "Smith", "1a"}),
            cells({"Ben", "Doe", "1b"}), cells({"Cleo", "Roe", "1a"})};
}

} // namespace

TEST(CsvGridModel, HeaderIsTheFirstLineAndRowsAreNumberedFromOne)
{
    TCsvGridModel model;
    model.SetTable({cells({"a", "b"}), cells({"1", "2", "3"}), cells({"x"})});
    // As wide as the widest line; short lines padded.
    ASSERT_EQ(model.columnCount(), 3);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("a"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("x"));
    EXPECT_EQ(model.Table(),
              (TCsvGridTable{cells({"a", "b", ""}), cells({"1", "2", "3"}), cells({"x", "", ""})}));

    // Loading a narrower table makes the model narrower: it is never wider than what it holds.
    model.Clear(2, 8);
    EXPECT_EQ(model.columnCount(), 8);
    model.SetTable({cells({"a"}), cells({"1"})});
    EXPECT_EQ(model.columnCount(), 1);

    model.SetTable({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_TRUE(model.Table().isEmpty());
}

TEST(CsvGridModel, EditingCellsAndRenamingTheHeader)
{
    TCsvGridModel model;
    model.SetTable(sample());
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Dough")));
    EXPECT_FALSE(model.setData(model.index(5, 1), QStringLiteral("x")));
    // Renaming writes only the header; the cells of the column stay.
    EXPECT_TRUE(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Surname")));
    EXPECT_FALSE(model.setHeaderData(0, Qt::Vertical, QStringLiteral("x")));
    EXPECT_EQ(model.Table(),
              (TCsvGridTable{cells({"Firstname", "Surname", "Class"}), cells({"Anna", "Smith", "1a"}),
                             cells({"Ben", "Dough", "1b"}), cells({"Cleo", "Roe", "1a"})}));
}

TEST(CsvGridModel, MovesThatWouldLeaveTheTableAreRefused)
{
    TCsvGridModel model;
    model.SetTable(sample());
    const TCsvGridTable before = model.Table();
    struct Case
    {
        bool Row;
        int Index;
        int Delta;
    };
    // The first data row cannot enter the header, the last row cannot leave the table; the same
    // for the first and last column.
    for (const Case& c : {Case{true, 0, -1}, Case{true, 2, +1}, Case{false, 0, -1}, Case{false, 2, +1},
                          Case{true, 7, -1}, Case{false, -1, +1}}) {
        EXPECT_FALSE(c.Row ? model.MoveRow(c.Index, c.Delta) : model.MoveColumn(c.Index, c.Delta));
        EXPECT_EQ(model.Table(), before);
    }

    EXPECT_TRUE(model.MoveRow(0, +1));
    EXPECT_EQ(column(model, 0), cells({"Ben", "Anna", "Cleo"}));
    EXPECT_TRUE(model.MoveRow(2, -1));
    EXPECT_EQ(column(model, 0), cells({"Ben", "Cleo", "Anna"}));
    // A column moves with its header name.
    EXPECT_TRUE(model.MoveColumn(2, -1));
    EXPECT_EQ(model.Table().constFirst(), cells({"Firstname", "Class", "Lastname"}));
    EXPECT_EQ(model.Table().at(1), cells({"Ben", "1b", "Doe"}));
    EXPECT_TRUE(model.MoveColumn(0, +1));
    EXPECT_EQ(model.Table().constFirst(), cells({"Class", "Firstname", "Lastname"}));
}

TEST(CsvGridModel, InsertAndDeleteRowsAndColumns)
{
    TCsvGridModel model;
    model.SetTable(sample());
    ASSERT_TRUE(model.insertRows(1, 1));
    EXPECT_EQ(model.Table().at(2), cells({"", "", ""}));
    ASSERT_TRUE(model.insertColumns(1, 1));
    EXPECT_EQ(model.Table().constFirst(), cells({"Firstname", "", "Lastname", "Class"}));
    EXPECT_EQ(model.Table().at(1), cells({"Anna", "", "Smith", "1a"}));
    ASSERT_TRUE(model.removeColumns(3, 1));
    ASSERT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.Table(), (TCsvGridTable{cells({"Firstname", "", "Lastname"}), cells({"", "", ""}),
                                            cells({"Ben", "", "Doe"}), cells({"Cleo", "", "Roe"})}));
    EXPECT_FALSE(model.removeRows(3, 1));
    EXPECT_FALSE(model.removeColumns(0, 4));
    EXPECT_FALSE(model.insertRows(5, 1));
}

TEST(CsvGridModel, SortIsStableCaseBlindAndNumbersByValue)
{
    TCsvGridModel model;
    model.SetTable({cells({"Name", "Class", "No"}), cells({"a1", "1b", "10"}), cells({"a2", "1A", "9"}),
                    cells({"a3", "1a", "100"}), cells({"a4", "1B", ""}), cells({"a5", "1a", "9"})});
    QPersistentModelIndex followed(model.index(2, 0)); // "a3"
    model.sort(1);
    // Equal classes keep their order, letter case ignored.
    EXPECT_EQ(column(model, 0), cells({"a2", "a3", "a5", "a1", "a4"}));
    EXPECT_EQ(model.data(followed).toString(), QStringLiteral("a3"));
    EXPECT_EQ(followed.row(), 1);
    model.sort(2);
    EXPECT_EQ(column(model, 2), cells({"", "9", "9", "10", "100"}));
    EXPECT_EQ(column(model, 0), cells({"a4", "a2", "a5", "a1", "a3"}));
    // The header stays where it is.
    EXPECT_EQ(model.Table().constFirst(), cells({"Name", "Class", "No"}));
}

TEST(CsvGridModel, BlocksForTheClipboard)
{
    TCsvGridModel model;
    model.SetTable(sample());
    const TCsvGridTable block = model.Block(0, 1, 1, 5);
    EXPECT_EQ(block, (TCsvGridTable{cells({"Smith", "1a"}), cells({"Doe", "1b"})}));
    EXPECT_EQ(TCsvGridModel::BlockToText(block), QStringLiteral("Smith\t1a\r\nDoe\t1b\r\n"));

    // Tabs, quotes and line breaks survive the clipboard's text.
    const TCsvGridTable tricky{cells({"a\tb", "say \"x\""}), cells({"two\r\nlines", ""})};
    EXPECT_EQ(TCsvGridModel::TextToBlock(TCsvGridModel::BlockToText(tricky)), tricky);
    // Text from elsewhere: LF line ends, no final line break.
    EXPECT_EQ(TCsvGridModel::TextToBlock(QStringLiteral("1\t2\n3\t4")),
              (TCsvGridTable{cells({"1", "2"}), cells({"3", "4"})}));

    model.ClearBlock(1, 0, 1, 1);
    EXPECT_EQ(model.Table().at(2), cells({"", "", "1b"}));
    // A paste reaching beyond the table grows it, so nothing pasted is lost.
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    model.PasteBlock(2, 2, TCsvGridModel::TextToBlock(QStringLiteral("x\ty\r\nz\tw\r\n")));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.Table(), (TCsvGridTable{cells({"Firstname", "Lastname", "Class", ""}),
                                            cells({"Anna", "Smith", "1a", ""}), cells({"", "", "1b", ""}),
                                            cells({"Cleo", "Roe", "x", "y"}), cells({"", "", "z", "w"})}));
    EXPECT_EQ(changed, 1);
}
