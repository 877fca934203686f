#include "App.Application.h"

#include "App.Guard.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
