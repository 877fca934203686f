#pragma once
// The designer's event handlers (clicks, timers, row and check changes, dialog answers) run
// through GuardEvent, so that no exception crosses the Qt event loop: a failure is reported
// through the plain message box and the handler ends there.

#include <functional>

void GuardEvent(const std::function<void()>& AHandler);
