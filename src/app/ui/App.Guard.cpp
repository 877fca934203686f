#include "App.Guard.h"

#include "App.Globals.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "ToolObj.nDlg.h"

bool Guarded(const std::function<void()>& AHandler)
{
    try {
        AHandler();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

QString ExceptionMessage(const std::exception_ptr& AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& AException) {
        return AException.Message();
    } catch (const std::exception& AException) {
        return QString::fromLocal8Bit(AException.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

void ShowException(const std::exception_ptr& AError)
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
