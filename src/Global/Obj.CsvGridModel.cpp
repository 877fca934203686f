/*
 * Holds a CSV table as a header row (FHeader) plus data rows (FRows) and serves them to Qt views
 * as a flat table model. Header and rows are padded to a common width, and column inserts,
 * removals and moves are applied to the header and to every row alike, so all rows stay as wide as
 * the header. Cell access is checked against the header width. Block, ClearBlock and PasteBlock
 * work on clamped rectangles of rows and columns. BlockToText and TextToBlock turn such blocks
 * into tab-delimited clipboard text and back.
 */
#include "Obj.CsvGridModel.h"

#include "Sys.StringList.h"
#include "ToolClass.nStr.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A count of zero or less gives an empty list, so appending the result to a row that is already
// wide enough adds nothing.
QStringList EmptyCells(int ACount)
{
    QStringList cells;
    cells.reserve(ACount);
    for (int i = 0; i < ACount; ++i)
        cells << QString();
    return cells;
}

// Moves ACount items at ASource so that they stand before the item that was at ADestination
// (Qt's move convention).
template <typename TList> void MoveItems(TList& AList, int ASource, int ACount, int ADestination)
{
    // Example: on [a,b,c,d,e,f] with source 1, count 2 and destination 5, target is 3. Removing
    // gives [a,d,e,f], and inserting gives [a,d,e,b,c,f], so b and c stand before f, which was at
    // 5.
    const int target = ADestination > ASource ? ADestination - ACount : ADestination;
    auto moved = AList.mid(ASource, ACount);
    AList.remove(ASource, ACount);
    for (int i = 0; i < ACount; ++i)
        AList.insert(target + i, moved[i]);
}

// Only the delimiter is set, to a tab; every other save option keeps its default.
TCsvGridSaveOptions ClipboardOptions()
{
    TCsvGridSaveOptions options;
    options.Delimiter = QLatin1Char('\t');
    return options;
}

} // namespace

TCsvGridModel::TCsvGridModel(QObject* AParent) : QAbstractTableModel(AParent) {}

void TCsvGridModel::SetTable(const TCsvGridTable& ATable)
{
    // The first table line becomes the header and the rest become rows; an empty table gives no
    // header line, and any padding then comes only from the width nCsvGrid::Width reports.
    beginResetModel();
    const int width = nCsvGrid::Width(ATable);
    FHeader = ATable.isEmpty() ? QStringList() : ATable.constFirst();
    FRows = ATable.mid(1);
    // The header and any shorter row are filled with empty cells up to the table's width.
    FHeader += EmptyCells(width - int(FHeader.size()));
    for (QStringList& row : FRows)
        if (row.size() < width) row += EmptyCells(width - int(row.size()));
    endResetModel();
}

TCsvGridTable TCsvGridModel::Table() const
{
    // A model with neither header nor rows gives an empty table rather than one empty header line.
    if (FHeader.isEmpty() && FRows.isEmpty()) return {};
    TCsvGridTable table;
    table.reserve(FRows.size() + 1);
    table << FHeader;
    table += FRows;
    return table;
}

void TCsvGridModel::Clear(int ARowCount, int AColumnCount)
{
    beginResetModel();
    FHeader = EmptyCells(AColumnCount);
    FRows.clear();
    // Each row is a copy of the empty header, so every row has AColumnCount cells.
    for (int i = 0; i < ARowCount; ++i)
        FRows << FHeader;
    endResetModel();
}

QString TCsvGridModel::FieldName(int AColumn) const
{
    return AColumn >= 0 && AColumn < FHeader.size() ? FHeader[AColumn] : QString();
}

QString TCsvGridModel::Cell(int ARow, int AColumn) const
{
    return IsCell(ARow, AColumn) ? FRows[ARow][AColumn] : QString();
}

bool TCsvGridModel::IsCell(int ARow, int AColumn) const
{
    // The column is checked against the header width only, which holds because every row is kept
    // as wide as the header.
    return ARow >= 0 && ARow < FRows.size() && AColumn >= 0 && AColumn < FHeader.size();
}

int TCsvGridModel::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TCsvGridModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : int(FHeader.size());
}

QVariant TCsvGridModel::data(const QModelIndex& AIndex, int ARole) const
{
    // Only the display and edit roles carry the cell text.
    if ((ARole != Qt::DisplayRole && ARole != Qt::EditRole) || !IsCell(AIndex.row(), AIndex.column()))
        return {};
    return FRows[AIndex.row()][AIndex.column()];
}

bool TCsvGridModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    if (ARole != Qt::EditRole || !IsCell(AIndex.row(), AIndex.column())) return false;
    FRows[AIndex.row()][AIndex.column()] = AValue.toString();
    Q_EMIT dataChanged(AIndex, AIndex, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant TCsvGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal) {
        if ((ARole == Qt::DisplayRole || ARole == Qt::EditRole) && ASection >= 0 && ASection < FHeader.size())
            return FHeader[ASection];
        return {};
    }
    // Vertical headers show one-based, centred row numbers, so section 0 shows "1".
    if (ARole == Qt::DisplayRole) return QString::number(ASection + 1);
    if (ARole == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

bool TCsvGridModel::setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant& AValue,
                                  int ARole)
{
    // Only horizontal headers can be renamed, and only through the edit role.
    if (AOrientation != Qt::Horizontal || ARole != Qt::EditRole || ASection < 0 || ASection >= FHeader.size())
        return false;
    FHeader[ASection] = AValue.toString();
    Q_EMIT headerDataChanged(Qt::Horizontal, ASection, ASection);
    return true;
}

Qt::ItemFlags TCsvGridModel::flags(const QModelIndex& AIndex) const
{
    if (!AIndex.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TCsvGridModel::insertRows(int ARow, int ACount, const QModelIndex& AParent)
{
    // ARow may equal the row count, which appends the rows at the end.
    if (AParent.isValid() || ARow < 0 || ARow > FRows.size() || ACount < 1) return false;
    beginInsertRows(QModelIndex(), ARow, ARow + ACount - 1);
    // New rows get one empty cell per header column.
    const QStringList empty = EmptyCells(int(FHeader.size()));
    FRows.insert(ARow, ACount, empty);
    endInsertRows();
    return true;
}

bool TCsvGridModel::removeRows(int ARow, int ACount, const QModelIndex& AParent)
{
    if (AParent.isValid() || ARow < 0 || ACount < 1 || ARow + ACount > FRows.size()) return false;
    beginRemoveRows(QModelIndex(), ARow, ARow + ACount - 1);
    FRows.remove(ARow, ACount);
    endRemoveRows();
    return true;
}

bool TCsvGridModel::insertColumns(int AColumn, int ACount, const QModelIndex& AParent)
{
    if (AParent.isValid() || AColumn < 0 || AColumn > FHeader.size() || ACount < 1) return false;
    beginInsertColumns(QModelIndex(), AColumn, AColumn + ACount - 1);
    const auto insertInto = [&](QStringList& ACells) {
        // Each empty cell goes in at the same position and pushes the earlier ones right; since
        // they are all empty, their order does not matter.
        for (int i = 0; i < ACount; ++i)
            ACells.insert(AColumn, QString());
    };
    insertInto(FHeader);
    for (QStringList& row : FRows)
        insertInto(row);
    endInsertColumns();
    return true;
}

bool TCsvGridModel::removeColumns(int AColumn, int ACount, const QModelIndex& AParent)
{
    if (AParent.isValid() || AColumn < 0 || ACount < 1 || AColumn + ACount > FHeader.size()) return false;
    beginRemoveColumns(QModelIndex(), AColumn, AColumn + ACount - 1);
    FHeader.remove(AColumn, ACount);
    for (QStringList& row : FRows)
        row.remove(AColumn, ACount);
    endRemoveColumns();
    return true;
}

bool TCsvGridModel::moveRows(const QModelIndex& ASourceParent, int ASourceRow, int ACount,
                             const QModelIndex& ADestinationParent, int ADestinationChild)
{
    // The destination may equal the row count, which moves the rows to the end.
    if (ASourceParent.isValid() || ADestinationParent.isValid() || ACount < 1 || ASourceRow < 0 ||
        ASourceRow + ACount > FRows.size() || ADestinationChild < 0 || ADestinationChild > FRows.size())
        return false;
    // Qt refuses a move onto the block itself, for example to the source row or just past the
    // block; in that case nothing changes and false is returned.
    if (!beginMoveRows(QModelIndex(), ASourceRow, ASourceRow + ACount - 1, QModelIndex(), ADestinationChild))
        return false;
    MoveItems(FRows, ASourceRow, ACount, ADestinationChild);
    endMoveRows();
    return true;
}

bool TCsvGridModel::moveColumns(const QModelIndex& ASourceParent, int ASourceColumn, int ACount,
                                const QModelIndex& ADestinationParent, int ADestinationChild)
{
    if (ASourceParent.isValid() || ADestinationParent.isValid() || ACount < 1 || ASourceColumn < 0 ||
        ASourceColumn + ACount > FHeader.size() || ADestinationChild < 0 ||
        ADestinationChild > FHeader.size())
        return false;
    if (!beginMoveColumns(QModelIndex(), ASourceColumn, ASourceColumn + ACount - 1, QModelIndex(),
                          ADestinationChild))
        return false;
    MoveItems(FHeader, ASourceColumn, ACount, ADestinationChild);
    for (QStringList& row : FRows)
        MoveItems(row, ASourceColumn, ACount, ADestinationChild);
    endMoveColumns();
    return true;
}

void TCsvGridModel::sort(int AColumn, Qt::SortOrder AOrder)
{
    // A column out of range, or fewer than two rows, leaves the order as it is.
    if (AColumn < 0 || AColumn >= FHeader.size() || FRows.size() < 2) return;
    // Folded once per row, not once per comparison.
    std::vector<QString> keys;
    keys.reserve(FRows.size());
    for (const QStringList& row : FRows)
        keys.push_back(row[AColumn].toCaseFolded());
    std::vector<int> order(FRows.size());
    std::iota(order.begin(), order.end(), 0);
    // Row indices are sorted, not rows. The stable sort keeps rows with equal keys in their old
    // order, and a descending sort only flips the comparison, so it stays stable.
    std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
        const int c = nStr::NaturalCompareStr(keys[A], keys[B]);
        return AOrder == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<QStringList> sorted;
    sorted.reserve(FRows.size());
    // newRowOf maps an old row to its new row; for order [2,0,1] it becomes [1,2,0].
    std::vector<int> newRowOf(FRows.size());
    for (int i = 0; i < int(order.size()); ++i) {
        sorted << FRows[order[i]];
        newRowOf[order[i]] = i;
    }
    FRows = std::move(sorted);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& index : persistent)
        moved << index.sibling(newRowOf[index.row()], index.column());
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TCsvGridModel::MoveRow(int ARow, int ADelta)
{
    const int target = ARow + ADelta;
    // IsCell with column 0 also fails when there are no columns, so a model without columns moves
    // no rows.
    if (ADelta == 0 || !IsCell(ARow, 0) || target < 0 || target >= FRows.size()) return false;
    // Moving down has to pass target+1 because Qt's destination names the row to stand before.
    // Example: row 2 with delta 1 gives destination 4, and MoveItems puts the row at 3. Row 2 with
    // delta -1 gives destination 1.
    return moveRows(QModelIndex(), ARow, 1, QModelIndex(), ADelta > 0 ? target + 1 : target);
}

bool TCsvGridModel::MoveColumn(int AColumn, int ADelta)
{
    const int target = AColumn + ADelta;
    if (ADelta == 0 || AColumn < 0 || AColumn >= FHeader.size() || target < 0 || target >= FHeader.size())
        return false;
    // Columns use the same destination rule as MoveRow.
    return moveColumns(QModelIndex(), AColumn, 1, QModelIndex(), ADelta > 0 ? target + 1 : target);
}

TCsvGridTable TCsvGridModel::Block(int ATop, int ALeft, int ABottom, int ARight) const
{
    TCsvGridTable block;
    // The rectangle is clamped to the existing rows and columns; a rectangle wholly outside the
    // table gives an empty block.
    const int top = std::max(ATop, 0), bottom = std::min(ABottom, int(FRows.size()) - 1);
    const int left = std::max(ALeft, 0), right = std::min(ARight, int(FHeader.size()) - 1);
    if (top > bottom || left > right) return block;
    for (int r = top; r <= bottom; ++r)
        block << FRows[r].mid(left, right - left + 1);
    return block;
}

void TCsvGridModel::ClearBlock(int ATop, int ALeft, int ABottom, int ARight)
{
    const int top = std::max(ATop, 0), bottom = std::min(ABottom, int(FRows.size()) - 1);
    const int left = std::max(ALeft, 0), right = std::min(ARight, int(FHeader.size()) - 1);
    if (top > bottom || left > right) return;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            FRows[r][c].clear();
    // One change signal is sent for the whole clamped rectangle.
    Q_EMIT dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
}

void TCsvGridModel::PasteBlock(int ARow, int AColumn, const TCsvGridTable& ABlock)
{
    const int width = nCsvGrid::Width(ABlock);
    // An empty block, a block of zero width or a negative origin leaves the model unchanged.
    if (ABlock.isEmpty() || width == 0 || ARow < 0 || AColumn < 0) return;
    const int bottom = ARow + int(ABlock.size()) - 1;
    const int right = AColumn + width - 1;
    // The model grows first, through insertColumns and insertRows, so that views are told of the
    // new columns and rows before any cell is written.
    if (right >= FHeader.size()) insertColumns(int(FHeader.size()), right + 1 - int(FHeader.size()));
    if (bottom >= FRows.size()) insertRows(int(FRows.size()), bottom + 1 - int(FRows.size()));
    for (int r = 0; r < ABlock.size(); ++r)
        for (int c = 0; c < ABlock[r].size(); ++c)
            FRows[ARow + r][AColumn + c] = ABlock[r][c];
    Q_EMIT dataChanged(index(ARow, AColumn), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
}

QString TCsvGridModel::BlockToText(const TCsvGridTable& ABlock)
{
    TStringList lines;
    // The block is written as tab-delimited lines and then joined into one text.
    lines.AddStrings(nCsvGrid::SaveToLines(ABlock, ClipboardOptions()));
    return lines.Text();
}

TCsvGridTable TCsvGridModel::TextToBlock(const QString& AText)
{
    TStringList lines;
    lines.SetText(AText);
    // The text is split into lines, and each line is read as tab-delimited cells.
    return nCsvGrid::LoadFromLines(lines.ToStringList(), QLatin1Char('\t'));
}
