#pragma once
// Readable failure messages for texts in the layout tests.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}
