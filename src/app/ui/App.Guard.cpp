#include "App.Guard.h"

#include "App.Globals.h"
#include "Sys.MessageBox.h"
#include "ToolObj.nDlg.h"

void ShowAppException(const std::exception_ptr& AError)
{
    const QString text = QStringLiteral("Error|") + ExceptionMessage(AError);
    if (!gDlg) {
        ShowPlainMessage(text);
        return;
    }
    try {
        TnDlg dlg(gDlg);
        dlg.MsgOK(text).Show();
    } catch (...) {
        // The report itself failed (a presenter that raises): the plain box is all that is left.
        ShowPlainMessage(text);
    }
}
