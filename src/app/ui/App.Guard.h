#pragma once
// The program's event guard is the shared one (Guarded, ShowException: Sys.EventGuard.h); while
// the program-wide singletons exist (TAppGlobals::CreateGlobals to DestroyGlobals) it reports
// through ShowAppException. The application object's notify is the last net for whatever a
// handler forgot (App.Application.h).

#include "Sys.Errors.h"
#include "Sys.EventGuard.h"

#include <exception>

// The program's reporter: shows the exception as "Error|<message>" through a dialog helper with
// the shared one's settings (the shared one may itself be showing the dialog whose handler raised
// it); without the shared helper, through the plain message box.
void ShowAppException(const std::exception_ptr& AError);
