// Coroutine enumerators: stepping, the stored exception, the method the
// script stack shows, the owner's list of coroutines, and their classes.
#include "Platform/ScriptRuntime/Enumerator.h"

#include <map>
#include <memory>
#include <utility>

#include "Platform/ScriptRuntime/ReleaseScope.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Threads/Mutex.h"

namespace vx
{
namespace
{
// Methods for coroutines that their class does not register, made once per
// class and name and kept for the process, like registered ones.
const MethodInfo& UnregisteredCoroutineMethod(const ScriptClass* owner, const char* function)
{
    static Mutex* mutex = new Mutex;
    static auto* methods = new std::map<std::pair<const ScriptClass*, std::string>, std::unique_ptr<MethodInfo>>;
    Mutex::AutoLock lock(*mutex);
    std::unique_ptr<MethodInfo>& method = (*methods)[std::make_pair(owner, std::string(function))];
    if (!method)
    {
        method = std::make_unique<MethodInfo>();
        method->name = function;
        method->owner = owner;
        method->returnType = TypeOf<Enumerator>();
    }
    return *method;
}

// The first coroutine method of that name in the class or its bases.
const MethodInfo* RegisteredCoroutineMethod(const ScriptClass* klass, const char* function)
{
    for (; klass != nullptr; klass = klass->parent)
        for (const MethodInfo& method : klass->methods)
            if (method.name == function && method.returnType.getClass == &IEnumeratorClass)
                return &method;
    return nullptr;
}

void DestroyFrame(void* address) { EnumeratorObject::Handle::from_address(address).destroy(); }
}

Enumerator Enumerator::promise_type::get_return_object(const char* functionName)
{
    function = functionName != nullptr ? functionName : "";
    return Enumerator(New<EnumeratorObject>(EnumeratorObject::Handle::from_promise(*this)));
}

void Enumerator::promise_type::unhandled_exception() noexcept
{
    try
    {
        throw;
    }
    catch (const Exception&)
    {
        error = std::current_exception();
    }
    catch (const std::exception& thrown)
    {
        error = std::make_exception_ptr(Exception(String(thrown.what())));
    }
    catch (...)
    {
        error = std::current_exception();
    }
}

EnumeratorObject::EnumeratorObject(Handle handle) : m_Handle(handle) { LinkToOwner(); }

EnumeratorObject::~EnumeratorObject()
{
    // A frame may hold the only reference to the next coroutine's
    // enumerator, and so on down a chain: the scope takes them apart one
    // after the other instead of inside each other.
    ReleaseScope scope;
    Dispose();
}

const MethodInfo& EnumeratorObject::GetMethod()
{
    if (m_Method == nullptr)
    {
        const ScriptObject* owner = GetOwner();
        const ScriptClass* klass = owner != nullptr ? &owner->GetScriptClass() : nullptr;
        const char* function = m_Handle ? m_Handle.promise().function : "";
        m_Method = RegisteredCoroutineMethod(klass, function);
        if (m_Method == nullptr)
            m_Method = &UnregisteredCoroutineMethod(klass, function);
    }
    return *m_Method;
}

bool EnumeratorObject::MoveNext()
{
    if (!m_Handle || m_Handle.done())
        return false;
    // Resuming a coroutine from inside itself is not possible.
    if (m_Running)
        throw InvalidOperationException(String("The coroutine is already running."));
    // The step may let go of the last other reference to this enumerator
    // (a field that held it, cleared by the body): it must outlive the
    // step, and ends when the step is over.
    const Ref<EnumeratorObject> self(this);
    {
        ShadowStackFrame frame(GetMethod());
        m_Running = true;
        m_Handle.resume();
        m_Running = false;
    }
    Enumerator::promise_type& promise = m_Handle.promise();
    std::exception_ptr error = std::exchange(promise.error, nullptr);
    if (error)
        promise.current = nullptr;
    // Ended while it ran: the frame goes now that the step is over.
    if (m_DisposeRequested)
        Dispose();
    if (error)
        std::rethrow_exception(error);
    return m_Handle && !m_Handle.done();
}

Ref<ScriptObject> EnumeratorObject::get_Current() const
{
    return m_Handle ? m_Handle.promise().current : Ref<ScriptObject>();
}

void EnumeratorObject::Dispose()
{
    if (!m_Handle)
        return;
    if (m_Running)
    {
        m_DisposeRequested = true;
        return;
    }
    m_DisposeRequested = false;
    UnlinkFromOwner();
    // The frame may hold the last reference to this enumerator's owner;
    // the handle is cleared first so that nothing resumes it again.
    Handle handle = std::exchange(m_Handle, nullptr);
    DeferCall(&DestroyFrame, handle.address());
}

void EnumeratorObject::LinkToOwner()
{
    ScriptWrapper* owner = dynamic_cast<ScriptWrapper*>(GetOwner());
    if (owner == nullptr)
        return;
    m_OwnerWrapper = owner;
    m_NextOwned = owner->m_OwnedCoroutines.first;
    if (m_NextOwned != nullptr)
        m_NextOwned->m_PreviousOwned = this;
    owner->m_OwnedCoroutines.first = this;
}

void EnumeratorObject::UnlinkFromOwner()
{
    if (m_OwnerWrapper == nullptr)
        return;
    if (m_PreviousOwned != nullptr)
        m_PreviousOwned->m_NextOwned = m_NextOwned;
    else
        m_OwnerWrapper->m_OwnedCoroutines.first = m_NextOwned;
    if (m_NextOwned != nullptr)
        m_NextOwned->m_PreviousOwned = m_PreviousOwned;
    m_OwnerWrapper = nullptr;
    m_PreviousOwned = nullptr;
    m_NextOwned = nullptr;
}

void DisposeOwnedCoroutines(ScriptWrapper& owner)
{
    ReleaseScope scope;
    while (EnumeratorObject* first = owner.m_OwnedCoroutines.first)
    {
        Ref<EnumeratorObject> keep(first);
        first->UnlinkFromOwner();
        first->Dispose();
    }
}

const ScriptClass& IEnumeratorClass()
{
    static const BuiltinClassDefinition definition(
        "IEnumerator", "System.Collections", kClassInterface | kClassAbstract, TypeOf<Enumerator>(), [](ScriptClass& klass) {
            for (const char* name : {"MoveNext", "get_Current"})
            {
                MethodInfo& method = klass.methods.emplace_back();
                method.name = name;
                method.owner = &klass;
                method.returnType = name[0] == 'M' ? TypeOf<bool>() : TypeOf<Ref<ScriptObject>>();
            }
        });
    return definition.klass;
}

const ScriptClass& IDisposableClass()
{
    static const BuiltinClassDefinition definition(
        "IDisposable", "System", kClassInterface | kClassAbstract, TypeInfo{kTypeClass, false, &IDisposableClass},
        [](ScriptClass& klass) {
            MethodInfo& method = klass.methods.emplace_back();
            method.name = "Dispose";
            method.owner = &klass;
            method.returnType = TypeOf<void>();
        });
    return definition.klass;
}

VX_REGISTER_CLASS_NAMED(EnumeratorObject, "Enumerator", "", kCoreLibraryName)
{
    VX_IMPLEMENTS(IEnumeratorClass());
    VX_IMPLEMENTS(IDisposableClass());
    VX_METHOD(MoveNext);
    VX_METHOD(get_Current);
    VX_METHOD(Dispose);
}
}
