/*
 * Runs the handler and shows the text of a standard exception in a plain message box; any other
 * exception shows "Unknown error".
 */
#include "Sys.EventGuard.h"

#include "Sys.MessageBox.h"

#include <QString>
#include <exception>

void GuardEvent(const std::function<void()>& AHandler)
{
    try {
        AHandler();
    } catch (const std::exception& e) {
        ShowPlainMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowPlainMessage(QStringLiteral("Unknown error"));
    }
}
