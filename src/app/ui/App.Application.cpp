/*
 * Routes every event delivery through NotifyGuarded, which shows an escaping exception and returns
 * false instead; PrepareProcess ignores SIGXFSZ where the platform defines it.
 */
#include "App.Application.h"

#include "App.Guard.h"

#include <csignal>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::PrepareProcess()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool TApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    return NotifyGuarded([&] { return QApplication::notify(AReceiver, AEvent); });
}

bool TApplication::NotifyGuarded(const std::function<bool()>& ADeliver)
{
    try {
        return ADeliver();
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}
