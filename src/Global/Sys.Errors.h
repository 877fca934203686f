#pragma once
// The project's own exception hierarchy. Each class stands for one kind of failure that the
// lower layers report to their callers ("conversion error", "read error", ...); the message
// always names the offending text so that a user-facing report can be specific.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString AMessage);
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

#define VEMITRA_DECLARE_EXCEPTION(Name, Base)                                                                \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
    };

// A text that does not denote a value of the requested type.
VEMITRA_DECLARE_EXCEPTION(EConvertError, Exception)
// A property or set member name that is not known.
VEMITRA_DECLARE_EXCEPTION(EPropertyConvertError, Exception)
// An index outside a list.
VEMITRA_DECLARE_EXCEPTION(EListError, Exception)
// Corrupt or truncated stream data.
VEMITRA_DECLARE_EXCEPTION(EReadError, Exception)
// Writing to a stream failed.
VEMITRA_DECLARE_EXCEPTION(EWriteError, Exception)
// A failed input/output operation on a file.
VEMITRA_DECLARE_EXCEPTION(EInOutError, Exception)
// A file that cannot be opened, created or replaced.
VEMITRA_DECLARE_EXCEPTION(EFileError, Exception)
// A folder that cannot be created, read or removed.
VEMITRA_DECLARE_EXCEPTION(EDirectoryError, Exception)
// Bytes that are no decodable picture.
VEMITRA_DECLARE_EXCEPTION(EImageError, Exception)
// An argument outside its allowed range.
VEMITRA_DECLARE_EXCEPTION(EArgumentError, Exception)
// A failure reported by the operating system; the message carries its text.
VEMITRA_DECLARE_EXCEPTION(EOSError, Exception)
// A broken precondition inside the program.
VEMITRA_DECLARE_EXCEPTION(EAssertionFailed, Exception)

// Raises EAssertionFailed with AMessage when ACondition is false. Unlike assert() this also
// holds in release builds, because callers rely on the refusal.
void Assert(bool ACondition, const QString& AMessage);

// Raises EOSError with the text of the last system error (errno / GetLastError) and AContext.
[[noreturn]] void RaiseLastOSError(const QString& AContext);

// What a report can say about a caught exception: the project's own message, what() of any other
// standard exception, "Unknown error." for anything else. Never raises.
QString ExceptionMessage(const std::exception_ptr& AError);
