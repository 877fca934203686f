/*
 * Checks the JSON helpers the photo service code uses. TGPJsonWriter builds an object that keeps
 * members in the order they were added and escapes names and values so that QJsonDocument reads
 * them back unchanged. TGPJson::ToInt accepts only whole numbers and plain decimal strings within
 * int range and throws EGPJsonError otherwise. TGPJson::Member throws for a missing member and
 * names it, and ToText turns strings, null and numbers into text.
 */
#include "GP_Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(GP_Json, WriterKeepsMemberOrderAndEscapes)
{
    // Quotes, a backslash, a newline and non-ASCII characters each need escaping for the parser
    // below to return the value equal.
    const QString awkward = QStringLiteral("a \"quoted\" \\ back\nline \u00e9 \u20ac");
    const QByteArray json = TGPJsonWriter()
                                .Add(QStringLiteral("zeta"), awkward)
                                .Add(QStringLiteral("alpha"), 42)
                                .Add(QStringLiteral("mid"), QJsonValue(QJsonValue::Null))
                                .Add(QStringLiteral("na\"me"), qint64(-7))
                                .ToJson();
    // Index 2 puts "zeta" right after the opening brace and its quote, first although it sorts
    // last, so the writer keeps insertion order where a sorted-key QJsonObject would not.
    EXPECT_EQ(json.indexOf("zeta"), 2);
    EXPECT_LT(json.indexOf("zeta"), json.indexOf("alpha"));
    EXPECT_LT(json.indexOf("alpha"), json.indexOf("mid"));
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    // On a parse error the raw JSON is printed so that the broken escape can be seen.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    EXPECT_EQ(object.value(QStringLiteral("zeta")).toString(), awkward);
    EXPECT_EQ(object.value(QStringLiteral("alpha")).toDouble(), 42.0);
    EXPECT_TRUE(object.value(QStringLiteral("mid")).isNull());
    EXPECT_EQ(object.value(QStringLiteral("na\"me")).toDouble(), -7.0);
    // A writer with no members yields exactly "{}".
    EXPECT_EQ(TGPJsonWriter().ToJson(), QByteArray("{}"));
}

// Numbers pass only when whole and within int: 2147483647.0 gives 2147483647, while 12.5 and
// 4294967296.0 throw. Strings must be an optional sign and decimal digits within int, so "+7"
// gives 7, while spaces, hex forms, trailing letters, "" and a lone "-" throw, as do booleans,
// null and arrays.
TEST(GP_Json, IntegersFromNumbersAndDecimalStrings)
{
    const struct
    {
        QJsonValue Value;
        bool Ok;
        int Expected;
    } cases[] = {
        {QJsonValue(123), true, 123},
        {QJsonValue(QStringLiteral("123")), true, 123},
        {QJsonValue(QStringLiteral("-45")), true, -45},
        {QJsonValue(QStringLiteral("+7")), true, 7},
        {QJsonValue(2147483647.0), true, 2147483647},
        {QJsonValue(12.5), false, 0},
        {QJsonValue(4294967296.0), false, 0},
        {QJsonValue(QStringLiteral("99999999999")), false, 0},
        {QJsonValue(QStringLiteral("$FF")), false, 0},
        {QJsonValue(QStringLiteral("0x10")), false, 0},
        {QJsonValue(QStringLiteral(" 12")), false, 0},
        {QJsonValue(QStringLiteral("12a")), false, 0},
        {QJsonValue(QStringLiteral("")), false, 0},
        {QJsonValue(QStringLiteral("-")), false, 0},
        {QJsonValue(true), false, 0},
        {QJsonValue(QJsonValue::Null), false, 0},
        {QJsonValue(QJsonArray{1}), false, 0},
    };
    for (const auto& c : cases) {
        // The value is rendered as JSON so that a failing case shows which input it was.
        const QByteArray shown = TGPJsonWriter::ValueToJson(c.Value);
        if (c.Ok)
            EXPECT_EQ(TGPJson::ToInt(c.Value), c.Expected) << shown.constData();
        else
            EXPECT_THROW(TGPJson::ToInt(c.Value), EGPJsonError) << shown.constData();
    }
}

// ToText gives a string as it is, null as an empty string and the number 3 as "3", and throws for
// an array.
TEST(GP_Json, MembersAndTexts)
{
    const QJsonObject object{{QStringLiteral("name"), QStringLiteral("Team A")},
                             {QStringLiteral("description"), QJsonValue(QJsonValue::Null)},
                             {QStringLiteral("count"), 3},
                             {QStringLiteral("list"), QJsonArray{1, 2}}};
    EXPECT_EQ(TGPJson::ToText(TGPJson::Member(object, QStringLiteral("name"))), QStringLiteral("Team A"));
    EXPECT_EQ(TGPJson::ToText(TGPJson::Member(object, QStringLiteral("description"))), QString());
    EXPECT_EQ(TGPJson::ToText(TGPJson::Member(object, QStringLiteral("count"))), QStringLiteral("3"));
    EXPECT_THROW(TGPJson::ToText(TGPJson::Member(object, QStringLiteral("list"))), EGPJsonError);
    // A missing member throws, and its message names the member in quotes so that the absent one
    // can be found.
    try {
        TGPJson::Member(object, QStringLiteral("photo_count"));
        FAIL() << "a missing member must raise";
    } catch (const EGPJsonError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"photo_count\"")));
    }
}
