// Fuzz target for the comma-text and name/value list readers (item lines, template entries,
// placeholder values, option values). The first input byte picks the delimiter, the quote
// character and strict or loose delimiting; the rest, read as UTF-8 text, is set as delimited
// text, as comma text and as lines of name=value pairs.
// Properties: delimited text is read back to the same lines; every pair is found by its name;
// sub-values flushed unchanged give the same lines. A typed reader may refuse text only with the
// project's own conversion error.

#include "FuzzSupport.h"
#include "Sys.Errors.h"
#include "ToolClass.nStringList.h"

#include <algorithm>
#include <iterator>

namespace {

struct TSeparators
{
    char16_t Delimiter;
    char16_t Quote;
};

const TSeparators kSeparators[] = {
    {u',', u'"'}, {u';', u'"'}, {u'\t', u'\''}, {u' ', u'"'}, {u'|', u'\''}, {u'=', u'"'},
};

// Per-line work is linear; the cap keeps inputs of many short lines fast.
constexpr int kMaxLines = 64;

void SameLines(const TStringList& A, const TStringList& B, const char* AWhat)
{
    Fuzz::Check(A.ToStringList() == B.ToStringList(), AWhat);
}

void DelimitedRoundTrip(const QString& AText, QChar ADelimiter, QChar AQuote, bool AStrict)
{
    TnStringList list;
    list.SetDelimiter(ADelimiter);
    list.SetQuoteChar(AQuote);
    list.SetStrictDelimiter(AStrict);
    list.SetDelimitedText(AText);
    TnStringList again;
    again.SetDelimiter(ADelimiter);
    again.SetQuoteChar(AQuote);
    again.SetStrictDelimiter(AStrict);
    again.SetDelimitedText(list.DelimitedText());
    SameLines(list, again, "delimited text reads back to other lines");

    TnStringList comma;
    comma.SetCommaText(list.CommaText());
    SameLines(list, comma, "comma text reads back to other lines");
}

void TypedReaders(TnStringList& AList)
{
    for (int i = 0; i < std::min(AList.Count(), kMaxLines); ++i) {
        const QString name = AList.Names(i);
        if (!name.isEmpty()) {
            // The first line of a name is the one its value comes from.
            const int first = AList.IndexOfName(name);
            Fuzz::Check(first >= 0 && first <= i, "a pair is not found by its name");
            Fuzz::Check(AList.GetValue(name) == AList.GetValueFromIndex(first),
                        "a pair's value is not its own");
        }
        AList.SetSilent(true);
        (void)AList.GetValueBool(name);
        (void)AList.GetValueInt(name);
        (void)AList.GetValueFloat(name);
        (void)AList.GetValueColor(name);
        (void)AList.GetValueIntDef(name, -1);
        (void)AList.GetValueBoolDef(name, true);
        AList.SetSilent(false);
        try {
            (void)AList.GetValueInt(name);
        } catch (const EConvertError&) {
        }
        try {
            (void)AList.GetValueFloat(name);
        } catch (const EConvertError&) {
        }
        try {
            (void)AList.GetValueColor(name);
        } catch (const EConvertError&) {
        }
    }
}

void SubValues(TnStringList& AList)
{
    const QStringList before = AList.ToStringList();
    AList.SetAllowSubValues(true);
    for (int i = 0; i < std::min(AList.Count(), kMaxLines); ++i) {
        TnStringList* sub = AList.GetSubValueByIndex(i);
        Fuzz::Check(sub != nullptr, "no sub-list while sub-values are on");
        (void)sub->GetValue(QStringLiteral("a"));
    }
    // A line's sub-list is its own comma text; flushed unchanged it is that text again, unless the
    // line is no comma text the list would write (then the flush writes its normal form, which
    // must read back the same way).
    AList.FlushSubValues();
    for (int i = 0; i < std::min(AList.Count(), kMaxLines); ++i) {
        TnStringList original;
        original.SetCommaText(before[i]);
        TnStringList flushed;
        flushed.SetCommaText(AList.Strings(i));
        SameLines(original, flushed, "a flushed sub-list reads back to other values");
    }
    // Sub-values stay on: switching them off hands the sub-lists back to the caller, and the list
    // frees what it owns when it goes.
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    uint8_t selector = 0;
    QByteArray bytes;
    if (!Fuzz::Split(AData, ASize, &selector, &bytes)) return 0;
    const TSeparators& separators = kSeparators[selector % std::size(kSeparators)];
    const bool strict = (selector / std::size(kSeparators)) % 2 == 0;
    const QString text = QString::fromUtf8(bytes);

    DelimitedRoundTrip(text, QChar(separators.Delimiter), QChar(separators.Quote), strict);

    TnStringList pairs;
    pairs.SetText(text);
    TypedReaders(pairs);
    pairs.SetValue(QStringLiteral("added"), QStringLiteral("1,\"2\""));
    pairs.InsertPair(0, QStringLiteral("inserted"), QString());
    pairs.AddName(QStringLiteral("bare"), false);
    pairs.DeleteByName(QStringLiteral("added"));
    pairs.RemoveEmpty();
    SubValues(pairs);
    return 0;
}
