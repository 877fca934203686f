/*
 * Turns the status-text mark-up into Qt rich text in one left-to-right pass. ToRichText cuts the
 * text at each "<...>" pair, writes the text before it through WriteRun, and lets ApplyTag change
 * a single TRunStyle. Each run is written as its own span carrying the whole current style, so no
 * element is left open across tags and the order of closers does not matter. RunText escapes a
 * run's characters but keeps well-formed character references.
 */
#include "ToolClass.nHtmlMarkup.h"

#include <QStringList>

namespace {

// The style that the next text run is written with.
struct TRunStyle
{
    bool Bold = false;
    bool Underline = false;
    bool Sub = false;
    int Points = 0; // 0: the label's own size
    QString Color;  // empty: the label's own colour
    // The colour in force before the most recent COLOR change. /FONT restores it, so only one
    // level of colour is remembered.
    QString SavedColor;
};

struct TAttribute
{
    QString Name; // upper case
    QString Value;
    // True only when the value was in double quotes and its closing quote was found; ApplyFont
    // reads SIZE only then.
    bool Quoted = false;
};

bool IsAsciiLetter(QChar AChar)
{
    return (AChar >= QLatin1Char('a') && AChar <= QLatin1Char('z')) ||
           (AChar >= QLatin1Char('A') && AChar <= QLatin1Char('Z'));
}

bool IsHexDigit(QChar AChar)
{
    // Letters are compared after upper-casing, so "a" to "f" pass as well as "A" to "F".
    return AChar.isDigit() || (AChar.toUpper() >= QLatin1Char('A') && AChar.toUpper() <= QLatin1Char('F'));
}

// The tag's name (upper case, with a leading "/" for closers) and its attributes.
QString ParseTag(const QString& ATag, QList<TAttribute>& AAttributes)
{
    int i = 0;
    const int n = ATag.size();
    // The name runs up to the first white space, so "font size=3" gives "FONT" and "/b" gives
    // "/B".
    while (i < n && !ATag[i].isSpace())
        ++i;
    const QString name = ATag.left(i).toUpper();
    while (i < n) {
        while (i < n && ATag[i].isSpace())
            ++i;
        const int start = i;
        // An attribute name ends at white space or "=", so "size=3" and "size = 3" both split into
        // SIZE and 3.
        while (i < n && !ATag[i].isSpace() && ATag[i] != QLatin1Char('='))
            ++i;
        TAttribute attribute;
        attribute.Name = ATag.mid(start, i - start).toUpper();
        while (i < n && ATag[i].isSpace())
            ++i;
        if (i < n && ATag[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && ATag[i].isSpace())
                ++i;
            if (i < n && ATag[i] == QLatin1Char('"')) {
                // With no closing quote, the rest of the tag becomes the value and Quoted stays
                // false.
                const int close = ATag.indexOf(QLatin1Char('"'), i + 1);
                const int end = close < 0 ? n : close;
                attribute.Value = ATag.mid(i + 1, end - i - 1);
                attribute.Quoted = close >= 0;
                i = close < 0 ? n : close + 1;
            } else {
                const int valueStart = i;
                while (i < n && !ATag[i].isSpace())
                    ++i;
                attribute.Value = ATag.mid(valueStart, i - valueStart);
            }
        }
        // A stray "=" with no name before it yields an empty name, and that entry is dropped.
        if (!attribute.Name.isEmpty()) AAttributes << attribute;
    }
    return name;
}

bool IsColor(const QString& AValue)
{
    // Only "#" followed by six hex digits counts, so "#FFF" or "red" leave the colour unchanged.
    if (AValue.size() != 7 || AValue[0] != QLatin1Char('#')) return false;
    for (int i = 1; i < 7; ++i)
        if (!IsHexDigit(AValue[i])) return false;
    return true;
}

void ApplyFont(TRunStyle& AStyle, const QList<TAttribute>& AAttributes)
{
    for (const TAttribute& attribute : AAttributes) {
        if (attribute.Name == QLatin1String("SIZE") && attribute.Quoted) {
            bool ok = false;
            const int size = attribute.Value.trimmed().toInt(&ok);
            // A quoted size of 3 gives 12 points; zero, negative or non-numeric sizes are ignored.
            if (ok && size > 0) AStyle.Points = TnHtmlMarkup::FontPointSize(size);
        } else if (attribute.Name == QLatin1String("COLOR") && IsColor(attribute.Value)) {
            AStyle.SavedColor = AStyle.Color;
            AStyle.Color = attribute.Value.toUpper();
        }
    }
}

// The length of the character reference at AAt ("&name;", "&#123;", "&#x1F;"), 0 when there is none.
int ReferenceLength(const QString& AText, int AAt)
{
    // At "&#x1F;" the hex branch reads two digits and stops at ";", giving 6; "&#;" and "& b" give
    // 0.
    int i = AAt + 1;
    const int n = AText.size();
    if (i < n && AText[i] == QLatin1Char('#')) {
        ++i;
        const bool hex = i < n && (AText[i] == QLatin1Char('x') || AText[i] == QLatin1Char('X'));
        if (hex) ++i;
        const int digits = i;
        while (i < n && (hex ? IsHexDigit(AText[i]) : AText[i].isDigit()))
            ++i;
        if (i == digits) return 0;
    } else {
        const int letters = i;
        while (i < n && (IsAsciiLetter(AText[i]) || AText[i].isDigit()))
            ++i;
        // A named reference must start with an ASCII letter, so "&1a;" is not one. AText[letters]
        // is read only when at least one character was consumed.
        if (i == letters || !IsAsciiLetter(AText[letters])) return 0;
    }
    // Without the closing ";" there is no reference, and RunText writes the "&" as "&amp;".
    return (i < n && AText[i] == QLatin1Char(';')) ? i + 1 - AAt : 0;
}

// Text of the mark-up as rich text: references stay, everything else shows as it is.
QString RunText(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c == QLatin1Char('&')) {
            const int length = ReferenceLength(AText, i);
            if (length > 0) {
                result += AText.mid(i, length);
                // Skips the rest of the reference, which was copied as it stands.
                i += length - 1;
            } else {
                result += QLatin1String("&amp;");
            }
        } else if (c == QLatin1Char('<')) {
            result += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            result += QLatin1String("&gt;");
        } else {
            result += c;
        }
    }
    return result;
}

void WriteRun(QString& AResult, const QString& AText, const TRunStyle& AStyle)
{
    // Empty runs, such as the text between two adjacent tags, produce no span.
    if (AText.isEmpty()) return;
    QStringList css;
    if (AStyle.Points > 0) css << QStringLiteral("font-size:%1pt").arg(AStyle.Points);
    if (!AStyle.Color.isEmpty()) css << QStringLiteral("color:") + AStyle.Color;
    if (AStyle.Bold) css << QStringLiteral("font-weight:bold");
    if (AStyle.Underline) css << QStringLiteral("text-decoration:underline");
    if (AStyle.Sub) css << QStringLiteral("vertical-align:sub");
    // With the default style the text is written bare, so mark-up without tags gives only escaped
    // text.
    if (css.isEmpty()) {
        AResult += RunText(AText);
        return;
    }
    AResult += QStringLiteral("<span style=\"") + css.join(QLatin1Char(';')) + QStringLiteral("\">") +
               RunText(AText) + QStringLiteral("</span>");
}

void ApplyTag(QString& AResult, TRunStyle& AStyle, const QString& ATag)
{
    QList<TAttribute> attributes;
    const QString name = ParseTag(ATag, attributes);
    // Unknown names fall through every branch and change nothing, so the tag is dropped while its
    // text stays. "<BR />" parses as BR with an ignored "/" attribute and still breaks the line.
    if (name == QLatin1String("B"))
        AStyle.Bold = true;
    else if (name == QLatin1String("/B"))
        AStyle.Bold = false;
    else if (name == QLatin1String("U"))
        AStyle.Underline = true;
    else if (name == QLatin1String("/U"))
        AStyle.Underline = false;
    else if (name == QLatin1String("SUB"))
        AStyle.Sub = true;
    else if (name == QLatin1String("/SUB"))
        AStyle.Sub = false;
    else if (name == QLatin1String("BR") || name == QLatin1String("BR/"))
        AResult += QStringLiteral("<br />");
    else if (name == QLatin1String("FONT"))
        ApplyFont(AStyle, attributes);
    else if (name == QLatin1String("/FONT")) {
        // Closing a FONT always returns to the label's own size, even after nested FONT sizes.
        AStyle.Points = 0;
        AStyle.Color = AStyle.SavedColor;
    }
}

} // namespace

QString TnHtmlMarkup::ToRichText(const QString& AText)
{
    QString result;
    TRunStyle style;
    int at = 0;
    // "x<B>y</B>" writes "x", sets Bold, writes "y" inside a bold span, then clears Bold.
    while (at < AText.size()) {
        const int open = AText.indexOf(QLatin1Char('<'), at);
        const int close = open < 0 ? -1 : AText.indexOf(QLatin1Char('>'), open + 1);
        if (open < 0 || close < 0) {
            // No tag follows: a lone "<" is text like the rest.
            WriteRun(result, AText.mid(at), style);
            break;
        }
        WriteRun(result, AText.mid(at, open - at), style);
        // The text between the brackets is trimmed before parsing, so "< b >" acts as "<B>".
        ApplyTag(result, style, AText.mid(open + 1, close - open - 1).trimmed());
        at = close + 1;
    }
    return result;
}

QString TnHtmlMarkup::Escape(const QString& AText)
{
    // Qt escapes &, <, > and the double quote, so the result never parses as a tag or a reference.
    return AText.toHtmlEscaped();
}

int TnHtmlMarkup::FontPointSize(int ASize)
{
    // Sizes 1 to 5 map to 6 + 2*N points, so 3 gives 12; any other value is taken as points
    // itself.
    return (ASize >= 1 && ASize <= 5) ? 6 + 2 * ASize : ASize;
}
