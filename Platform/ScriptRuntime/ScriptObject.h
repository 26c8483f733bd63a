// ScriptObject, the base of every object of the script runtime, and Ref<T>,
// the counted reference through which scripts and the engine hold them.
//
// Objects are reference counted. A cycle of Refs keeps its objects alive
// until the cycle collector (CycleCollector.h) finds that nothing outside
// the cycle refers to it; for that every object is listed from its
// construction to its destruction, and objects live in the managed heap
// (ManagedHeap.h), where each Ref variable marks its place while it exists. Dereferencing a null Ref throws
// NullReferenceException, which the invocation boundary catches, so a
// script touching a null reference ends only its own call. A Ref to an
// engine object tests and compares the way script code expects of engine
// objects: one whose engine object was destroyed is null.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "Platform/ScriptRuntime/ManagedHeap.h"

namespace vx
{
struct ScriptClass;
struct ReferenceData;
class ScriptWrapper;
class NativeOwnedObject;

// Throws NullReferenceException with an empty message.
[[noreturn]] void ThrowNullReference();

// Engine null (ScriptWrapper.h): a live wrapper is bound to its engine
// object, or its instance id still finds one.
bool IsLiveWrapper(const ScriptWrapper* wrapper);
// Both engine null, or both live and of the same engine object.
bool SameEngineObject(const ScriptWrapper* a, const ScriptWrapper* b);

class ScriptObject
{
public:
    ScriptObject() { Track(); }
    // A copy is a new object: it starts with no references.
    ScriptObject(const ScriptObject&) : m_RefCount(0) { Track(); }
    ScriptObject& operator=(const ScriptObject&) { return *this; }
    virtual ~ScriptObject() { Untrack(); }

    // Objects come from the managed heap's blocks of their size, so that
    // objects made one after another lie next to each other and what they
    // hold can be read. The destructor is virtual: the size given back is
    // the object's own.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Types aligned beyond new's default take the global aligned forms.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept
    {
        ::operator delete(p, size, align);
    }

    static const ScriptClass& StaticScriptClass();
    virtual const ScriptClass& GetScriptClass() const { return StaticScriptClass(); }
    // The link to an engine object when this object is a script wrapper
    // (ScriptWrapper), else null. The engine asks this on every call into a
    // behaviour, so it is one virtual call rather than a dynamic_cast
    // walking the class chain.
    virtual ReferenceData* GetReferenceData() { return nullptr; }
    // This object when it owns a native structure (NativeOwnedObject,
    // ScriptWrapper.h), else null. Every native function of such a class
    // asks it for its record, so it too is one virtual call.
    virtual NativeOwnedObject* GetNativeOwner() { return nullptr; }

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // Counts n references made (or let go) at one time in one change of the
    // count: each change is a locked instruction, and a caller that gives an
    // object to several holders at once would otherwise pay for each.
    // Ref::Adopt takes over such a counted reference; Ref::Detach gives one
    // up without letting go of its count.
    void AddRefs(int n) const { m_RefCount.fetch_add(n, std::memory_order_relaxed); }
    void ReleaseRefs(int n) const
    {
        if (m_RefCount.fetch_sub(n, std::memory_order_acq_rel) == n)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    friend class CycleCollector;
    void Track();
    void Untrack();

    mutable std::atomic<int> m_RefCount{0};
    // The collector's number for the object during a collection (it sits
    // in the padding after the count).
    uint32_t m_CollectorIndex = 0;
    // The list of every object (CycleCollector.cpp), its links stored
    // inverted: a leak checker must not take the list for a reason to keep
    // a leaked object.
    uintptr_t m_PreviousTracked = 0;
    uintptr_t m_NextTracked = 0;
};

template <class T>
class Ref
{
public:
    constexpr Ref() noexcept { Note(); }
    constexpr Ref(std::nullptr_t) noexcept { Note(); }
    Ref(T* object) : m_Object(object)
    {
        Note();
        Acquire();
    }
    Ref(const Ref& other) : m_Object(other.m_Object)
    {
        Note();
        Acquire();
    }
    Ref(Ref&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) { Note(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_Object(other.Get())
    {
        Note();
        Acquire();
    }
    // In line wherever a Ref is dropped: outside the managed heap the
    // test is one subtraction and comparison.
    [[gnu::always_inline]] ~Ref()
    {
        if (managed::Contains(this)) [[unlikely]]
            managed::UnmarkReference(this);
        Drop();
    }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }

    // A reference to an object whose count already includes it (counted
    // ahead with AddRefs): the count does not move.
    static Ref Adopt(T* object)
    {
        Ref adopted;
        adopted.m_Object = object;
        return adopted;
    }
    // Empties the reference without letting go of its count, which the
    // caller now owns (and lets go of, e.g. with ReleaseRefs).
    [[nodiscard]] T* Detach() { return std::exchange(m_Object, nullptr); }
    // Exchanges what two references hold: no count changes, and each
    // variable keeps its own place marked (a move assignment goes through a
    // third handle, made and dropped).
    void Swap(Ref& other) noexcept { std::swap(m_Object, other.m_Object); }

    T* Get() const { return m_Object; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    // The null test of script code. A reference to an engine object's
    // wrapper also tests as null once its engine object is gone (engine
    // null); any other reference only when it holds nothing.
    explicit operator bool() const
    {
        if constexpr (std::is_base_of_v<ScriptWrapper, T>)
            return IsLiveWrapper(m_Object);
        else
            return m_Object != nullptr;
    }
    // Whether the reference holds nothing at all, whatever it refers to.
    bool IsNull() const { return m_Object == nullptr; }

    // Two references to engine objects are equal when both are engine null
    // or both find the same live object; otherwise equality is identity.
    template <class U>
    bool operator==(const Ref<U>& other) const
    {
        if constexpr (std::is_base_of_v<ScriptWrapper, T> && std::is_base_of_v<ScriptWrapper, U>)
            return SameEngineObject(m_Object, other.Get());
        else
            return m_Object == other.Get();
    }
    bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }

private:
    T& Deref() const
    {
        if (m_Object == nullptr)
            ThrowNullReference();
        return *m_Object;
    }
    void Acquire() { if (m_Object) m_Object->AddRef(); }
    void Drop() { if (m_Object) m_Object->Release(); }
    // A variable in the managed heap (a member of a script object, a
    // coroutine's local) marks its place there while it exists. Constant
    // initialisation (of a static) marks nothing: statics lie outside.
    [[gnu::always_inline]] constexpr void Note() noexcept
    {
        if (!std::is_constant_evaluated() && managed::Contains(this)) [[unlikely]]
            managed::MarkReference(this);
    }

    T* m_Object = nullptr;
};

// Creates a script object of class T. A class whose block is not of a fixed
// size (an array and its elements) makes itself through its MakeInBlock.
template <class T, class... Args>
Ref<T> New(Args&&... args)
{
    if constexpr (requires { T::MakeInBlock(std::forward<Args>(args)...); })
        return T::MakeInBlock(std::forward<Args>(args)...);
    else
        return Ref<T>(new T(std::forward<Args>(args)...));
}

// The object as a T when it is one, else null (never throws).
template <class T, class U>
Ref<T> RefCast(const Ref<U>& object)
{
    return Ref<T>(dynamic_cast<T*>(object.Get()));
}

// The link between a script wrapper and its engine object: the instance id
// of the engine object and its address while it is alive and bound.
struct ReferenceData
{
    int32_t instanceID = 0;
    void* cachedPtr = nullptr;
};
}
