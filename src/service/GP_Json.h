#pragma once
// JSON helpers of the photo-service client that Qt's JSON classes do not give: request bodies
// whose members keep the order they were added in (QJsonObject sorts its keys, and the service's
// examples and the stand-in's request log show the order), and the reading rules of the
// service's replies (identifiers arrive as numbers or as decimal strings; a member the client
// needs must be there).

#include "Sys.Errors.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A reply member that is missing or of a kind the client cannot read.
VEMITRA_DECLARE_EXCEPTION(EGPJsonError, Exception)

// Writes one compact JSON object, member by member in call order. Names and values are escaped
// by Qt's JSON writer.
class TGPJsonWriter
{
public:
    TGPJsonWriter& Add(const QString& AName, const QString& AValue);
    TGPJsonWriter& Add(const QString& AName, const char* AValue)
    {
        return Add(AName, QString::fromUtf8(AValue));
    }
    TGPJsonWriter& Add(const QString& AName, qint64 AValue);
    TGPJsonWriter& Add(const QString& AName, int AValue) { return Add(AName, qint64(AValue)); }
    TGPJsonWriter& Add(const QString& AName, const QJsonValue& AValue);
    QByteArray ToJson() const;

    // One JSON value as compact text ("\"a\\\"b\"", "12", "null").
    static QByteArray ValueToJson(const QJsonValue& AValue);

private:
    QByteArray FMembers;
};

class TGPJson
{
public:
    // The member AName of AObject; EGPJsonError when the object lacks it.
    static QJsonValue Member(const QJsonObject& AObject, const QString& AName);
    // A JSON number without fraction, or a string of an optional sign and decimal digits, within
    // the range of an int. Anything else raises EGPJsonError naming the text.
    static int ToInt(const QJsonValue& AValue);
    // A member read as text: strings as they are, null as "", numbers and Booleans in their JSON
    // form; arrays and objects raise EGPJsonError.
    static QString ToText(const QJsonValue& AValue);
};
