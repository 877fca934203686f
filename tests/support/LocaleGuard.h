#pragma once
// Switches the C and C++ locales (and QLocale's default) for the lifetime of the guard, so that
// tests can show that stored number forms do not follow the user's regional settings.

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

class LocaleGuard
{
public:
    explicit LocaleGuard(const char* AName) : FOldC(std::setlocale(LC_ALL, nullptr)), FOldQt(QLocale())
    {
        FOk = std::setlocale(LC_ALL, AName) != nullptr;
        if (FOk) {
            try {
                FOldCpp = std::locale::global(std::locale(AName));
            } catch (const std::runtime_error&) {
                FOk = false;
            }
        }
        QLocale::setDefault(QLocale(QString::fromLatin1(AName).section(QLatin1Char('.'), 0, 0)));
    }
    ~LocaleGuard()
    {
        std::setlocale(LC_ALL, FOldC.c_str());
        std::locale::global(FOldCpp);
        QLocale::setDefault(FOldQt);
    }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

    // Whether the operating system accepted the locale.
    bool Ok() const { return FOk; }
    // Whether C's own number formatting now writes a decimal comma: the German locale took effect.
    static bool FormatsWithDecimalComma()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        return std::string(text) == "0,5";
    }

private:
    std::string FOldC;
    std::locale FOldCpp;
    QLocale FOldQt;
    bool FOk = false;
};
