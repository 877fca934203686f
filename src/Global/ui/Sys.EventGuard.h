#pragma once
// Every event entry point (click, key, timer, queued call, dialog handler) runs its work through
// Guarded, so that no exception crosses the Qt event loop: what the handler raises is reported and
// the program goes on. The report goes through one replaceable reporter: by default the plain
// message box with the exception's message; the program installs its own ("Error|<message>"
// through the shared dialog helper, App.Guard.h). User-interface thread only.

#include <exception>
#include <functional>

using TExceptionReporter = std::function<void(const std::exception_ptr& AError)>;

// Runs AHandler and reports what it raises; true when it returned normally.
bool Guarded(const std::function<void()>& AHandler);

// Reports AError through the installed reporter. Never raises: a reporter that fails leaves the
// plain message box.
void ShowException(const std::exception_ptr& AError);

// Installs AReporter (an empty function restores the default) and returns the previous one.
TExceptionReporter SetExceptionReporter(TExceptionReporter AReporter);
