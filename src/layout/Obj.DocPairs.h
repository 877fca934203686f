#pragma once
// The name=value comma texts of layout item lines and their nested settings: a writer that adds
// pairs in the stored value forms and a reader that finds pairs by name (letter case ignored;
// a missing name reads as the empty value) and converts them, refusing what it cannot read.

#include "Sys.Errors.h"
#include "Sys.StringList.h"
#include "ToolClass.nRttiTools.h"

#include <QHash>
#include <QString>

class TDocPairWriter
{
public:
    TDocPairWriter();

    void Add(const QString& AName, const QString& AValue);
    void AddInt(const QString& AName, int AValue);
    // "True"/"False".
    void AddBool(const QString& AName, bool AValue);
    // The single widened to double in the general form of 15 significant digits.
    void AddFloat(const QString& AName, float AValue);
    void AddColor(const QString& AName, quint32 AValue);
    template <typename E> void AddEnum(const QString& AName, E AValue)
    {
        Add(AName, nRttiTools::EnumToStr(AValue));
    }
    // Member names joined by "," without brackets.
    template <typename E> void AddSet(const QString& AName, TSet<E> AValue)
    {
        Add(AName, nRttiTools::SetToStr(AValue));
    }

    // Strict comma text: a pair is quoted only when it holds a comma or a double quote.
    QString CommaText() const;

private:
    TStringList FSL;
};

// The getters named Required... raise EConvertError, naming the pair and its text, when the
// value is missing or cannot be read. The first pair of a name counts. Lookups do not depend on
// the number of pairs, so a line of millions of empty fields costs one pass.
class TDocPairReader
{
public:
    explicit TDocPairReader(const QString& ACommaText);

    bool Has(const QString& AName) const;
    QString Str(const QString& AName) const;

    int RequiredInt(const QString& AName) const;
    // The platform's boolean text: "True"/"False" in any case, or a number (not 0 is true).
    bool RequiredBool(const QString& AName) const;
    // "." as decimal separator; values beyond the range of a single are refused.
    float RequiredFloat(const QString& AName) const;
    // Colour text; the empty text is 0.
    quint32 Color(const QString& AName) const;
    template <typename E> E RequiredEnum(const QString& AName) const
    {
        const QString text = Str(AName);
        const E value = nRttiTools::EnumFromStr<E>(text);
        if (nRttiTools::EnumToStr(value).isEmpty()) RaiseInvalid(AName, text);
        return value;
    }
    // ADefault for a missing or unknown name.
    template <typename E> E EnumDef(const QString& AName, E ADefault) const
    {
        const E value = nRttiTools::EnumFromStr<E>(Str(AName));
        return nRttiTools::EnumToStr(value).isEmpty() ? ADefault : value;
    }
    // The empty text is the empty set; an unknown member is refused.
    template <typename E> TSet<E> Set(const QString& AName) const
    {
        const QString text = Str(AName);
        try {
            return nRttiTools::SetFromStr<E>(text);
        } catch (const Exception&) {
            RaiseInvalid(AName, text);
        }
    }

    [[noreturn]] static void RaiseInvalid(const QString& AName, const QString& AText);

private:
    // Values by case-folded name.
    QHash<QString, QString> FValues;
};
