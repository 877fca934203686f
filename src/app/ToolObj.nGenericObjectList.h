#pragma once
// An owning list of objects with a cursor. Screens bind their grids to the cursor and the merge
// cascades through it, so every assignment of ItemIndex notifies, even an unchanged one: a
// refilled list positioned on 0 again must still refresh what depends on it.

#include "Sys.Errors.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <typename T> class TnGenericObjectList
{
public:
    using TItemIndexChangeEvent = std::function<void(TnGenericObjectList& ASender)>;

    TnGenericObjectList() = default;
    virtual ~TnGenericObjectList() = default;
    TnGenericObjectList(const TnGenericObjectList&) = delete;
    TnGenericObjectList& operator=(const TnGenericObjectList&) = delete;

    int Count() const { return int(FItems.size()); }
    // Raises EListError outside 0..Count-1.
    T* Items(int AIndex) const
    {
        CheckIndex(AIndex);
        return FItems[std::size_t(AIndex)].get();
    }
    T* operator[](int AIndex) const { return Items(AIndex); }

    // Takes ownership; returns the new item's index.
    int Add(std::unique_ptr<T> AItem)
    {
        FItems.push_back(std::move(AItem));
        return Count() - 1;
    }
    // Frees the item; the cursor stays where it is.
    void Delete(int AIndex)
    {
        CheckIndex(AIndex);
        FItems.erase(FItems.begin() + AIndex);
    }
    // Frees every item and puts the cursor on no item, without notifying.
    void Clear()
    {
        FItems.clear();
        FItemIndex = -1;
    }

    // -1 is no current item.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue)
    {
        FItemIndex = AValue;
        if (OnItemIndexChange) OnItemIndexChange(*this);
    }

    // The cursor on the first item (on -1 for an empty list; notifies either way). Whether there
    // are items.
    bool First()
    {
        SetItemIndex(Count() > 0 ? 0 : -1);
        return Count() > 0;
    }
    // One step on; false, without moving, on the last item and on an empty list.
    bool Next()
    {
        if (Count() == 0 || FItemIndex >= Count() - 1) return false;
        SetItemIndex(FItemIndex + 1);
        return true;
    }
    // Begin and end of the list (EOF itself is the C library's macro). Eof is true for an empty
    // list.
    bool Bof() const { return Count() > 0 && FItemIndex == 0; }
    bool Eof() const { return FItemIndex >= Count() - 1; }

    // Null for no current item (-1 or beyond the last item); an index below -1 raises EListError.
    T* CurrentItem() const
    {
        if (FItemIndex < -1) ThrowIndex(FItemIndex);
        if (FItemIndex == -1 || FItemIndex >= Count()) return nullptr;
        return FItems[std::size_t(FItemIndex)].get();
    }
    bool CurrentItemExists() const { return Count() > 0 && CurrentItem() != nullptr; }

    TItemIndexChangeEvent OnItemIndexChange;

private:
    void CheckIndex(int AIndex) const
    {
        if (AIndex < 0 || AIndex >= Count()) ThrowIndex(AIndex);
    }
    [[noreturn]] static void ThrowIndex(int AIndex)
    {
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    }

    std::vector<std::unique_ptr<T>> FItems;
    int FItemIndex = -1;
};
