/*
 * Holds the bar and space width tables for each symbology and stateless helpers that turn
 * characters into symbol values, values into width strings, and digit strings into check digits.
 * Out-of-range lookups return an empty width string or a null character rather than failing. For
 * Code 128, one backward scan records where the next control character and the next lower-case
 * letter lie. TCode128Encoder then walks the text, choosing set A, B or C at each position. It
 * writes symbol values and the human-readable text and folds each value into the weighted mod-103
 * sum. Ean128Text separately formats GS1 element strings with bracketed identifiers.
 */
#include "ToolObj.Barcode1DSymbols.h"

#include <iterator>

namespace {

// An index outside the table, including the -1 that IndexIn returns for an unknown character,
// gives an empty string. Callers therefore get an empty pattern instead of reading past the array.
template <size_t N> QLatin1String At(const char* const (&ATable)[N], int AIndex)
{
    if (AIndex < 0 || AIndex >= static_cast<int>(N)) return QLatin1String();
    return QLatin1String(ATable[AIndex]);
}

// Characters above 0x7F are rejected before the Latin-1 search, so they always give -1, as an
// absent character does.
int IndexIn(QLatin1String AChars, QChar AChar)
{
    if (AChar.unicode() > 0x7F) return -1;
    return static_cast<int>(AChars.indexOf(AChar));
}

// Only ASCII '0'-'9' count, so other Unicode digits are neither paired in Code 128 nor kept by
// Digits.
bool IsDigit(QChar AChar)
{
    return AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9');
}

// ISO/IEC 15417 table 1: bar, space, bar, space, bar, space in modules.
const char* const kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213",  "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221",  "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313",  "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321",  "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121",  "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421",  "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114",  "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212",  "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311",  "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// The position in this string is the Code 39 value and the index into kCode39: '-' is 36, '%' is
// 42 and '*' is 43.
const QLatin1String kCode39Chars("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
// Bar, space, ... bar: nine elements, three of them wide.
const char* const kCode39[] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw",
    "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn",
};

// Codes 0-127 in Code 39 characters; "$", "%", "/" and "+" shift the following letter.
const char* const kFullAscii[] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

// The same order as kCode39Chars without '*', so Code93Value and Code39Value agree on these 43
// characters.
const QLatin1String kCode93Chars("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
// Six elements of nine modules; 43-46 are the shift characters ($) (%) (/) (+).
const char* const kCode93[] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};

// Positions 16-19 are the letters A-D, which are looked up like any other value.
const QLatin1String kCodabarChars("0123456789-$:/.+ABCD");
const char* const kCodabar[] = {
    "nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn", "wnnnnwn", "nwnnnnw",
    "nwnnwnn", "nwwnnnn", "wnnwnnn", "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw",
    "wnwnwnn", "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn",
};

// '-' has value 10; Code11Widths handles the start/stop pattern apart from this table.
const QLatin1String kCode11Chars("0123456789-");
const char* const kCode11[] = {
    "nnnnw", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "wnnnn", "nnwnn",
};

const char* const kTwoOfFive[] = {
    "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn",
};

const char* const kPostnet[] = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100",
};

// Set A (odd parity) widths, space first; set C is the same widths bar first, set B their mirror.
const char* const kEanA[] = {
    "3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112",
};
const char* const kEanB[] = {
    "1123", "1222", "2212", "1141", "2311", "1321", "4111", "2131", "3121", "2113",
};

// Indexed by the first digit; each letter gives the parity (O or E) of one of the six left-half
// digits.
const char* const kEan13Parity[] = {
    "OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE", "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO",
};

// Number system 0; number system 1 is its inverse.
const char* const kUpcEParity[] = {
    "EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO", "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE",
};

// Indexed by the five-digit supplement's check value from SupplementParity.
const char* const kSupplement5Parity[] = {
    "EEOOO", "EOEOO", "EOOEO", "EOOOE", "OEEOO", "OOEEO", "OOOEE", "OEOEO", "OEOOE", "OOEOE",
};

// Where the next control character and the next lower-case letter are, seen from each position
// (kNone when none follows). Code 128's set decisions look ahead at every character; scanning
// once keeps long texts linear.
class TCode128LookAhead
{
public:
    // This only works as "none" for texts shorter than 9999 characters. When neither kind follows,
    // both sides are kNone and neither ControlFirst nor LowerFirst holds.
    static constexpr int kNone = 9999;

    // Both arrays get one extra slot past the end. That slot stays kNone and ends the backward
    // copy chain.
    explicit TCode128LookAhead(const QString& ACode)
        : FControl(ACode.size() + 1, kNone), FLower(ACode.size() + 1, kNone)
    {
        // Walking right to left lets each slot copy its right neighbour, so the whole table is
        // built in one O(n) pass.
        for (int p = static_cast<int>(ACode.size()) - 1; p >= 0; --p) {
            const QChar c = ACode.at(p);
            FControl[p] = c.unicode() < 0x20 ? p : FControl[p + 1];
            FLower[p] = c >= QLatin1Char('a') && c <= QLatin1Char('z') ? p : FLower[p + 1];
        }
    }
    bool ControlFirst(int APos) const { return Control(APos) < Lower(APos); }
    bool LowerFirst(int APos) const { return Lower(APos) < Control(APos); }

private:
    // Positions past the end, such as APos + 1 at the last character, read as kNone.
    int Control(int APos) const { return APos < FControl.size() ? FControl[APos] : kNone; }
    int Lower(int APos) const { return APos < FLower.size() ? FLower[APos] : kNone; }

    QVector<int> FControl, FLower;
};

// Example: "ab\x01" at 0 has a lower-case letter at 0 and a control at 2, giving "B". "12345" at 0
// gives "C", because four digits follow.
QString SetChoice(const QString& ACode, int APos, const TCode128LookAhead& ALook)
{
    bool digits = APos >= 0 && APos + 4 <= ACode.size();
    for (int k = 0; digits && k < 4; ++k)
        digits = IsDigit(ACode.at(APos + k));
    if (digits) return QStringLiteral("C");
    return ALook.ControlFirst(APos) ? QStringLiteral("A") : QStringLiteral("B");
}

// One Code 128 encoding run. The weight advances with every symbol written, so a character that
// is left out takes no place in the check sum.
class TCode128Encoder
{
public:
    // FCode is a reference, so the text must outlive the encoder; EncodeCode128 keeps both within
    // one expression.
    TCode128Encoder(const QString& ACode, bool AEan128) : FCode(ACode), FLook(ACode), FEan128(AEan128) {}

    TCode128Symbols Run(const QString& AStartSet, bool ACheckCharacter)
    {
        // Any other start-set string selects AOnly. It starts like set A, but characters A cannot
        // hold are dropped instead of shifted.
        if (AStartSet == QLatin1String("B"))
            FSet = Set::B;
        else if (AStartSet == QLatin1String("C"))
            FSet = Set::C;
        else if (AStartSet == QLatin1String("A"))
            FSet = Set::A;
        else
            FSet = Set::AOnly;
        // The start value enters the sum unweighted. Example: start B, text "A" gives Write(33) at
        // weight 1, so (104 + 33) % 103 = 34 is the check value.
        FSum = FSet == Set::B ? 104 : FSet == Set::C ? 105 : 103;
        FOut.Values.push_back(FSum);
        // With EAN 128, FNC1 follows the start at weight 1, so the first data symbol gets weight
        // 2.
        if (FEan128) {
            Write(kFnc1);
            ++FWeight;
        }
        const int n = static_cast<int>(FCode.size());
        for (int p = 0; p < n; ++p) {
            FWrote = false;
            FReread = false;
            const Token t = Map(FCode.at(p));
            // A code-set escape outside set C writes Code C and consumes the escape. The next
            // character goes through MapAfterCodeC, so FNC markers right after it are plain
            // characters.
            if (FSet != Set::C && t.Type == Kind::CodeC) {
                Write(kCodeC);
                ++FWeight;
                FSet = Set::C;
                ++p;
                // The character after the code-set escape is taken as it stands.
                const QChar next = p < n ? FCode.at(p) : QChar(0);
                RoundInC(MapAfterCodeC(next), p);
            } else if (FSet == Set::C) {
                RoundInC(t, p);
            } else {
                RoundInAB(t, p);
            }
            // A round that only switched sets asks for the same character again; the loop's ++p
            // cancels this decrement.
            if (FReread) --p;
            // The weight advances once per position that wrote. Rounds writing two symbols bump
            // FWeight themselves between them.
            if (FWrote) ++FWeight;
        }
        // FSum is already reduced mod 103 after any write; the % keeps an unwritten start value of
        // 104 or 105 in range.
        if (ACheckCharacter) FOut.Values.push_back(FSum % 103);
        FOut.Values.push_back(TBarcode1DSymbols::Code128Stop);
        return FOut;
    }

private:
    enum class Set { A, B, C, AOnly };
    enum class Kind { Char, Fnc1, Fnc2, Fnc3, CodeC, ToA, ToB };
    struct Token
    {
        Kind Type;
        QChar Char;
    };
    static constexpr int kFnc3 = 96, kFnc2 = 97, kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101,
                         kFnc1 = 102;

    // The three FNC markers are recognised in both modes. The code-set escapes are recognised only
    // when not in EAN 128 mode, where every other character is plain.
    Token Map(QChar AChar) const
    {
        switch (AChar.unicode()) {
        case 0x00CA:
            return {Kind::Fnc1, AChar};
        case 0x00C5:
            return {Kind::Fnc2, AChar};
        case 0x00C4:
            return {Kind::Fnc3, AChar};
        default:
            break;
        }
        return FEan128 ? Token{Kind::Char, AChar} : MapAfterCodeC(AChar);
    }
    Token MapAfterCodeC(QChar AChar) const
    {
        if (!FEan128) {
            switch (AChar.unicode()) {
            case 0x00C7:
                return {Kind::CodeC, AChar};
            case 0x00C9:
                return {Kind::ToA, AChar};
            case 0x00C8:
                return {Kind::ToB, AChar};
            default:
                break;
            }
        }
        return {Kind::Char, AChar};
    }

    // Adds the value times the current weight to the running sum and flags the round as having
    // written.
    void Write(int AValue)
    {
        FOut.Values.push_back(AValue);
        FSum = (FSum + AValue * (FWeight % 103)) % 103;
        FWrote = true;
    }
    // Explicit switches: a code-set character only when the set really changes.
    void SwitchTo(Set ASet)
    {
        // AOnly already counts as set A, so a ToA marker there writes nothing.
        if (FSet == ASet || (ASet == Set::A && FSet == Set::AOnly)) return;
        Write(ASet == Set::A ? kCodeA : kCodeB);
        FSet = ASet;
    }

    // Set C holds digit pairs and FNC1. Anything else switches to A or B before being encoded.
    void RoundInC(const Token& AToken, int& APos)
    {
        const QChar c = AToken.Char;
        const int n = static_cast<int>(FCode.size());
        const bool isDigit = AToken.Type == Kind::Char && IsDigit(c);
        if (AToken.Type == Kind::ToA || AToken.Type == Kind::ToB) {
            SwitchTo(AToken.Type == Kind::ToA ? Set::A : Set::B);
        } else if (isDigit && APos + 1 < n && IsDigit(FCode.at(APos + 1))) {
            const QChar d = FCode.at(APos + 1);
            Write((c.unicode() - '0') * 10 + (d.unicode() - '0'));
            FOut.Text += c;
            FOut.Text += d;
            ++APos;
        } else if (AToken.Type == Kind::Fnc1) {
            Write(kFnc1);
        } else if (isDigit) {
            const bool toA = APos + 1 < n && FLook.ControlFirst(APos + 1);
            FSet = toA ? Set::A : Set::B;
            Write(toA ? kCodeA : kCodeB);
            ++FWeight;
            Write(c.unicode() - 0x20);
            FOut.Text += c;
        } else {
            const bool toA = SetChoice(FCode, APos, FLook) == QLatin1String("A");
            FSet = toA ? Set::A : Set::B;
            Write(toA ? kCodeA : kCodeB);
            FReread = true;
        }
    }

    void RoundInAB(const Token& AToken, int APos)
    {
        // Four digits ahead win over everything, including a pending FNC or switch marker, which
        // is handled after the switch to C.
        if (SetChoice(FCode, APos, FLook) == QLatin1String("C")) {
            Write(kCodeC);
            FSet = Set::C;
            FReread = true;
            return;
        }
        switch (AToken.Type) {
        case Kind::Fnc1:
            WriteFunction(kFnc1);
            return;
        case Kind::Fnc2:
            WriteFunction(kFnc2);
            return;
        case Kind::Fnc3:
            WriteFunction(kFnc3);
            return;
        case Kind::ToA:
            SwitchTo(Set::A);
            return;
        case Kind::ToB:
            SwitchTo(Set::B);
            return;
        case Kind::CodeC:
        case Kind::Char:
            break;
        }
        const ushort c = AToken.Char.unicode();
        // Nothing is written, so the character takes no weight and is left out of the text.
        if (AToken.Type != Kind::Char || c > 0x7F) return; // no set holds it
        // Set A holds 0x00-0x5F and set B 0x20-0x7F; AOnly is treated as A.
        const bool inA = c < 0x60;
        const bool inB = c >= 0x20;
        const bool currentIsA = FSet != Set::B;
        if (currentIsA ? inA : inB) {
            Write(currentIsA ? ValueInA(c) : c - 0x20);
        } else if (FSet == Set::AOnly) {
            return;
        } else if (FSet == Set::A) {
            if (FLook.ControlFirst(APos)) {
                Write(kShift);
            } else {
                Write(kCodeB);
                FSet = Set::B;
            }
            ++FWeight;
            Write(c - 0x20);
        } else {
            if (FLook.LowerFirst(APos)) {
                Write(kShift);
            } else {
                Write(kCodeA);
                FSet = Set::A;
            }
            ++FWeight;
            Write(ValueInA(c));
        }
        // The text gets only characters that were encoded; dropped ones never reach it.
        FOut.Text += AToken.Char;
    }

    // The text shows a function as '_' plus its value, for example "_102" for FNC1.
    void WriteFunction(int AValue)
    {
        Write(AValue);
        FOut.Text += QLatin1Char('_') + QString::number(AValue);
    }
    // Control codes map to 64-95 (0x01 gives 65); others subtract 0x20 ('A' gives 33).
    static int ValueInA(ushort AChar) { return AChar < 0x20 ? AChar + 64 : AChar - 0x20; }

    const QString& FCode;
    const TCode128LookAhead FLook;
    const bool FEan128;
    Set FSet = Set::B;
    // Run overwrites both FSet and FSum before the first write.
    int FSum = 0;
    int FWeight = 1;
    bool FWrote = false;
    bool FReread = false;
    TCode128Symbols FOut;
};

} // namespace

QLatin1String TBarcode1DSymbols::Code128Widths(int AValue)
{
    return At(kCode128, AValue);
}

// Builds a fresh look-ahead each call, so repeated calls over one text cost O(n) each.
QString TBarcode1DSymbols::Code128SetChoice(const QString& ACode, int APos)
{
    return SetChoice(ACode, APos, TCode128LookAhead(ACode));
}

TCode128Symbols TBarcode1DSymbols::EncodeCode128(const QString& ACode, const QString& AStartSet,
                                                 bool ACheckCharacter, bool AEan128)
{
    return TCode128Encoder(ACode, AEan128).Run(AStartSet, ACheckCharacter);
}

// Example: "0112345678901234" + "10ABC" gives "(01)12345678901234 (10)ABC". AI 01 is fixed at 16
// characters including its two digits; AI 10 runs to the end.
QString TBarcode1DSymbols::Ean128Text(const QString& ACode)
{
    const QChar fnc1(0x00CA);
    // Only what the symbol can carry is shown; FNC1 stays as a field separator.
    QString code;
    // Non-ASCII characters other than the FNC1 marker are removed before parsing.
    for (const QChar c : ACode)
        if (c.unicode() <= 0x7F || c == fnc1) code += c;
    QString text;
    const int n = static_cast<int>(code.size());
    int p = 0;
    while (p < n) {
        // Text that does not start with a known identifier returns the filtered code unformatted,
        // dropping any bracketed fields already built.
        if (p + 2 > n || !IsDigit(code.at(p)) || !IsDigit(code.at(p + 1))) return code;
        const int ai = (code.at(p).unicode() - '0') * 10 + (code.at(p + 1).unicode() - '0');
        int idLength = 0;
        if (ai <= 4 || (ai >= 10 && ai <= 22) || ai == 30 || ai == 37 || ai >= 90)
            idLength = 2;
        else if ((ai >= 23 && ai <= 25) || (ai >= 40 && ai <= 42))
            idLength = 3;
        else if ((ai >= 31 && ai <= 36) || ai == 39 || ai == 70 || ai == 80 || ai == 81)
            idLength = 4;
        else
            return code;
        // Fixed lengths count the identifier digits; the other identifiers end at a space, FNC1 or
        // the end of the text.
        int fieldLength = n; // variable: up to a separator
        if (ai == 0)
            fieldLength = 20;
        else if (ai <= 3)
            fieldLength = 16;
        else if (ai == 4)
            fieldLength = 18;
        else if (ai >= 11 && ai <= 19)
            fieldLength = 8;
        else if (ai == 20)
            fieldLength = 4;
        else if (ai >= 31 && ai <= 36)
            fieldLength = 10;
        else if (ai == 41)
            fieldLength = 16;
        int end = p;
        while (end < n && end - p < fieldLength && code.at(end) != QLatin1Char(' ') && code.at(end) != fnc1)
            ++end;
        const QString field = code.mid(p, end - p);
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QLatin1Char('(') + field.left(idLength) + QLatin1Char(')') + field.mid(idLength);
        p = end;
        // One separator after a field is consumed, so it never appears in the text.
        if (p < n && (code.at(p) == QLatin1Char(' ') || code.at(p) == fnc1)) ++p;
    }
    return text;
}

int TBarcode1DSymbols::Code39Value(QChar AChar)
{
    return IndexIn(kCode39Chars, AChar);
}

QLatin1String TBarcode1DSymbols::Code39Widths(int AValue)
{
    return At(kCode39, AValue);
}

QChar TBarcode1DSymbols::Code39Char(int AValue)
{
    // Values outside 0-43 give a null character.
    return AValue >= 0 && AValue < kCode39Chars.size() ? QChar(kCode39Chars.at(AValue)) : QChar();
}

QLatin1String TBarcode1DSymbols::FullAscii(int ACode)
{
    return At(kFullAscii, ACode);
}

int TBarcode1DSymbols::Code93Value(QChar AChar)
{
    return IndexIn(kCode93Chars, AChar);
}

QLatin1String TBarcode1DSymbols::Code93Widths(int AValue)
{
    return At(kCode93, AValue);
}

QChar TBarcode1DSymbols::Code93Char(int AValue)
{
    if (AValue >= 0 && AValue < kCode93Chars.size()) return QChar(kCode93Chars.at(AValue));
    // Unlike the other lookups, an unknown value shows as '_' instead of a null character.
    return QLatin1Char('_');
}

QVector<int> TBarcode1DSymbols::Code93FullAscii(int ACode)
{
    // Codes 0-127 give one or two Code 39 characters; any other code gives an empty vector.
    const QLatin1String sequence = FullAscii(ACode);
    QVector<int> values;
    if (sequence.size() == 2) {
        // Code 93 has shift characters of its own for Code 39's "$", "%", "/" and "+".
        static const QLatin1String shifts("$%/+");
        // Example: code 1 is "$A", giving shift 43 followed by 'A' = 10.
        values.push_back(43 + static_cast<int>(shifts.indexOf(sequence.at(0))));
        values.push_back(Code93Value(sequence.at(1)));
    } else if (sequence.size() == 1) {
        values.push_back(Code93Value(sequence.at(0)));
    }
    return values;
}

// Weights run 1, 2, ... from the rightmost value and restart after AMaxWeight. Example: {1, 2, 3}
// with a maximum of 20 gives 3·1 + 2·2 + 1·3 = 10.
int TBarcode1DSymbols::Code93Check(const QVector<int>& AValues, int AMaxWeight)
{
    int sum = 0;
    int weight = 1;
    for (auto it = AValues.crbegin(); it != AValues.crend(); ++it) {
        sum = (sum + *it * weight) % 47;
        weight = weight == AMaxWeight ? 1 : weight + 1;
    }
    return sum;
}

int TBarcode1DSymbols::CodabarValue(QChar AChar)
{
    return IndexIn(kCodabarChars, AChar);
}

QLatin1String TBarcode1DSymbols::CodabarWidths(int AValue)
{
    return At(kCodabar, AValue);
}

QChar TBarcode1DSymbols::CodabarChar(int AValue)
{
    return AValue >= 0 && AValue < kCodabarChars.size() ? QChar(kCodabarChars.at(AValue)) : QChar();
}

int TBarcode1DSymbols::Code11Value(QChar AChar)
{
    return IndexIn(kCode11Chars, AChar);
}

QLatin1String TBarcode1DSymbols::Code11Widths(int AValue)
{
    // The start/stop value lies outside the table and gets its own pattern.
    if (AValue == Code11StartStop) return QLatin1String("nnwwn");
    return At(kCode11, AValue);
}

QChar TBarcode1DSymbols::Code11Char(int AValue)
{
    return AValue >= 0 && AValue < kCode11Chars.size() ? QChar(kCode11Chars.at(AValue)) : QChar();
}

// The same right-to-left cycling weights as Code93Check, taken mod 11.
int TBarcode1DSymbols::Code11Check(const QVector<int>& AValues, int AMaxWeight)
{
    int sum = 0;
    int weight = 1;
    for (auto it = AValues.crbegin(); it != AValues.crend(); ++it) {
        sum = (sum + *it * weight) % 11;
        weight = weight == AMaxWeight ? 1 : weight + 1;
    }
    return sum;
}

QLatin1String TBarcode1DSymbols::TwoOfFiveWidths(int ADigit)
{
    return At(kTwoOfFive, ADigit);
}

QLatin1String TBarcode1DSymbols::PostnetBars(int ADigit)
{
    return At(kPostnet, ADigit);
}

QLatin1String TBarcode1DSymbols::EanWidths(int ADigit, QChar ASet)
{
    // Any set other than 'B' reads set A widths; set C reuses these, painted bar first.
    return ASet == QLatin1Char('B') ? At(kEanB, ADigit) : At(kEanA, ADigit);
}

QLatin1String TBarcode1DSymbols::Ean13Parity(int AFirstDigit)
{
    return At(kEan13Parity, AFirstDigit);
}

// Example: check digit 0 gives "EEEOOO", which number system 1 turns into "OOOEEE".
QString TBarcode1DSymbols::UpcEParity(int ACheckDigit, bool ANumberSystem1)
{
    QString parity = At(kUpcEParity, ACheckDigit);
    if (ANumberSystem1)
        for (QChar& c : parity)
            c = c == QLatin1Char('O') ? QLatin1Char('E') : QLatin1Char('O');
    return parity;
}

QString TBarcode1DSymbols::SupplementParity(const QString& ADigits)
{
    const QString digits = Digits(ADigits);
    // Any non-digit makes the supplement unusable and gives an empty parity.
    if (digits.size() != ADigits.size()) return QString();
    auto digit = [&](int AIndex) { return digits.at(AIndex).unicode() - '0'; };
    if (digits.size() == 2) {
        static const char* const kTwo[] = {"OO", "OE", "EO", "EE"};
        // Example: "34" gives 34 % 4 = 2, which is "EO".
        return QLatin1String(kTwo[(digit(0) * 10 + digit(1)) % 4]);
    }
    if (digits.size() == 5) {
        // Example: "52495" gives 3·(5+4+5) + 9·(2+9) = 141, check 1, parity "EOEOO".
        const int check = (3 * (digit(0) + digit(2) + digit(4)) + 9 * (digit(1) + digit(3))) % 10;
        return At(kSupplement5Parity, check);
    }
    return QString();
}

// For twelve digits exactly one of the four rules below matches, so the order of the overwrites
// does not change the result.
QString TBarcode1DSymbols::UpcEFromUpcA(const QString& AUpcA)
{
    if (AUpcA.size() != 12) return QString();
    // S M1 M2 M3 M4 M5 P1 P2 P3 P4 P5 C
    const QString m = AUpcA.mid(1, 5);
    const QString p = AUpcA.mid(6, 5);
    QString e;
    const QStringView m345 = QStringView(m).mid(2, 3);
    // Example: "042100005264" has m = "42100" and p = "00526". m345 is "100", so the result is
    // "42" + "526" + "1" = "425261".
    if (m345 == QLatin1String("000") || m345 == QLatin1String("100") || m345 == QLatin1String("200"))
        e = m.left(2) + p.mid(2, 3) + m.at(2);
    if (m.mid(3, 2) == QLatin1String("00") && m.at(2) >= QLatin1Char('3'))
        e = m.left(3) + p.mid(3, 2) + QLatin1Char('3');
    if (m.at(4) == QLatin1Char('0') && m.at(3) != QLatin1Char('0'))
        e = m.left(4) + p.at(4) + QLatin1Char('4');
    if (m.at(4) != QLatin1Char('0')) e = m + p.at(4);
    return e;
}

QString TBarcode1DSymbols::Digits(const QString& AText)
{
    QString digits;
    digits.reserve(AText.size());
    for (const QChar c : AText)
        if (IsDigit(c)) digits += c;
    return digits;
}

// Weights alternate 3, 1 from the rightmost digit. Example: "12" gives 2·3 + 1 = 7, check 3.
int TBarcode1DSymbols::Mod10Check(const QString& ADigits)
{
    int sum = 0;
    bool three = true;
    for (auto it = ADigits.crbegin(); it != ADigits.crend(); ++it) {
        sum += (it->unicode() - '0') * (three ? 3 : 1);
        three = !three;
    }
    return (10 - sum % 10) % 10;
}

// Every second digit from the right is doubled, and its digits are summed (2d - 9 when d ≥ 5).
// Example: "1234" gives 8 + 3 + 4 + 1 = 16, check 4.
int TBarcode1DSymbols::MsiCheck(const QString& ADigits)
{
    int sum = 0;
    bool doubled = true;
    for (auto it = ADigits.crbegin(); it != ADigits.crend(); ++it) {
        const int d = it->unicode() - '0';
        sum += doubled ? (d >= 5 ? 2 * d - 9 : 2 * d) : d;
        doubled = !doubled;
    }
    return (10 - sum % 10) % 10;
}
