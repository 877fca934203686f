/*
 * Builds number and date settings from a QLocale: separators, date and time patterns converted to
 * the stored pattern language, AM/PM texts, and month and day names. MakeProgramFormatSettings
 * then forces "." and "," as number separators, and GlobalFormatSettings keeps one such record for
 * the whole process.
 */
#include "Sys.FormatSettings.h"

#include "Sys.DateTimeFormat.h"

namespace {
// Gives twelve month names, January first, or seven day names; Qt numbers Monday 1 to Sunday 7, so
// day 7 is taken first.
QStringList names(const QLocale& ALocale, bool AMonths, QLocale::FormatType AType)
{
    QStringList list;
    if (AMonths) {
        for (int m = 1; m <= 12; ++m)
            list << ALocale.monthName(m, AType);
    } else {
        // Sunday first, as the stored pattern language counts.
        list << ALocale.dayName(7, AType);
        for (int d = 1; d <= 6; ++d)
            list << ALocale.dayName(d, AType);
    }
    return list;
}
} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& ALocale)
{
    TFormatSettings s;
    // Only the first character of a multi-character separator is kept; an empty one falls back to
    // the default.
    s.DecimalSeparator = ALocale.decimalPoint().isEmpty() ? QLatin1Char('.') : ALocale.decimalPoint().at(0);
    s.ThousandSeparator =
        ALocale.groupSeparator().isEmpty() ? QLatin1Char(',') : ALocale.groupSeparator().at(0);
    s.ShortDateFormat = QtToStoredDateTimePattern(ALocale.dateFormat(QLocale::ShortFormat));
    s.LongDateFormat = QtToStoredDateTimePattern(ALocale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = QtToStoredDateTimePattern(ALocale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = QtToStoredDateTimePattern(ALocale.timeFormat(QLocale::LongFormat));
    // The separators are the first non-letter, non-digit characters of the short patterns.
    const auto firstSeparator = [](const QString& APattern, QChar ADefault) {
        // Quote characters are skipped because Qt patterns quote literal text; "dd.MM.yy" yields
        // '.', and a pattern of letters, digits and spaces only yields ADefault.
        for (QChar c : APattern)
            if (!c.isLetterOrNumber() && c != QLatin1Char('\'') && c != QLatin1Char('"') && !c.isSpace())
                return c;
        return ADefault;
    };
    s.DateSeparator = firstSeparator(ALocale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    s.TimeSeparator = firstSeparator(ALocale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    s.TimeAMString = ALocale.amText();
    s.TimePMString = ALocale.pmText();
    s.ShortMonthNames = names(ALocale, true, QLocale::ShortFormat);
    s.LongMonthNames = names(ALocale, true, QLocale::LongFormat);
    s.ShortDayNames = names(ALocale, false, QLocale::ShortFormat);
    s.LongDayNames = names(ALocale, false, QLocale::LongFormat);
    return s;
}

TFormatSettings TFormatSettings::English()
{
    // Goes through MakeProgramFormatSettings, so the number separators are set explicitly rather
    // than taken from the locale.
    return MakeProgramFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
}

TFormatSettings MakeProgramFormatSettings(const QLocale& ALocale)
{
    TFormatSettings s = TFormatSettings::FromLocale(ALocale);
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    return s;
}

TFormatSettings& GlobalFormatSettings()
{
    // Built once, on the first call, from the system locale; the returned reference lets start-up
    // assign its own record over it.
    static TFormatSettings settings = MakeProgramFormatSettings();
    return settings;
}
