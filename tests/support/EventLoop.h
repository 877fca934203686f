#pragma once
// Letting the event loop run in tests: timers, queued calls and deferred checks only happen
// while it processes events.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

// Processes events until APredicate holds; false when ATimeoutMs pass first.
template <typename TPredicate> bool WaitUntil(TPredicate APredicate, int ATimeoutMs = 5000)
{
    QDeadlineTimer deadline(ATimeoutMs);
    while (!APredicate()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Processes events for AMs milliseconds, long enough for the short one-shot timers to fire.
inline void Settle(int AMs = 50)
{
    // At least one pass, even when the thread was paused past the deadline before the first one.
    QDeadlineTimer deadline(AMs);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (!deadline.hasExpired());
}
