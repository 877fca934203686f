/*
 * Raises and describes the project's exceptions; each keeps its message as a QString for reports
 * and as UTF-8 bytes for what().
 */
#include "Sys.Errors.h"

#include <cerrno>
#include <cstring>
#include <utility>

// Members initialise in declaration order, so FUtf8 is built from the already moved-in FMessage
// and what() points into it for the exception's whole life.
Exception::Exception(QString AMessage) : FMessage(std::move(AMessage)), FUtf8(FMessage.toUtf8()) {}

void Assert(bool ACondition, const QString& AMessage)
{
    if (!ACondition) throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(AMessage));
}

void RaiseLastOSError(const QString& AContext)
{
    // errno is copied first, before formatting the message can change it.
    const int code = errno;
    throw EOSError(QStringLiteral("System error %1: %2 (%3)")
                       .arg(code)
                       .arg(QString::fromLocal8Bit(std::strerror(code)), AContext));
}

QString ExceptionMessage(const std::exception_ptr& AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& AException) {
        return AException.Message();
    } catch (const std::exception& AException) {
        return QString::fromLocal8Bit(AException.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error.");
}
