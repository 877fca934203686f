#pragma once
// Number and date settings of the conversions that name no format of their own. QLocale cannot
// override its separators, so the program keeps its own record: the user's locale with the
// decimal separator "." and the thousands separator "," (start-up installs it).

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    // Date and time patterns in the stored pattern language ("yyyy/mm/dd", "hh:nn:ss").
    QString ShortDateFormat = QStringLiteral("m/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn AMPM");
    QString LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // January first; Sunday first.
    QStringList ShortMonthNames, LongMonthNames, ShortDayNames, LongDayNames;

    // The settings of ALocale as they are, separators included.
    static TFormatSettings FromLocale(const QLocale& ALocale);
    // The program's format under the English (United States) locale: English names and patterns.
    static TFormatSettings English();
};

// The process-wide settings. Until start-up installs its own, they are the system locale's with
// "." and "," as decimal and thousands separators.
TFormatSettings& GlobalFormatSettings();

// The start-up rule: the user's locale with "." as decimal and "," as thousands separator.
TFormatSettings MakeProgramFormatSettings(const QLocale& ALocale = QLocale::system());
