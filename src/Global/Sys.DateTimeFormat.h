#pragma once
// Date-time patterns in the stored pattern language of file names and settings:
//   yy yyyy  m mm mmm mmmm  d dd ddd dddd  h hh  n nn  s ss  z zzz  am/pm a/p ampm
//   "/" date separator, ":" time separator, '...' and "..." literal text; "m"/"mm" right after
//   an hour field mean minutes; every other character stands for itself ("@" in
//   "yyyymmdd@hhnnss" is a literal). Hours are 0-23 unless an am/pm field is present.

#include "Sys.FormatSettings.h"

#include <QDateTime>
#include <QString>

// The equivalent Qt pattern (for QDateTime::toString / QLocale). Separators and literal text
// come out quoted, so the result never depends on Qt's interpretation of letters.
QString StoredToQtDateTimePattern(const QString& APattern,
                                  const TFormatSettings& ASettings = GlobalFormatSettings());

// The reverse, for the patterns that QLocale reports (used to fill TFormatSettings).
QString QtToStoredDateTimePattern(const QString& AQtPattern);

// ADateTime formatted with APattern under ASettings (names, separators, am/pm texts).
QString FormatDateTime(const QString& APattern, const QDateTime& ADateTime,
                       const TFormatSettings& ASettings = GlobalFormatSettings());
