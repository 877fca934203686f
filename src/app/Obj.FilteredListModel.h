#pragma once
// One list of the merge cursor as a one-column table model: row r shows the text of the list's
// entry r. The model keeps no copy of the entries; the cursor refills its lists in place, so its
// user calls Reset after every refill (also when the count stayed), and every row is read anew.

#include "Rules.Preview.h"

#include <QAbstractTableModel>

class TFilteredList;

class TFilteredListModel : public QAbstractTableModel
{
public:
    TFilteredListModel(TFilteredList& AList, TPreviewGrid AGrid, QObject* AParent = nullptr);

    TFilteredList& List() const { return FList; }
    TPreviewGrid Grid() const { return FGrid; }
    // The list was refilled: every view forgets its rows and selection and reads them again.
    void Reset();

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

private:
    TFilteredList& FList;
    TPreviewGrid FGrid;
};
