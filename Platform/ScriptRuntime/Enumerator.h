// Enumerator: the return type of script coroutines (C++20 coroutines).
//
//   vx::Enumerator Horse::Gallop()
//   {
//       co_yield nullptr;                       // wait one frame
//       co_yield vx::New<WaitForSeconds>(0.5f); // any script object
//   }
//
// Nothing of the body runs before the first MoveNext. MoveNext runs to the
// next co_yield (true, Current is the yielded object) or to the end (false).
// An exception thrown by the body is kept and rethrown from that MoveNext;
// the coroutine has then ended. While the body runs, the script stack names
// the coroutine's class and method, so its exceptions say where they came
// from.
//
// A member coroutine holds a reference to its object, so the object lives
// as long as the coroutine. When the object is an engine object's wrapper,
// the wrapper also lists its coroutines: the engine ends them when the
// object goes away, which frees a behaviour that keeps its own routine in a
// field (a cycle references alone would never break).
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>

#include "Platform/ScriptRuntime/ManagedHeap.h"
#include "Platform/ScriptRuntime/ScriptTypeOf.h"

namespace vx
{
class EnumeratorObject;
class ScriptWrapper;
struct MethodInfo;

// The script interface "System.Collections.IEnumerator".
const ScriptClass& IEnumeratorClass();
// The script interface "System.IDisposable" (one method, Dispose).
const ScriptClass& IDisposableClass();

class Enumerator
{
public:
    struct promise_type
    {
        promise_type() = default;
        // Member coroutines receive their object first: keep it alive. The
        // test is by overload, not by type trait: for coroutines defined in
        // their class body the compiler sees the class as incomplete there.
        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&...) : owner(AsScriptObject(&self))
        {
        }
        static ScriptObject* AsScriptObject(ScriptObject* object) { return object; }
        static ScriptObject* AsScriptObject(const volatile void*) { return nullptr; }

        // Frames live in the managed heap, where the references their
        // locals and parameters hold are seen (ManagedHeap.h).
        static void* operator new(std::size_t size) { return managed::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { managed::Free(frame, size); }

        // The default argument is evaluated in the coroutine itself, so it
        // names the coroutine's function.
        Enumerator get_return_object(const char* function = __builtin_FUNCTION());
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            current = nullptr;
            return {};
        }
        template <class T>
        std::suspend_always yield_value(Ref<T> value) noexcept
        {
            current = std::move(value);
            return {};
        }
        void return_void() noexcept {}
        // A native failure becomes a script exception here, where the
        // script stack still holds the coroutine.
        void unhandled_exception() noexcept;

        Ref<ScriptObject> current;
        std::exception_ptr error;
        Ref<ScriptObject> owner;
        const char* function = "";
    };

    Enumerator() = default;
    explicit Enumerator(Ref<EnumeratorObject> object) : m_Object(std::move(object)) {}

    bool MoveNext();
    Ref<ScriptObject> Current() const;
    const Ref<EnumeratorObject>& Object() const { return m_Object; }

private:
    Ref<EnumeratorObject> m_Object;
};

// The script object of a running coroutine; it owns the coroutine frame.
class EnumeratorObject final : public ScriptObject
{
    VX_SCRIPT_CLASS(EnumeratorObject, ScriptObject)
    using Handle = std::coroutine_handle<Enumerator::promise_type>;

    EnumeratorObject() = default;
    explicit EnumeratorObject(Handle handle);
    ~EnumeratorObject() override;
    EnumeratorObject(const EnumeratorObject&) = delete;
    EnumeratorObject& operator=(const EnumeratorObject&) = delete;

    bool MoveNext();
    Ref<ScriptObject> get_Current() const;
    // Ends the coroutine without running more of it; a coroutine that is
    // running ends when its current step returns.
    void Dispose();
    // What the coroutine holds by name: the object it last yielded and,
    // for a member coroutine, its object. Null when it holds none. (Its
    // locals and parameters are seen through the managed heap.)
    ScriptObject* GetYieldedObject() const { return m_Handle ? m_Handle.promise().current.Get() : nullptr; }
    ScriptObject* GetOwner() const { return m_Handle ? m_Handle.promise().owner.Get() : nullptr; }
    // The two variables of its frame that hold them; null without a frame.
    Ref<ScriptObject>* YieldedSlot() { return m_Handle ? &m_Handle.promise().current : nullptr; }
    Ref<ScriptObject>* OwnerSlot() { return m_Handle ? &m_Handle.promise().owner : nullptr; }
    // An address inside the frame (its locals and parameters live around
    // it); null without a frame.
    const void* FrameAddress() const { return m_Handle ? static_cast<const void*>(&m_Handle.promise()) : nullptr; }
    // The coroutine's method as the script stack shows it: the registered
    // method of its class when there is one, else one made from its name.
    const MethodInfo& GetMethod();
    bool IsFinished() const { return !m_Handle || m_Handle.done(); }

private:
    friend void DisposeOwnedCoroutines(ScriptWrapper& owner);
    void LinkToOwner();
    void UnlinkFromOwner();

    Handle m_Handle;
    const MethodInfo* m_Method = nullptr;
    bool m_Running = false;
    bool m_DisposeRequested = false;
    // The owning wrapper's list of coroutines.
    ScriptWrapper* m_OwnerWrapper = nullptr;
    EnumeratorObject* m_PreviousOwned = nullptr;
    EnumeratorObject* m_NextOwned = nullptr;
};

// Ends every coroutine whose object is this wrapper (the engine calls it
// when the wrapper's engine object lets go of it).
void DisposeOwnedCoroutines(ScriptWrapper& owner);

inline bool Enumerator::MoveNext() { return m_Object->MoveNext(); }
inline Ref<ScriptObject> Enumerator::Current() const { return m_Object->get_Current(); }

template <>
struct TypeOfImpl<Enumerator>
{
    static ScriptObject* HeldObject(const void* storage) { return static_cast<const Enumerator*>(storage)->Object().Get(); }
    static constexpr TypeInfo value{kTypeClass, false, &IEnumeratorClass, &HeldObject};
};
}
