/*
 * Builds a debug screen with two tabs: "Grids" holds four fixed-size one-column table views side
 * by side and two buttons, and "Memo" holds a plain-text editor and a button. Only GridCsv gets
 * the model that Prepare later points at the job; the other three grids share a second model whose
 * MatJob stays null. Prepare first lets the base screen prepare, then hands the job's address to
 * GridCsv's model.
 */
#include "Form.Debug.h"

#include "Obj.MatJob.h"
#include "Sys.DockLayout.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

// The grids' cells: one column with an empty header; for GridCsv (the one with a job) column 0 of
// row r is the participant table's row r as text. The row count stays 0, so nothing is ever asked.
class TDebugCsvModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Set by Prepare. While it is null, data gives an empty QVariant for every cell.
    TMatJob* MatJob = nullptr;

    int rowCount(const QModelIndex&) const override { return 0; }
    // A valid parent means a cell is asked for its children, and a table cell has none, so only
    // the root reports the one column.
    int columnCount(const QModelIndex& AParent) const override { return AParent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        // Any role but display, any column but 0, or no job yet all give an empty QVariant, which
        // the view shows as an empty cell.
        if (!MatJob || ARole != Qt::DisplayRole || AIndex.column() != 0) return QVariant();
        return MatJob->CsvList().GetLines(AIndex.row());
    }
    QVariant headerData(int, Qt::Orientation, int ARole) const override
    {
        // Both headers show an empty text for the display role; every other role gets an empty
        // QVariant, leaving it to the view's defaults.
        return ARole == Qt::DisplayRole ? QString() : QVariant();
    }
};

namespace {

QTableView* NewGrid(const char* AName, QAbstractItemModel* AModel, QWidget* AParent)
{
    auto* grid = new QTableView(AParent);
    grid->setObjectName(QLatin1String(AName));
    grid->setModel(AModel);
    // All four grids are 320 by 200; column 0 is 20 narrower than the view, so 300 wide.
    grid->setFixedSize(320, 200);
    grid->setColumnWidth(0, grid->width() - 20);
    return grid;
}

} // namespace

TFormDebug::TFormDebug(TFormMain& AFormMain) : TFormScreen(AFormMain)
{
    auto* dock = new TDockLayout(LayoutForm());
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("TabControl1"));
    dock->AddWidget(tabs, TAlignLayout::Client);

    auto* grids = new QWidget;
    grids->setObjectName(QStringLiteral("TabItem1"));
    FCsvModel = new TDebugCsvModel(grids);
    // The one model shared by GridGroup, GridIndiv and GridPhoto; its MatJob is never set, so they
    // show nothing.
    auto* empty = new TDebugCsvModel(grids);
    const char* names[] = {"GridCsv", "GridGroup", "GridIndiv", "GridPhoto"};
    for (int i = 0; i < 4; ++i) {
        QTableView* grid = NewGrid(names[i], i == 0 ? FCsvModel : empty, grids);
        // Each grid is 320 wide plus an 8 gap, so 328 apart: x = 8, 336, 664 and 992, all at y =
        // 8.
        grid->move(8 + i * 328, 8);
    }
    auto* button1 = new QPushButton(QStringLiteral("Button1"), grids);
    button1->setObjectName(QStringLiteral("Button1"));
    button1->move(8, 216);
    auto* button2 = new QPushButton(QStringLiteral("Button2"), grids);
    button2->setObjectName(QStringLiteral("Button2"));
    button2->move(128, 216);
    tabs->addTab(grids, QStringLiteral("Grids"));

    auto* memoPage = new QWidget;
    memoPage->setObjectName(QStringLiteral("TabItem2"));
    auto* memo = new QPlainTextEdit(memoPage);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setGeometry(8, 8, 640, 320);
    auto* button3 = new QPushButton(QStringLiteral("Button3"), memoPage);
    button3->setObjectName(QStringLiteral("Button3"));
    button3->move(8, 336);
    tabs->addTab(memoPage, QStringLiteral("Memo"));
}

TFormDebug::~TFormDebug() = default;

void TFormDebug::Prepare(TMatJob& AMatJob)
{
    TFormScreen::Prepare(AMatJob);
    // The model keeps only the job's address and reads the job's table again whenever a cell is
    // asked for.
    FCsvModel->MatJob = &AMatJob;
}
