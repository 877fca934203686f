#pragma once
// The cells of the CSV editor as a table model. The first line of a loaded table is the header:
// its field names are the horizontal header (the grid's fixed top row), and the vertical header
// numbers the data rows from 1 (the grid's fixed left column); the model's rows and columns are
// the data cells below and right of them. Every row holds exactly columnCount() cells, so a
// table is written back as wide as it was loaded.
//
// Besides Qt's item-model operations it offers the editor's steps (moving a row or column by
// one, a stable sort, blocks of cells for the clipboard) so that they can be checked without a
// window.

#include "ToolClass.nCsvGrid.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

class TCsvGridModel : public QAbstractTableModel
{
public:
    explicit TCsvGridModel(QObject* AParent = nullptr);

    // --- The whole table, header line first. SetTable takes the widest line's width; short
    // lines are padded with empty cells. An empty table gives no header and no rows, and Table
    // gives it back empty.
    void SetTable(const TCsvGridTable& ATable);
    TCsvGridTable Table() const;
    // ARowCount data rows of AColumnCount empty cells under empty field names.
    void Clear(int ARowCount, int AColumnCount);

    QString FieldName(int AColumn) const;
    QString Cell(int ARow, int AColumn) const;

    // --- Qt's item model. Cells are editable text; header names change through setHeaderData
    // (horizontal, edit role) only.
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    bool setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant& AValue,
                       int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    bool insertRows(int ARow, int ACount, const QModelIndex& AParent = QModelIndex()) override;
    bool removeRows(int ARow, int ACount, const QModelIndex& AParent = QModelIndex()) override;
    bool insertColumns(int AColumn, int ACount, const QModelIndex& AParent = QModelIndex()) override;
    bool removeColumns(int AColumn, int ACount, const QModelIndex& AParent = QModelIndex()) override;
    bool moveRows(const QModelIndex& ASourceParent, int ASourceRow, int ACount,
                  const QModelIndex& ADestinationParent, int ADestinationChild) override;
    bool moveColumns(const QModelIndex& ASourceParent, int ASourceColumn, int ACount,
                     const QModelIndex& ADestinationParent, int ADestinationChild) override;
    // Stable: rows with equal cells keep their order. Cells compare without regard to letter
    // case, numbers inside them by value ("9" before "10").
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

    // --- The editor's steps. A step that would leave the table (the first row up, the last
    // row down, ...) is refused: nothing changes and the result is false.
    bool MoveRow(int ARow, int ADelta);
    bool MoveColumn(int AColumn, int ADelta);

    // --- Blocks of cells (inclusive bounds, clipped to the table).
    TCsvGridTable Block(int ATop, int ALeft, int ABottom, int ARight) const;
    void ClearBlock(int ATop, int ALeft, int ABottom, int ARight);
    // Writes ABlock with its top left cell at (ARow, AColumn); rows and columns are added where
    // it reaches beyond the table, so nothing pasted is lost.
    void PasteBlock(int ARow, int AColumn, const TCsvGridTable& ABlock);
    // The clipboard's form of a block: tab-separated fields (quoted as the CSV writer quotes),
    // lines ended by CR LF; and its reverse.
    static QString BlockToText(const TCsvGridTable& ABlock);
    static TCsvGridTable TextToBlock(const QString& AText);

private:
    bool IsCell(int ARow, int AColumn) const;

    QStringList FHeader;
    QList<QStringList> FRows;
};
