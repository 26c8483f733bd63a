// IndexedSet: an ordered list without duplicates whose membership tests and
// removals take constant time. Removal moves the last element into the
// hole, so the order is kept only by additions and by Sort. It is walked by
// index only (an element removed during a walk reorders what follows).
// Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace VexelEngine::UI
{
// The dictionary's refusal of a null key (out of line: it is the only
// piece that needs the runtime's exception types).
[[noreturn]] void ThrowIndexedSetNullItem();
// The refusals of the list operations the set cannot keep.
[[noreturn]] void ThrowIndexedSetInsert();
[[noreturn]] void ThrowIndexedSetEnumerator();

// A reference's identity is its sameness unless a hash and an equality are
// given (the rebuild queues give the elements' own).
template <class U>
bool IsNullIndexedSetItem(const vx::Ref<U>& item)
{
    return item.IsNull();
}
struct RefIdentityHash
{
    template <class U>
    size_t operator()(const vx::Ref<U>& item) const
    {
        return std::hash<const void*>()(item.Get());
    }
};
struct RefIdentityEqual
{
    template <class U>
    bool operator()(const vx::Ref<U>& x, const vx::Ref<U>& y) const
    {
        return x.Get() == y.Get();
    }
};

template <class T, class Hash = RefIdentityHash, class Equal = RefIdentityEqual>
class IndexedSet
{
public:
    // A second add of an element already held changes nothing.
    void Add(const T& item)
    {
        CheckItem(item);
        if (m_Dictionary.find(item) != m_Dictionary.end())
            return;
        m_List.push_back(item);
        m_Dictionary.emplace(item, static_cast<int32_t>(m_List.size()) - 1);
    }
    bool Remove(const T& item)
    {
        CheckItem(item);
        auto found = m_Dictionary.find(item);
        if (found == m_Dictionary.end())
            return false;
        RemoveAt(found->second);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        T item = m_List.at(static_cast<size_t>(index));
        m_Dictionary.erase(item);
        const int32_t lastIndex = Count() - 1;
        if (index != lastIndex)
        {
            T last = m_List[static_cast<size_t>(lastIndex)];
            m_List[static_cast<size_t>(index)] = last;
            m_Dictionary[last] = index;
        }
        m_List.pop_back();
    }
    bool Contains(const T& item) const
    {
        CheckItem(item);
        return m_Dictionary.find(item) != m_Dictionary.end();
    }
    int32_t IndexOf(const T& item) const
    {
        CheckItem(item);
        auto found = m_Dictionary.find(item);
        return found == m_Dictionary.end() ? -1 : found->second;
    }
    const T& operator[](int32_t index) const { return m_List.at(static_cast<size_t>(index)); }
    // Replaces the element at index; the old one leaves the set.
    void Set(int32_t index, const T& value)
    {
        T& slot = m_List.at(static_cast<size_t>(index));
        m_Dictionary.erase(slot);
        slot = value;
        m_Dictionary[value] = index;
    }
    int32_t Count() const { return static_cast<int32_t>(m_List.size()); }
    bool IsReadOnly() const { return false; }
    void Clear()
    {
        m_List.clear();
        m_Dictionary.clear();
    }
    void CopyTo(T* array, int32_t arrayIndex) const { std::copy(m_List.begin(), m_List.end(), array + arrayIndex); }
    // Each element is tested once: after a removal the element moved into
    // the hole is the next one tested.
    template <class Match>
    void RemoveAll(Match&& match)
    {
        int32_t i = 0;
        while (i < Count())
        {
            T item = m_List[static_cast<size_t>(i)];
            if (match(item))
                Remove(item);
            else
                ++i;
        }
    }
    // The order is its own: an element cannot be put at a place.
    [[noreturn]] void Insert(int32_t, const T&) { ThrowIndexedSetInsert(); }
    // Walked by index only: no enumerator.
    [[noreturn]] void GetEnumerator() const { ThrowIndexedSetEnumerator(); }
    // comparison(x, y) < 0 puts x first; ties stand in any order.
    template <class Comparison>
    void Sort(Comparison&& comparison)
    {
        std::sort(m_List.begin(), m_List.end(),
                  [&](const T& x, const T& y) { return comparison(x, y) < 0; });
        for (int32_t i = 0; i < Count(); ++i)
            m_Dictionary[m_List[static_cast<size_t>(i)]] = i;
    }

private:
    static void CheckItem(const T& item)
    {
        if (IsNullIndexedSetItem(item))
            ThrowIndexedSetNullItem();
    }

    std::vector<T> m_List;
    std::unordered_map<T, int32_t, Hash, Equal> m_Dictionary;
};
}
