#pragma once
// Enumeration values and sets as their member names and back. C++ cannot list an enumeration's
// members, so every enumeration that is written as text declares its one name table right after
// its declaration, at namespace scope in the enumeration's own namespace (the table is found
// through argument-dependent lookup):
//
//     enum class TDocSide : uint8_t { Top, Left, Bottom, Right };
//     VEMITRA_ENUM_NAMES(TDocSide, "Top", "Left", "Bottom", "Right");
//     using TDocSides = TSet<TDocSide>;
//
// The names are the members' identifiers in declaration order, and the members are the values
// 0, 1, 2, ... (no explicit values).

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#define VEMITRA_ENUM_NAMES(Type, ...)                                                                        \
    constexpr auto VemitraEnumNames(Type) noexcept                                                           \
    {                                                                                                        \
        return std::array{__VA_ARGS__};                                                                      \
    }                                                                                                        \
    static_assert(std::is_enum_v<Type>, #Type " is no enumeration")

namespace VemitraEnumDetail {

template <typename T, typename = void> struct THasNames : std::false_type
{
};
template <typename T>
struct THasNames<T, std::void_t<decltype(VemitraEnumNames(std::declval<T>()))>> : std::true_type
{
};

template <typename E> struct TTable
{
    static_assert(std::is_enum_v<E>, "only enumerations have member names");
    static_assert(THasNames<E>::value, "the enumeration has no name table (VEMITRA_ENUM_NAMES)");

    static constexpr auto Names = VemitraEnumNames(E{});
    static constexpr int Count = int(Names.size());

    // The member's position in the table, or -1 for a value outside it.
    static constexpr int IndexOf(E AValue) noexcept
    {
        const auto raw = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(AValue);
        return raw < std::size_t(Count) ? int(raw) : -1;
    }
};

} // namespace VemitraEnumDetail

class TnRttiTools;

// A set of members of the enumeration E, stored like the sets of the layout format: one bit per
// member index in 1, 2 or 4 bytes as the member count needs.
template <typename E> class TSet
{
    using TTable = VemitraEnumDetail::TTable<E>;
    static_assert(TTable::Count <= 32, "a set holds at most 32 members");

public:
    using TBits = std::conditional_t<TTable::Count <= 8, std::uint8_t,
                                     std::conditional_t<TTable::Count <= 16, std::uint16_t, std::uint32_t>>;

    constexpr TSet() noexcept = default;
    constexpr TSet(std::initializer_list<E> AMembers) noexcept
    {
        for (const E member : AMembers)
            Include(member);
    }

    // Values outside the name table are no members; including them changes nothing.
    constexpr TSet& Include(E AMember) noexcept
    {
        FBits = TBits(FBits | Bit(AMember));
        return *this;
    }
    constexpr TSet& Exclude(E AMember) noexcept
    {
        FBits = TBits(FBits & ~Bit(AMember));
        return *this;
    }
    constexpr bool Contains(E AMember) const noexcept
    {
        return Bit(AMember) != 0 && (FBits & Bit(AMember)) != 0;
    }
    constexpr bool IsEmpty() const noexcept { return FBits == 0; }

    friend constexpr TSet operator|(TSet A, TSet B) noexcept { return FromBits(TBits(A.FBits | B.FBits)); }
    friend constexpr TSet operator&(TSet A, TSet B) noexcept { return FromBits(TBits(A.FBits & B.FBits)); }
    friend constexpr bool operator==(TSet A, TSet B) noexcept { return A.FBits == B.FBits; }
    friend constexpr bool operator!=(TSet A, TSet B) noexcept { return A.FBits != B.FBits; }

private:
    friend class TnRttiTools;

    static constexpr std::uint32_t Bit(E AMember) noexcept
    {
        const int index = TTable::IndexOf(AMember);
        return index < 0 ? 0u : std::uint32_t(1) << index;
    }
    static constexpr TSet FromBits(TBits ABits) noexcept
    {
        TSet set;
        set.FBits = ABits;
        return set;
    }

    TBits FBits = 0;
};

class TnRttiTools
{
public:
    // The member's identifier; empty for a value outside the enumeration.
    template <typename T> static QString EnumToStr(T AValue)
    {
        using TTable = VemitraEnumDetail::TTable<T>;
        const int index = TTable::IndexOf(AValue);
        return index < 0 ? QString() : QString::fromLatin1(TTable::Names[std::size_t(index)]);
    }

    // The member whose identifier equals AName without regard to case. An unknown or empty name
    // gives the value -1 cast to the type (255 for a one-byte enumeration), a value outside it;
    // callers that need a fallback apply their own.
    template <typename T> static T EnumFromStr(QStringView AName)
    {
        using TTable = VemitraEnumDetail::TTable<T>;
        const int index = IndexOfName(AName, TTable::Names.data(), TTable::Count);
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(index));
    }

    // The members' identifiers in member order joined by "," (the empty set gives the empty
    // text), enclosed in "[" and "]" when ABrackets.
    template <typename E> static QString SetToStr(TSet<E> AValue, bool ABrackets = false)
    {
        using TTable = VemitraEnumDetail::TTable<E>;
        return JoinNames(AValue.FBits, TTable::Names.data(), TTable::Count, ABrackets);
    }

    // The set from comma-separated identifiers; blanks around them and enclosing brackets are
    // allowed, case is ignored. Raises EPropertyConvertError naming an unknown identifier.
    template <typename E> static TSet<E> SetFromStr(QStringView AText)
    {
        using TTable = VemitraEnumDetail::TTable<E>;
        using TBits = typename TSet<E>::TBits;
        return TSet<E>::FromBits(TBits(ParseNames(AText, TTable::Names.data(), TTable::Count)));
    }

private:
    static int IndexOfName(QStringView AName, const char* const* ANames, int ACount);
    static QString JoinNames(std::uint32_t ABits, const char* const* ANames, int ACount, bool ABrackets);
    static std::uint32_t ParseNames(QStringView AText, const char* const* ANames, int ACount);
};

class nRttiTools : public TnRttiTools
{
};
