#pragma once
// Colour text of the layout files' fill and stroke colours: the name of one of the 147 extended
// colour keywords (CSS/SVG) for an opaque keyword colour, "Null" for 0, otherwise "#AARRGGBB".

#include <QString>

// Where several keywords share a value, the first in alphabetical order is written ("Aqua",
// "Gray"); the name has only its first letter upper-case ("Lightgoldenrodyellow").
QString AlphaColorToString(quint32 AColor);
// A keyword or "Null" in any letter case, "#" or "x" followed by hexadecimal digits, or a number
// in the integer syntax of stored integers; the empty text is 0. Raises EConvertError otherwise.
quint32 StringToAlphaColor(const QString& AText);
