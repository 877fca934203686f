/*
 * Converts set values held as bit masks to and from comma-separated lists of names. Names are
 * matched without regard to ASCII letter case. Bit i stands for ANames[i].
 */
#include "ToolClass.nRttiTools.h"

#include "Sys.Errors.h"

#include <QList>

namespace {

// Identifiers are ASCII, and so is their case rule: no Unicode folding lets another text match.
bool SameIdentifier(QStringView AText, const char* AIdentifier)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    qsizetype i = 0;
    for (; AIdentifier[i] != '\0'; ++i) {
        if (i >= AText.size() || lower(AText[i].unicode()) != lower(char16_t(AIdentifier[i]))) return false;
    }
    // The lengths must be equal, so "Bol" does not match "Bold".
    return i == AText.size();
}

} // namespace

int TnRttiTools::IndexOfName(QStringView AName, const char* const* ANames, int ACount)
{
    // With duplicate names, the first index wins.
    if (AName.isEmpty()) return -1;
    for (int i = 0; i < ACount; ++i) {
        if (SameIdentifier(AName, ANames[i])) return i;
    }
    return -1;
}

QString TnRttiTools::JoinNames(std::uint32_t ABits, const char* const* ANames, int ACount, bool ABrackets)
{
    QString text;
    for (int i = 0; i < ACount; ++i) {
        // Bits 5 with names A, B, C give "A,C", or "[A,C]" with brackets.
        if ((ABits & (std::uint32_t(1) << i)) == 0) continue;
        if (!text.isEmpty()) text += QLatin1Char(',');
        text += QLatin1String(ANames[i]);
    }
    if (ABrackets) return QLatin1Char('[') + text + QLatin1Char(']');
    return text;
}

std::uint32_t TnRttiTools::ParseNames(QStringView AText, const char* const* ANames, int ACount)
{
    QStringView text = AText.trimmed();
    // One bracket is stripped at each end, so "[A, C]" and "A,C" both give 5. Empty text gives 0.
    if (text.startsWith(QLatin1Char('['))) text = text.mid(1);
    if (text.endsWith(QLatin1Char(']'))) text.chop(1);
    std::uint32_t bits = 0;
    for (QStringView name : text.split(QLatin1Char(','))) {
        name = name.trimmed();
        if (name.isEmpty()) continue;
        const int index = IndexOfName(name, ANames, ACount);
        // An unknown name rejects the whole text rather than being skipped.
        if (index < 0) throw EPropertyConvertError(QStringLiteral("Invalid property element: %1").arg(name));
        bits |= std::uint32_t(1) << index;
    }
    return bits;
}
