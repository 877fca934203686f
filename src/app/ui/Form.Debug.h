#pragma once
// A debug screen that shows the job's participant table as raw lines. The screen value Debug
// builds it, but no action switches to it. Its four grids have one column each and no rows.

#include "Form.Screen.h"

class QTableView;
class QTableWidget;
class TDebugCsvModel;

class TFormDebug : public TFormScreen
{
public:
    explicit TFormDebug(TFormMain& AFormMain);
    ~TFormDebug() override;

    using TFormScreen::Prepare;
    // Sets the job whose table GridCsv shows.
    void Prepare(TMatJob& AMatJob) override;

private:
    TDebugCsvModel* FCsvModel = nullptr;
};
