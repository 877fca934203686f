#include "Sys.EventGuard.h"

#include "Sys.Errors.h"
#include "Sys.MessageBox.h"

#include <utility>

namespace {

TExceptionReporter& ReporterSlot()
{
    static TExceptionReporter reporter;
    return reporter;
}

void ShowPlain(const std::exception_ptr& AError)
{
    try {
        ShowPlainMessage(ExceptionMessage(AError));
    } catch (...) {
        // Nothing is left to show it with; the event loop must still not see it.
    }
}

} // namespace

bool Guarded(const std::function<void()>& AHandler)
{
    try {
        AHandler();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

void ShowException(const std::exception_ptr& AError)
{
    // A copy: a reporter may install another while it reports.
    const TExceptionReporter reporter = ReporterSlot();
    if (!reporter) {
        ShowPlain(AError);
        return;
    }
    try {
        reporter(AError);
    } catch (...) {
        // The report itself failed (a presenter that raises): the plain box is all that is left.
        ShowPlain(AError);
    }
}

TExceptionReporter SetExceptionReporter(TExceptionReporter AReporter)
{
    return std::exchange(ReporterSlot(), std::move(AReporter));
}
