#pragma once
// Locale-independent number text. Qt and the C library follow the process locale (a German
// desktop writes "0,5"), so stored numbers go through these functions only.

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>

// "Round" of the stored formats: to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double AValue);
qint64 RoundToInt64(double AValue);
// The same as an int, clamped to the int range (NaN gives 0): casting a double outside the range
// would be undefined.
int RoundToInt(double AValue);

// Fixed notation with exactly ADecimals digits after the separator, correctly rounded from the
// exact binary value (as C's "%.*f"); no grouping, no exponent. NaN and infinities give
// "NAN", "INF" and "-INF".
QString FormatFixed(double AValue, int ADecimals, QChar ADecimalSeparator = QLatin1Char('.'));

// The general form: at most APrecision significant digits, trailing zeros and a trailing
// separator removed; fixed notation when the magnitude is at least 0.00001 and the integer part
// has at most APrecision digits, else scientific ("1E-6", "1.5E20").
QString FormatGeneral(double AValue, int APrecision = 15, QChar ADecimalSeparator = QLatin1Char('.'));

// Reads a decimal number: optional blanks, optional sign, digits with an optional fraction
// after ADecimalSeparator (at least one digit in all), optional exponent "E"/"e" with sign,
// optional trailing blanks. Nothing else is accepted (no grouping, no "inf"/"nan").
bool TryParseFloat(QStringView AText, double& AValue, QChar ADecimalSeparator = QLatin1Char('.'));

// The integer syntax of stored integers: leading blanks, an optional sign, then hexadecimal
// digits introduced by "$", "x", "X", "0x" or "0X", or decimal digits; nothing may follow.
// Decimal values must fit the signed target; hexadecimal ones may use the whole unsigned range
// of the target's width and are reinterpreted ("$FFFFFFFF" as an Integer is -1).
bool TryParseInt32(QStringView AText, qint32& AValue);
bool TryParseInt64(QStringView AText, qint64& AValue);
// The same syntax read as an unsigned 32-bit value (0..4294967295, no negative values).
bool TryParseUInt32(QStringView AText, quint32& AValue);
