#pragma once
// The program's application object: Qt's, with the last net for exceptions. An exception that a
// handler let escape is shown ("Error|<message>") where it arrives at the event loop, so that it
// never unwinds through Qt's event processing.

#include <QApplication>
#include <functional>

class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    // Settles what the process needs before anything else runs: a write beyond the file-size
    // limit fails with "File too large", reported like a full disk, instead of the system ending
    // the program with SIGXFSZ.
    static void PrepareProcess();

    // The catch of notify, for any delivery function (tests pass their own).
    static bool NotifyGuarded(const std::function<bool()>& ADeliver);
};
