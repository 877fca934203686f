/*
 * Keeps one process-wide handler behind a mutex and passes each message text to it, or to qWarning
 * when none is set.
 */
#include "Sys.MessageBox.h"

#include <QDebug>
#include <QMutex>
#include <utility>

namespace {
QMutex gHandlerMutex;
TPlainMessageHandler& handlerSlot()
{
    static TPlainMessageHandler handler;
    return handler;
}
} // namespace

void ShowPlainMessage(const QString& AText)
{
    // The handler is copied under the lock and called after the lock is released, so a handler may
    // itself install another handler without deadlock.
    TPlainMessageHandler handler;
    {
        QMutexLocker lock(&gHandlerMutex);
        handler = handlerSlot();
    }
    if (handler)
        handler(AText);
    else
        qWarning().noquote() << AText;
}

void ShowPlainMessage(const QString& AText, const QString& AReason)
{
    ShowPlainMessage(AReason.isEmpty() ? AText : AText + QLatin1Char('\n') + AReason);
}

TPlainMessageHandler SetPlainMessageHandler(TPlainMessageHandler AHandler)
{
    QMutexLocker lock(&gHandlerMutex);
    return std::exchange(handlerSlot(), std::move(AHandler));
}
