#include "Obj.FilteredListModel.h"

#include "Obj.FilteredLists.h"

TFilteredListModel::TFilteredListModel(TFilteredList& AList, TPreviewGrid AGrid, QObject* AParent)
    : QAbstractTableModel(AParent), FList(AList), FGrid(AGrid)
{}

void TFilteredListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int TFilteredListModel::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : FList.Count();
}

int TFilteredListModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : 1;
}

QVariant TFilteredListModel::data(const QModelIndex& AIndex, int ARole) const
{
    // A view may still ask for a row of the count it read before a refill it was not told about.
    if (ARole != Qt::DisplayRole || !AIndex.isValid() || AIndex.row() >= FList.Count()) return QVariant();
    return TPreviewRules::GridText(FGrid, *FList[AIndex.row()]);
}

Qt::ItemFlags TFilteredListModel::flags(const QModelIndex& AIndex) const
{
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
