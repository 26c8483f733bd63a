// Script arrays (fixed length, elements stored contiguously after the array
// object in its own block) and the generic list "List`1" with the fields
// _size, _items and _version, whose element array is reused while it is
// large enough.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptTypeOf.h"

namespace vx
{
class ArrayObject : public ScriptObject
{
public:
    virtual int Length() const = 0;
    virtual size_t ElementSize() const = 0;
    virtual const TypeInfo& ElementType() const = 0;
    // Start of the element data; element i is at i * ElementSize().
    virtual void* Data() = 0;
};

// Builds the class of an array of the element type (named "Element[]").
ScriptClass MakeArrayClass(const TypeInfo& elementType, const TypeInfo& arrayType);

// Throws IndexOutOfRangeException for an element index outside an array.
// Out of line, so that the check of every element access stays small
// enough to be inlined where the element is read.
[[noreturn, gnu::cold]] void ThrowArrayIndexOutOfRange();

// The elements follow the object in the same block: an element is one load
// from the array, not two, and an array is one allocation. Arrays are made
// only through New (ScriptObject.h), which asks MakeInBlock for it.
template <class T>
class Array final : public ArrayObject
{
public:
    // Elements stricter than the default alignment of new would need an
    // aligned block and an aligned delete.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    static Ref<Array> MakeInBlock(int length = 0)
    {
        const int count = length < 0 ? 0 : length;
        void* block = ::operator new(ItemsOffset() + size_t(count) * sizeof(T));
        try
        {
            return Ref<Array>(::new (block) Array(count));
        }
        catch (...)
        {
            ::operator delete(block);
            throw;
        }
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() override { std::destroy_n(Items(), size_t(m_Length)); }
    // The block is larger than the object: it goes back unsized.
    static void operator delete(void* block) { ::operator delete(block); }

    static const ScriptClass& StaticScriptClass()
    {
        static const ScriptClass klass = [] {
            ScriptClass made = MakeArrayClass(s_ElementType, TypeOf<Ref<Array>>());
            made.newArrayOfLength = [](size_t length) { return Ref<ArrayObject>(MakeInBlock(int(length))); };
            return made;
        }();
        return klass;
    }
    const ScriptClass& GetScriptClass() const override { return StaticScriptClass(); }

    int Length() const override { return m_Length; }
    size_t ElementSize() const override { return sizeof(T); }
    const TypeInfo& ElementType() const override { return s_ElementType; }
    void* Data() override { return Items(); }

    T& operator[](int index) { return Items()[Checked(index)]; }
    const T& operator[](int index) const { return Items()[Checked(index)]; }
    T* begin() { return Items(); }
    T* end() { return Items() + m_Length; }

private:
    // Value-initialised, as new T[n]() makes them; an element whose
    // constructor throws takes the ones made before it along.
    explicit Array(int length) : m_Length(length) { std::uninitialized_value_construct_n(Items(), size_t(length)); }

    static constexpr size_t ItemsOffset() { return (sizeof(Array) + alignof(T) - 1) / alignof(T) * alignof(T); }
    T* Items() const
    {
        char* self = reinterpret_cast<char*>(const_cast<Array*>(this));
        return std::launder(reinterpret_cast<T*>(self + ItemsOffset()));
    }
    size_t Checked(int index) const
    {
        if (index < 0 || index >= m_Length) [[unlikely]]
            ThrowArrayIndexOutOfRange();
        return size_t(index);
    }

    static constexpr TypeInfo s_ElementType = TypeOf<T>();
    int m_Length;
};

// The class "List`1" of the core library, one per element type; the fields
// are added by the list itself.
void InitListClass(ScriptClass& klass, const TypeInfo& listType);
void AddListField(ScriptClass& klass, const char* name, const TypeInfo& type, void* (*address)(void*));

template <class T>
class List final : public ScriptObject
{
public:
    static const ScriptClass& StaticScriptClass()
    {
        struct Definition
        {
            ScriptClass klass;
            Definition()
            {
                InitListClass(klass, TypeOf<Ref<List>>());
                klass.instanceSize = sizeof(List);
                klass.factory = [] { return Ref<ScriptObject>(New<List>()); };
                AddListField(klass, "_size", TypeOf<int32_t>(), [](void* list) -> void* { return &Self(list)._size; });
                AddListField(klass, "_items", TypeOf<Ref<Array<T>>>(), [](void* list) -> void* { return &Self(list)._items; });
                AddListField(klass, "_version", TypeOf<int32_t>(), [](void* list) -> void* { return &Self(list)._version; });
            }
        };
        static const Definition definition;
        return definition.klass;
    }
    const ScriptClass& GetScriptClass() const override { return StaticScriptClass(); }

    int Count() const { return _size; }
    int Capacity() const { return _items ? _items->Length() : 0; }
    const Ref<Array<T>>& Items() const { return _items; }

    void Add(T item)
    {
        if (_size == Capacity())
            Grow(_size == 0 ? 4 : _size * 2);
        (*_items)[_size++] = std::move(item);
        ++_version;
    }
    // The count items in order, leaving the list as count calls of Add
    // would (the same capacities, the same version), copied a run at a
    // time. The items must not lie in the list's own storage.
    void AddRange(const T* items, int count)
    {
        // Room for them all (nearly always): one run, as the loop below
        // makes it, copied at once (a block copy for plain values).
        if (count > 0 && count <= Capacity() - _size) [[likely]]
        {
            std::copy_n(items, count, _items->begin() + _size);
            _size += count;
            _version += count;
            return;
        }
        for (int i = 0; i < count;)
        {
            if (_size == Capacity())
                Grow(_size == 0 ? 4 : _size * 2);
            const int room = Capacity() - _size;
            if (room <= 0)
            {
                // Storage set shorter than the count: Add faults on it.
                Add(items[i++]);
                continue;
            }
            const int run = room < count - i ? room : count - i;
            T* to = _items->begin() + _size;
            for (int k = 0; k < run; ++k)
                to[k] = items[i + k];
            _size += run;
            _version += run;
            i += run;
        }
    }
    // AddRange, except that a list with no room yet (no items, and no
    // storage or storage of no length) takes room for firstCapacity items
    // at once instead of four and the doublings after: for a list filled a
    // run at a time up to a length known beforehand. The items, the count
    // and the version are AddRange's; past firstCapacity the list doubles
    // as ever. Storage of any length is written as AddRange writes it.
    void AddRange(const T* items, int count, int firstCapacity)
    {
        // Room for them all: AddRange's run, here in line.
        if (count > 0 && count <= Capacity() - _size) [[likely]]
        {
            std::copy_n(items, count, _items->begin() + _size);
            _size += count;
            _version += count;
            return;
        }
        if (_size == 0 && Capacity() == 0 && count > 0 && firstCapacity > 0)
            Grow(std::max(firstCapacity, count));
        AddRange(items, count);
    }
    void Clear()
    {
        for (int i = 0; i < _size; ++i)
            (*_items)[i] = T();
        _size = 0;
        ++_version;
    }
    T& operator[](int index)
    {
        if (index < 0 || index >= _size)
            throw ArgumentException(String("Index was out of range."));
        return (*_items)[index];
    }

    // The storage as the engine refills a list in place.
    void SetStorage(Ref<Array<T>> items, int size)
    {
        _items = std::move(items);
        _size = size;
        ++_version;
    }
    int Version() const { return _version; }

private:
    static List& Self(void* list) { return *static_cast<List*>(static_cast<ScriptObject*>(list)); }
    void Grow(int capacity)
    {
        Ref<Array<T>> grown = New<Array<T>>(capacity);
        // Grown only when full: the elements held are all in range.
        if (_size > 0)
            std::move(_items->begin(), _items->begin() + _size, grown->begin());
        _items = grown;
    }

    int32_t _size = 0;
    Ref<Array<T>> _items;
    int32_t _version = 0;
};
}
