/*
 * Implements TStringList as a vector of text/object pairs whose objects are deleted only when the
 * list owns them. A sorted list is kept in the order of the locale collator, which Find's binary
 * search depends on, so Add inserts at the found position and the operations that could break the
 * order refuse to run. DelimitedTextWith and ParseDelimited apply the same rules about blanks and
 * quoting, so that text written by one reads back through the other. File and stream input and
 * output pass through Text and SetText together with the encoding helpers.
 */
#include "Sys.StringList.h"

#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// Building a collator is costly, so each thread keeps one per case rule and renews it only
// when the default locale changes.
const QCollator& Collator(bool ACaseSensitive)
{
    struct TCache
    {
        QLocale Locale;
        QCollator Collator;
        bool Valid = false;
    };
    // Slot 0 holds the case-insensitive collator and slot 1 the case-sensitive one; being
    // thread_local, each thread has its own pair and no locking is needed.
    thread_local TCache cache[2];
    TCache& c = cache[ACaseSensitive ? 1 : 0];
    // A default-constructed QLocale is the current default locale, so comparing it with the cached
    // one detects a change made through QLocale::setDefault.
    const QLocale locale;
    if (!c.Valid || c.Locale != locale) {
        c.Locale = locale;
        c.Collator = QCollator(locale);
        c.Collator.setCaseSensitivity(ACaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        c.Valid = true;
    }
    // The reference points into this thread's cache; a later call that sees a changed locale
    // reassigns this same collator in place.
    return c.Collator;
}

// Wraps the text in AQuote and doubles each inner AQuote: a"b with '"' gives "a""b".
QString QuotedString(const QString& AString, QChar AQuote)
{
    QString result;
    result.reserve(AString.size() + 2);
    result += AQuote;
    for (QChar c : AString) {
        result += c;
        if (c == AQuote) result += AQuote;
    }
    result += AQuote;
    return result;
}

// Blanks and control characters, which end a bare field and are skipped around fields when
// delimiting is not strict. The zero character counts too, so that it can never stall a parse.
bool IsBlank(QChar AChar)
{
    // Only U+0000 to U+0020 count; other Unicode spaces such as U+00A0 are ordinary characters.
    return AChar.unicode() <= 0x20;
}

[[noreturn]] void RaiseIndexError(int AIndex)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
}

[[noreturn]] void RaiseSortedListError()
{
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

} // namespace

TStringList::TStringList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TStringList::~TStringList()
{
    // Clear deletes the owned objects.
    Clear();
}

void TStringList::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
}

bool TStringList::IsSame(const QString& AString1, const QString& AString2) const
{
    // An ordinal comparison with optional case folding, not the collator, so an unsorted IndexOf
    // and a sorted Find can disagree on strings the collator treats as equal.
    return QString::compare(AString1, AString2, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) ==
           0;
}

void TStringList::FreeObject(TObject* AObject)
{
    if (FOwnsObjects) delete AObject;
}

QString TStringList::Strings(int AIndex) const
{
    CheckIndex(AIndex);
    return FList[AIndex].FString;
}

const QString& TStringList::operator[](int AIndex) const
{
    CheckIndex(AIndex);
    return FList[AIndex].FString;
}

void TStringList::SetStrings(int AIndex, const QString& AString)
{
    // Changing a line's text could move it out of collation order, which Find relies on.
    if (FSorted) RaiseSortedListError();
    CheckIndex(AIndex);
    FList[AIndex].FString = AString;
}

TObject* TStringList::Objects(int AIndex) const
{
    CheckIndex(AIndex);
    return FList[AIndex].FObject;
}

void TStringList::SetObjects(int AIndex, TObject* AObject)
{
    CheckIndex(AIndex);
    TObject* old = FList[AIndex].FObject;
    FList[AIndex].FObject = AObject;
    // The guard keeps a re-set of the same object from deleting the object that is now stored.
    if (old != AObject) FreeObject(old);
}

int TStringList::Add(const QString& AString)
{
    return AddObject(AString, nullptr);
}

int TStringList::AddObject(const QString& AString, TObject* AObject)
{
    // Starts as the append position; on a sorted list Find overwrites it with the lower-bound
    // position, so with dupAccept the new line goes in front of equal lines.
    int index = Count();
    if (FSorted && Find(AString, index)) {
        // With dupIgnore AObject is not stored.
        if (FDuplicates == TDuplicates::dupIgnore) return index;
        if (FDuplicates == TDuplicates::dupError)
            throw EListError(QStringLiteral("String list does not allow duplicates (\"%1\")").arg(AString));
    }
    InsertItem(index, AString, AObject);
    return index;
}

void TStringList::AddStrings(const TStringList& AList)
{
    // Each line goes through AddObject, so a sorted target inserts at sorted positions and applies
    // its Duplicates rule; the object pointers are shared with AList.
    for (const TItem& item : AList.FList)
        AddObject(item.FString, item.FObject);
}

void TStringList::AddStrings(const QStringList& AList)
{
    for (const QString& s : AList)
        Add(s);
}

void TStringList::Insert(int AIndex, const QString& AString)
{
    InsertObject(AIndex, AString, nullptr);
}

void TStringList::InsertObject(int AIndex, const QString& AString, TObject* AObject)
{
    if (FSorted) RaiseSortedListError();
    // AIndex equal to Count is allowed and appends.
    if (AIndex < 0 || AIndex > Count()) RaiseIndexError(AIndex);
    InsertItem(AIndex, AString, AObject);
}

void TStringList::InsertItem(int AIndex, const QString& AString, TObject* AObject)
{
    // Does no checks; callers have already validated AIndex and the sorted state.
    FList.insert(AIndex, TItem{AString, AObject});
}

void TStringList::Delete(int AIndex)
{
    CheckIndex(AIndex);
    // The object is taken out before the line is removed and deleted afterwards, so its destructor
    // sees the list without the line.
    TObject* obj = FList[AIndex].FObject;
    FList.remove(AIndex);
    FreeObject(obj);
}

void TStringList::Clear()
{
    // Detach first: an owned object's destructor must not see a half-cleared list.
    QVector<TItem> items;
    items.swap(FList);
    for (const TItem& item : items)
        FreeObject(item.FObject);
}

void TStringList::Exchange(int AIndex1, int AIndex2)
{
    CheckIndex(AIndex1);
    CheckIndex(AIndex2);
    std::swap(FList[AIndex1], FList[AIndex2]);
}

void TStringList::Move(int ACurIndex, int ANewIndex)
{
    // This returns before any check, so Move(i, i) does nothing even on a sorted list or with an
    // invalid index.
    if (ACurIndex == ANewIndex) return;
    if (FSorted) RaiseSortedListError();
    CheckIndex(ACurIndex);
    CheckIndex(ANewIndex);
    // The lines in between shift by one place towards ACurIndex.
    FList.move(ACurIndex, ANewIndex);
}

void TStringList::Assign(const TStringList& ASource)
{
    // Without this guard, Clear would destroy the source's lines before they are copied.
    if (&ASource == this) return;
    // Deletes this list's owned objects; FOwnsObjects itself is not copied.
    Clear();
    FDelimiter = ASource.FDelimiter;
    FQuoteChar = ASource.FQuoteChar;
    FNameValueSeparator = ASource.FNameValueSeparator;
    FLineBreak = ASource.FLineBreak;
    FStrictDelimiter = ASource.FStrictDelimiter;
    FCaseSensitive = ASource.FCaseSensitive;
    FDuplicates = ASource.FDuplicates;
    FSorted = ASource.FSorted;
    FList.reserve(ASource.Count());
    for (const TItem& item : ASource.FList)
        FList.append(TItem{item.FString, FOwnsObjects ? nullptr : item.FObject});
}

bool TStringList::Equals(const TStringList& AList) const
{
    // Compares only the texts, with case counted; objects and settings are ignored.
    if (Count() != AList.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (FList[i].FString != AList.FList[i].FString) return false;
    return true;
}

QStringList TStringList::ToStringList() const
{
    QStringList result;
    result.reserve(Count());
    for (const TItem& item : FList)
        result.append(item.FString);
    return result;
}

int TStringList::IndexOf(const QString& AString) const
{
    if (FSorted) {
        int index = -1;
        // On a sorted list equality is the collator's, through Find.
        return Find(AString, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (IsSame(FList[i].FString, AString)) return i;
    return -1;
}

int TStringList::IndexOfObject(const TObject* AObject) const
{
    // Matches by pointer identity.
    for (int i = 0; i < Count(); ++i)
        if (FList[i].FObject == AObject) return i;
    return -1;
}

bool TStringList::Find(const QString& AString, int& AIndex) const
{
    const QCollator& collator = Collator(FCaseSensitive);
    // Requires the lines to be in collator order; with lines "a" and "c", searching "b" stops at
    // index 1 and returns false.
    const auto it =
        std::lower_bound(FList.cbegin(), FList.cend(), AString, [&](const TItem& AItem, const QString& S) {
            return collator.compare(AItem.FString, S) < 0;
        });
    AIndex = int(it - FList.cbegin());
    return it != FList.cend() && collator.compare(it->FString, AString) == 0;
}

QString TStringList::Names(int AIndex) const
{
    const QString& s = (*this)[AIndex];
    // Uses the first separator: for "a=b=c" the name is "a".
    const qsizetype p = s.indexOf(FNameValueSeparator);
    return p < 0 ? QString() : s.left(p);
}

int TStringList::IndexOfName(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FList[i].FString;
        const qsizetype p = s.indexOf(FNameValueSeparator);
        // A line without a separator is skipped, but "=x" has the empty name and is found by
        // IndexOfName("").
        if (p >= 0 && IsSame(s.left(p), AName)) return i;
    }
    return -1;
}

QString TStringList::Values(const QString& AName) const
{
    const int i = IndexOfName(AName);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString& AName, const QString& AValue)
{
    int i = IndexOfName(AName);
    if (AValue.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    // A missing name appends an empty line first, then SetStrings gives it its text.
    if (i < 0) i = Add(QString());
    SetStrings(i, AName + FNameValueSeparator + AValue);
}

QString TStringList::ValueFromIndex(int AIndex) const
{
    // Only negative indexes give empty text; indexes at or beyond Count raise through operator[].
    if (AIndex < 0) return QString();
    const QString& s = (*this)[AIndex];
    const qsizetype p = s.indexOf(FNameValueSeparator);
    // Everything after the first separator: for "a=b=c" the value is "b=c".
    return p < 0 ? QString() : s.mid(p + 1);
}

void TStringList::SetValueFromIndex(int AIndex, const QString& AValue)
{
    if (AValue.isEmpty()) {
        // Delete raises for an index at or beyond Count.
        if (AIndex >= 0) Delete(AIndex);
        return;
    }
    if (AIndex < 0) AIndex = Add(QString());
    // A line without a separator has an empty name, so "abc" given the value "x" becomes "=x".
    SetStrings(AIndex, Names(AIndex) + FNameValueSeparator + AValue);
}

TStringList& TStringList::AddPair(const QString& AName, const QString& AValue)
{
    // On a sorted list Add places the pair at its sorted position.
    Add(AName + FNameValueSeparator + AValue);
    return *this;
}

QString TStringList::Text() const
{
    QString result;
    // The last line also gets FLineBreak, and an empty list gives an empty string; SetText reads
    // "a\r\nb\r\n" back as the lines "a" and "b".
    for (const TItem& item : FList) {
        result += item.FString;
        result += FLineBreak;
    }
    return result;
}

void TStringList::SetText(const QString& AText)
{
    Clear();
    const qsizetype n = AText.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = AText[i];
        // CR LF is consumed as one break, while LF CR counts as two; "a\n\nb" gives the lines "a",
        // "" and "b".
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            Add(AText.mid(start, i - start));
            ++i;
            if (c == QLatin1Char('\r') && i < n && AText[i] == QLatin1Char('\n')) ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last break becomes the final line; an empty text leaves the list empty.
    if (start < n) Add(AText.mid(start));
}

QString TStringList::ReplaceLineBreaks(const QString& AText, QChar AReplacement)
{
    // Text without any line break is returned unchanged.
    if (!AText.contains(QLatin1Char('\r')) && !AText.contains(QLatin1Char('\n'))) return AText;
    QString result;
    result.reserve(AText.size());
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result += AReplacement;
            // "a\r\nb" with '|' gives "a|b", whereas "a\n\rb" gives "a||b".
            if (c == QLatin1Char('\r') && i + 1 < n && AText[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString TStringList::DelimitedText() const
{
    return DelimitedTextWith(FDelimiter, FQuoteChar);
}

void TStringList::SetDelimitedText(const QString& AText)
{
    SetDelimitedTextWith(AText, FDelimiter, FQuoteChar);
}

QString TStringList::CommaText() const
{
    return DelimitedTextWith(QLatin1Char(','), QLatin1Char('"'));
}

void TStringList::SetCommaText(const QString& AText)
{
    SetDelimitedTextWith(AText, QLatin1Char(','), QLatin1Char('"'));
}

QString TStringList::DelimitedTextWith(QChar ADelimiter, QChar AQuote) const
{
    // Without this case the loop would write an empty string, which reads back as no lines at all.
    if (Count() == 1 && FList[0].FString.isEmpty()) return QString(2, AQuote);
    QString result;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FList[i].FString;
        // The loose reader ends a bare field at any blank or control character, the zero character
        // included, so each of them makes the field quoted; it also skips blanks between fields,
        // so with a blank delimiter an empty field is quoted too, or it would vanish.
        const bool quote = (s.isEmpty() && !FStrictDelimiter && IsBlank(ADelimiter)) ||
                           std::any_of(s.cbegin(), s.cend(), [&](QChar c) {
                               return c == AQuote || c == ADelimiter || (!FStrictDelimiter && IsBlank(c));
                           });
        // Empty lines elsewhere stay bare: the lines "a" and "" give "a,", and the reader turns
        // the final delimiter back into the empty line.
        if (i > 0) result += ADelimiter;
        result += quote ? QuotedString(s, AQuote) : s;
    }
    return result;
}

namespace {

// Reads AText as delimited text, handing each field to AField in order; false when a quoted field
// runs to the end of the text without its closing quote character.
template <typename TAddField>
bool ParseDelimited(const QString& AText, QChar ADelimiter, QChar AQuote, bool AStrict, TAddField AField)
{
    // Starts true, turns false when a quoted field opens and true again when it closes; an
    // unclosed field takes the rest of the text, so this ends false only in that case.
    bool closed = true;
    const qsizetype n = AText.size();
    qsizetype p = 0;
    // With a strict reader nothing is skipped, so blanks become part of the fields.
    const auto skipBlanks = [&] {
        if (!AStrict)
            while (p < n && IsBlank(AText[p]))
                ++p;
    };
    skipBlanks();
    while (p < n) {
        QString field;
        if (AText[p] == AQuote) {
            // A doubled quote character is one; the field ends at the next single one, or with
            // the text when there is none.
            ++p;
            closed = false;
            while (p < n) {
                if (AText[p] == AQuote) {
                    if (p + 1 < n && AText[p + 1] == AQuote) {
                        field += AQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    closed = true;
                    break;
                }
                // Delimiters, blanks and line breaks inside quotes are copied as they are.
                field += AText[p++];
            }
        } else {
            const qsizetype start = p;
            // In loose mode a blank ends the field, so "a b,c" gives three fields: "a", "b" and
            // "c".
            while (p < n && AText[p] != ADelimiter && (AStrict || !IsBlank(AText[p])))
                ++p;
            field = AText.mid(start, p - start);
        }
        AField(field);
        skipBlanks();
        // Any text after a closing quote that is not a delimiter is read as a new field, so
        // "\"a\"x,b" gives "a", "x" and "b".
        if (p < n && AText[p] == ADelimiter) {
            // The loop would end here without a field, so a final delimiter adds one: "a," gives
            // "a" and "". In loose mode "a, " gives only "a", because the blank follows the
            // delimiter.
            if (p + 1 == n) AField(QString());
            ++p;
            skipBlanks();
        }
    }
    return closed;
}

} // namespace

void TStringList::SetDelimitedTextWith(const QString& AText, QChar ADelimiter, QChar AQuote)
{
    Clear();
    // Add applies the sorted order and the Duplicates rule to each field; an unclosed quote has
    // already put the rest of the text into the last field.
    ParseDelimited(AText, ADelimiter, AQuote, FStrictDelimiter,
                   [this](const QString& AField) { Add(AField); });
}

bool TStringList::QuotesClosed(const QString& AText, QChar ADelimiter, QChar AQuote)
{
    // A text without the quote character cannot hold an open quoted field, so the parse is
    // skipped.
    return !AText.contains(AQuote) || ParseDelimited(AText, ADelimiter, AQuote, true, [](const QString&) {});
}

void TStringList::SetSorted(bool AValue)
{
    if (FSorted == AValue) return;
    // Sort runs before the flag is set because CustomSort does nothing on a sorted list; switching
    // the flag off keeps the current order.
    if (AValue) Sort();
    FSorted = AValue;
}

void TStringList::SetCaseSensitive(bool AValue)
{
    if (FCaseSensitive == AValue) return;
    FCaseSensitive = AValue;
    if (FSorted) {
        // The flag is cleared around Sort for the same reason, since CustomSort returns early on a
        // sorted list.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

int TStringList::CompareStrings(const QString& AString1, const QString& AString2) const
{
    return Collator(FCaseSensitive).compare(AString1, AString2);
}

void TStringList::Sort()
{
    const QCollator& collator = Collator(FCaseSensitive);
    // The collator is fetched once and reused for every comparison.
    CustomSort([&collator](const TStringList& AList, int AIndex1, int AIndex2) {
        return collator.compare(AList.FList[AIndex1].FString, AList.FList[AIndex2].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& ACompare)
{
    // A sorted list is in order already.
    if (FSorted || Count() < 2) return;
    // The sort works on a permutation of indexes, so the comparison always sees the list
    // unchanged; the lines are rebuilt in the new order afterwards.
    QVector<int> order(Count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ACompare(*this, a, b) < 0; });
    QVector<TItem> sorted;
    sorted.reserve(Count());
    for (int i : order)
        sorted.append(FList[i]);
    FList.swap(sorted);
}

QByteArray TStringList::EncodedText(TTextEncoding AEncoding) const
{
    const QString text = Text();
    // Ansi goes through EncodeAnsiOrUtf8Bom, and every other encoding through EncodeText.
    return AEncoding == TTextEncoding::Ansi ? EncodeAnsiOrUtf8Bom(text) : EncodeText(text, AEncoding, true);
}

void TStringList::LoadFromFile(const QString& AFileName, TTextEncoding AEncoding)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll cannot report an error by itself, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(AFileName, file.errorString()));
    SetText(DecodeText(bytes, nullptr, AEncoding));
}

void TStringList::LoadFromStream(QIODevice& AStream, TTextEncoding AEncoding)
{
    // Only readability is checked before the stream is read through to its end.
    if (!AStream.isReadable())
        throw EReadError(QStringLiteral("Stream read error: %1").arg(AStream.errorString()));
    SetText(DecodeText(AStream.readAll(), nullptr, AEncoding));
}

void TStringList::SaveToFile(const QString& AFileName, TTextEncoding AEncoding) const
{
    // The whole text is encoded before WriteFileAtomic touches the file.
    const QByteArray bytes = EncodedText(AEncoding);
    QString error;
    if (!WriteFileAtomic(AFileName, bytes, &error)) throw EFileError(WriteFailedText(AFileName, error));
}

void TStringList::SaveToStream(QIODevice& AStream, TTextEncoding AEncoding) const
{
    const QByteArray bytes = EncodedText(AEncoding);
    QString reason;
    if (!WriteAllBytes(AStream, bytes, &reason)) throw EWriteError(WriteFailedText(AStream, reason));
}
