/*
 * Translates and applies the stored date-time pattern language. tokenize turns a pattern into a
 * list of typed fields, literals and separators. StoredToQtDateTimePattern and FormatDateTime both
 * walk that list: the first emits a Qt pattern and the second the formatted text, and both switch
 * hours to 12-hour form when the list holds an am/pm token. QtToStoredDateTimePattern goes the
 * other way, working directly on the characters of a Qt pattern without tokens.
 */
#include "Sys.DateTimeFormat.h"

#include <vector>

namespace {
enum class TokKind {
    Literal,
    Year,
    Month,
    MonthName,
    Day,
    DayName,
    Hour,
    Minute,
    Second,
    Msec,
    AmPm,
    DateSep,
    TimeSep
};

struct Token
{
    TokKind Kind;
    int Count = 0; // digits (1/2/4), or 3/4 for short/long names
    QString Text;  // literal text, or the am/pm form as written
};

// Counts the characters from index i that match c when lowered, so "YYyy" is one run of four; c
// must be lower case.
int runLength(const QString& s, int i, QChar c)
{
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == c)
        ++n;
    return n;
}

// Length of the am/pm field ("am/pm", "ampm" or "a/p" in any case) at AIndex; 0 when none.
int ampmLength(const QString& APattern, int AIndex)
{
    // At most five characters, the length of the longest form, are compared without regard to
    // case, so "AM/PM" and "Am/pm" both give 5.
    const QString rest = APattern.mid(AIndex, 5).toLower();
    for (const QLatin1String form : {QLatin1String("am/pm"), QLatin1String("ampm"), QLatin1String("a/p")})
        if (rest.startsWith(form)) return int(form.size());
    return 0;
}

std::vector<Token> tokenize(const QString& APattern)
{
    std::vector<Token> out;
    // True only while the last field token was an hour. Literals, separators and am/pm tokens
    // leave it alone, so in "hh:mm" the ':' sits between them and "mm" still means minutes, while
    // in "hh dd mm" the "mm" is a month.
    bool afterHour = false;
    // Adjacent literal characters merge into one token, so StoredToQtDateTimePattern quotes them
    // as one run.
    auto literal = [&](const QString& t) {
        if (!out.empty() && out.back().Kind == TokKind::Literal)
            out.back().Text += t;
        else
            out.push_back({TokKind::Literal, 0, t});
    };
    int i = 0;
    while (i < APattern.size()) {
        const QChar c = APattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote with no closing partner takes the rest of the pattern as literal text; the
            // quote characters themselves never reach the output.
            const int close = APattern.indexOf(c, i + 1);
            const int end = close < 0 ? APattern.size() : close;
            literal(APattern.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            const int n = ampmLength(APattern, i);
            if (n > 0)
                out.push_back({TokKind::AmPm, 0, APattern.mid(i, n)});
            else
                literal(QString(c));
            // A lone 'a' that starts no am/pm form becomes literal text, and the scan moves on by
            // one character.
            i += qMax(n, 1);
            continue;
        }
        if (lc == QLatin1Char('y') || lc == QLatin1Char('m') || lc == QLatin1Char('d') ||
            lc == QLatin1Char('h') || lc == QLatin1Char('n') || lc == QLatin1Char('s') ||
            lc == QLatin1Char('z')) {
            const int n = runLength(APattern, i, lc);
            Token t{TokKind::Literal, n, {}};
            switch (lc.unicode()) {
            case 'y':
                t.Kind = TokKind::Year;
                // One or two y's give a two-digit year and any longer run gives four digits, so
                // "yyy" prints like "yyyy".
                t.Count = n <= 2 ? 2 : 4;
                break;
            case 'm':
                // Only runs of one or two m's can be minutes; "mmm" right after an hour is still a
                // month name.
                if (afterHour && n <= 2)
                    t.Kind = TokKind::Minute;
                else if (n >= 3)
                    t = {TokKind::MonthName, n == 3 ? 3 : 4, {}};
                else
                    t.Kind = TokKind::Month;
                break;
            case 'd':
                if (n >= 3)
                    t = {TokKind::DayName, n == 3 ? 3 : 4, {}};
                else
                    t.Kind = TokKind::Day;
                break;
            case 'h':
                t.Kind = TokKind::Hour;
                t.Count = qMin(n, 2);
                break;
            case 'n':
                t.Kind = TokKind::Minute;
                t.Count = qMin(n, 2);
                break;
            case 's':
                t.Kind = TokKind::Second;
                t.Count = qMin(n, 2);
                break;
            default:
                t.Kind = TokKind::Msec;
                // Runs of one or two z's print milliseconds unpadded (Count 1); three or more pad
                // them to three digits.
                t.Count = n >= 3 ? 3 : 1;
                break;
            }
            if (t.Kind == TokKind::Month || t.Kind == TokKind::Minute || t.Kind == TokKind::Day)
                t.Count = qMin(n, 2);
            // Any field other than an hour clears the flag, so m is read as minutes only directly
            // after the hour field.
            afterHour = t.Kind == TokKind::Hour;
            out.push_back(t);
            i += n;
            continue;
        }
        if (c == QLatin1Char('/'))
            out.push_back({TokKind::DateSep, 0, {}});
        else if (c == QLatin1Char(':'))
            out.push_back({TokKind::TimeSep, 0, {}});
        else
            literal(QString(c));
        ++i;
    }
    return out;
}

bool hasAmPm(const std::vector<Token>& ATokens)
{
    for (const auto& t : ATokens)
        if (t.Kind == TokKind::AmPm) return true;
    return false;
}

QString quoted(const QString& AText)
{
    // An empty literal gives nothing, because Qt reads '' as one apostrophe.
    if (AText.isEmpty()) return {};
    QString s = AText;
    // Apostrophes inside are doubled, Qt's escape inside a quoted run: O'Neil becomes 'O''Neil'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString number(int AValue, int ADigits)
{
    return QString::number(AValue).rightJustified(ADigits, QLatin1Char('0'));
}
} // namespace

QString StoredToQtDateTimePattern(const QString& APattern, const TFormatSettings& ASettings)
{
    const auto tokens = tokenize(APattern);
    // Decided once for the whole pattern, so an am/pm field anywhere turns every hour into Qt's
    // 12-hour h.
    const bool twelve = hasAmPm(tokens);
    QString out;
    for (const auto& t : tokens) {
        switch (t.Kind) {
        case TokKind::Literal:
            out += quoted(t.Text);
            break;
        case TokKind::Year:
            out += QString(t.Count, QLatin1Char('y'));
            break;
        case TokKind::Month:
            out += QString(t.Count, QLatin1Char('M'));
            break;
        case TokKind::MonthName:
            // The count carries over: 3 gives Qt's short month name MMM and 4 the long MMMM;
            // DayName works the same way with ddd and dddd.
            out += QString(t.Count, QLatin1Char('M'));
            break;
        case TokKind::Day:
            out += QString(t.Count, QLatin1Char('d'));
            break;
        case TokKind::DayName:
            out += QString(t.Count, QLatin1Char('d'));
            break;
        case TokKind::Hour:
            out += QString(t.Count, twelve ? QLatin1Char('h') : QLatin1Char('H'));
            break;
        case TokKind::Minute:
            out += QString(t.Count, QLatin1Char('m'));
            break;
        case TokKind::Second:
            out += QString(t.Count, QLatin1Char('s'));
            break;
        case TokKind::Msec:
            out += QString(t.Count, QLatin1Char('z'));
            break;
        case TokKind::AmPm:
            // Only the case of the first letter decides: "AM/PM" and "Ampm" give "AP", while
            // "am/pm" gives "ap". The am/pm texts in ASettings are not used here.
            out += t.Text.at(0).isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            break;
        case TokKind::DateSep:
            // Separators come from ASettings and are quoted, so Qt prints them as they are instead
            // of its own locale separators.
            out += quoted(ASettings.DateSeparator);
            break;
        case TokKind::TimeSep:
            out += quoted(ASettings.TimeSeparator);
            break;
        }
    }
    return out;
}

QString QtToStoredDateTimePattern(const QString& AQtPattern)
{
    QString out;
    int i = 0;
    while (i < AQtPattern.size()) {
        const QChar c = AQtPattern[i];
        if (c == QLatin1Char('\'')) {
            // Quoted Qt literal ('' is one apostrophe) becomes a double-quoted stored literal.
            QString lit;
            ++i;
            while (i < AQtPattern.size()) {
                if (AQtPattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < AQtPattern.size() && AQtPattern[i + 1] == QLatin1Char('\'')) {
                        lit += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += AQtPattern[i++];
            }
            out += QLatin1Char('"') + lit + QLatin1Char('"');
            continue;
        }
        // Qt fields are runs of one repeated character, counted case-sensitively because 'M' and
        // 'm' differ in Qt.
        int n = 0;
        while (i + n < AQtPattern.size() && AQtPattern[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case 'M':
            // Qt's M (month) becomes stored m, and Qt's m (minute) becomes stored n, which is
            // never read as a month.
            out += QString(n, QLatin1Char('m'));
            break;
        case 'm':
            out += QString(n, QLatin1Char('n'));
            break;
        case 'H':
        case 'h':
            // Both 12- and 24-hour Qt hours become stored h; the AMPM written for Qt's AP decides
            // whether they show in 12-hour form.
            out += QString(qMin(n, 2), QLatin1Char('h'));
            break;
        case 'A':
        case 'a':
            out += QStringLiteral("AMPM");
            // Qt writes "AP" or "ap", so a following p is consumed as part of the same field. For
            // example "h:mm AP" becomes "h:nn AMPM", which tokenize reads as the ampm form that
            // uses the texts from the settings.
            if (i + n < AQtPattern.size() && AQtPattern[i + n].toLower() == QLatin1Char('p')) ++n;
            break;
        case 'y':
        case 'd':
        case 's':
        case 'z':
            out += QString(n, c);
            break;
        case 't':
            break; // time zone: not part of the stored language
        default:
            if (c.isLetter())
                out += QLatin1Char('"') + QString(n, c) + QLatin1Char('"');
            else
                out += QString(n, c);
            break;
        }
        i += n;
    }
    // Trimmed because dropping a trailing time zone, as in "HH:mm:ss t", leaves a space at the
    // end.
    return out.trimmed();
}

QString FormatDateTime(const QString& APattern, const QDateTime& ADateTime, const TFormatSettings& ASettings)
{
    const auto tokens = tokenize(APattern);
    const bool twelve = hasAmPm(tokens);
    const QDate d = ADateTime.date();
    const QTime t = ADateTime.time();
    const auto name = [](const QStringList& AList, int AIndex) {
        return AIndex >= 0 && AIndex < AList.size() ? AList[AIndex] : QString();
    };
    QString out;
    for (const auto& tok : tokens) {
        switch (tok.Kind) {
        case TokKind::Literal:
            out += tok.Text;
            break;
        case TokKind::Year:
            // A two-digit year is the year modulo 100, padded, so 2005 prints "05".
            out += tok.Count == 2 ? number(d.year() % 100, 2) : number(d.year(), 4);
            break;
        case TokKind::Month:
            out += number(d.month(), tok.Count);
            break;
        case TokKind::MonthName:
            out += name(tok.Count == 3 ? ASettings.ShortMonthNames : ASettings.LongMonthNames, d.month() - 1);
            break;
        case TokKind::Day:
            out += number(d.day(), tok.Count);
            break;
        case TokKind::DayName:
            // Qt numbers days from Monday 1 to Sunday 7, so the modulo puts Sunday at index 0 of
            // the name lists; an index outside a list gives an empty name.
            out += name(tok.Count == 3 ? ASettings.ShortDayNames : ASettings.LongDayNames, d.dayOfWeek() % 7);
            break;
        case TokKind::Hour: {
            int h = t.hour();
            // In 12-hour form hour 0 prints 12 and hour 13 prints 1.
            if (twelve) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += number(h, tok.Count);
            break;
        }
        case TokKind::Minute:
            out += number(t.minute(), tok.Count);
            break;
        case TokKind::Second:
            out += number(t.second(), tok.Count);
            break;
        case TokKind::Msec:
            out += number(t.msec(), tok.Count);
            break;
        case TokKind::AmPm: {
            const bool pm = t.hour() >= 12;
            const QString form = tok.Text.toLower();
            if (form == QLatin1String("ampm")) {
                out += pm ? ASettings.TimePMString : ASettings.TimeAMString;
            } else {
                // "am/pm" and "a/p" keep the case in which they were written.
                const int slash = tok.Text.indexOf(QLatin1Char('/'));
                // Split at the slash: with "AM/PM" 15:00 gives "PM" and 09:00 gives "AM"; with
                // "a/p" they give "p" and "a".
                out += pm ? tok.Text.mid(slash + 1) : tok.Text.left(slash);
            }
            break;
        }
        case TokKind::DateSep:
            out += ASettings.DateSeparator;
            break;
        case TokKind::TimeSep:
            out += ASettings.TimeSeparator;
            break;
        }
    }
    return out;
}
