/*
 * Builds compact JSON objects whose members keep the order of the Add calls and reads reply values
 * by the service's rules. Each Add turns its name and value into JSON text through ValueToJson and
 * appends them to the member text, which ToJson wraps in braces. Member, ToInt and ToText throw
 * EGPJsonError, naming the offending text, where a value is missing or cannot be read.
 */
#include "GP_Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace {
// QString::toInt alone would also take blanks around the digits.
bool IsDecimal(const QString& AText)
{
    // A lone sign or an empty text has no digit and is rejected, as is " 12".
    const int start = AText.startsWith(QLatin1Char('-')) || AText.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (AText.size() <= start) return false;
    for (int i = start; i < AText.size(); ++i)
        if (AText[i] < QLatin1Char('0') || AText[i] > QLatin1Char('9')) return false;
    return true;
}
} // namespace

TGPJsonWriter& TGPJsonWriter::Add(const QString& AName, const QString& AValue)
{
    return Add(AName, QJsonValue(AValue));
}

TGPJsonWriter& TGPJsonWriter::Add(const QString& AName, qint64 AValue)
{
    return Add(AName, QJsonValue(AValue));
}

TGPJsonWriter& TGPJsonWriter::Add(const QString& AName, const QJsonValue& AValue)
{
    // A comma goes before every member but the first; with no members ToJson gives "{}".
    if (!FMembers.isEmpty()) FMembers += ',';
    FMembers += ValueToJson(AName) + ':' + ValueToJson(AValue);
    return *this;
}

QByteArray TGPJsonWriter::ToJson() const
{
    return '{' + FMembers + '}';
}

QByteArray TGPJsonWriter::ValueToJson(const QJsonValue& AValue)
{
    // Qt writes only whole documents: the value goes into a one-element array, whose brackets
    // are cut off again.
    const QByteArray array = QJsonDocument(QJsonArray{AValue}).toJson(QJsonDocument::Compact);
    // "[\"a\"]" loses its first and last byte and leaves "\"a\"".
    return array.mid(1, array.size() - 2);
}

QJsonValue TGPJson::Member(const QJsonObject& AObject, const QString& AName)
{
    const auto it = AObject.constFind(AName);
    if (it == AObject.constEnd())
        throw EGPJsonError(QStringLiteral("The member \"%1\" is missing").arg(AName));
    return it.value();
}

int TGPJson::ToInt(const QJsonValue& AValue)
{
    if (AValue.isDouble()) {
        const double value = AValue.toDouble();
        // 3.0 passes, 3.5 and values beyond the int range fall through to the error.
        if (std::trunc(value) == value && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max())
            return int(value);
    } else if (AValue.isString()) {
        const QString text = AValue.toString();
        bool ok = false;
        // Digits too many for an int pass IsDecimal but leave ok false, so "99999999999" raises
        // the error as well.
        const int value = IsDecimal(text) ? text.toInt(&ok, 10) : 0;
        if (ok) return value;
    }
    throw EGPJsonError(
        QStringLiteral("%1 is not an integer").arg(QString::fromUtf8(TGPJsonWriter::ValueToJson(AValue))));
}

QString TGPJson::ToText(const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::Bool:
    case QJsonValue::Double:
        return QString::fromUtf8(TGPJsonWriter::ValueToJson(AValue));
    default:
        throw EGPJsonError(
            QStringLiteral("%1 is no text").arg(QString::fromUtf8(TGPJsonWriter::ValueToJson(AValue))));
    }
}
