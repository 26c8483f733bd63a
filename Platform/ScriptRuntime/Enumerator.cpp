// Coroutine enumerators: stepping, the stored exception, and their classes.
#include "Platform/ScriptRuntime/Enumerator.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
Enumerator Enumerator::promise_type::get_return_object()
{
    return Enumerator(New<EnumeratorObject>(EnumeratorObject::Handle::from_promise(*this)));
}

EnumeratorObject::~EnumeratorObject() { Dispose(); }

bool EnumeratorObject::MoveNext()
{
    if (!m_Handle || m_Handle.done())
        return false;
    // Resuming a coroutine from inside itself is not possible.
    if (m_Running)
        throw InvalidOperationException(String("The coroutine is already running."));
    m_Running = true;
    m_Handle.resume();
    m_Running = false;
    Enumerator::promise_type& promise = m_Handle.promise();
    if (promise.error)
    {
        promise.current = nullptr;
        std::rethrow_exception(std::exchange(promise.error, nullptr));
    }
    return !m_Handle.done();
}

Ref<ScriptObject> EnumeratorObject::get_Current() const
{
    return m_Handle ? m_Handle.promise().current : Ref<ScriptObject>();
}

void EnumeratorObject::Dispose()
{
    if (m_Handle && !m_Running)
    {
        // The frame may hold the last reference to this enumerator's owner;
        // the handle is cleared first so that nothing resumes it again.
        Handle handle = std::exchange(m_Handle, nullptr);
        handle.destroy();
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
