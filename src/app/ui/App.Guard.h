#pragma once
// Every event entry point (click, key, timer, queued call, dialog handler) runs its work through
// Guarded: an exception never crosses the Qt event loop, it is shown to the user as
// "Error|<message>" and the program goes on. The application object's notify is the last net
// for whatever a handler forgot (App.Application.h).

#include <QString>
#include <exception>
#include <functional>

// Runs AHandler and shows what it raises; true when it returned normally.
bool Guarded(const std::function<void()>& AHandler);

// Shows the exception as "Error|<message>" through a dialog helper with the shared one's settings
// (the shared one may itself be showing the dialog whose handler raised it); without the shared
// helper, through the plain message box.
void ShowException(const std::exception_ptr& AError);

// The message of an exception: the project's own message, what() of others.
QString ExceptionMessage(const std::exception_ptr& AError);
