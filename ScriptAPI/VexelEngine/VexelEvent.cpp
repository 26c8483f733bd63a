// Persistent calls, their lookup by name on the target's class, and the
// event base with its lazy rebuild.
#include "ScriptAPI/VexelEngine/VexelEvent.h"

#include "ScriptAPI/VexelEngine/EngineObjectReference.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

namespace VexelEngine
{
// Builds the interface's class on the first call and hands out that same object afterwards. The
// work sits in the initializer of a static, so it runs once, and the class enters the registry
// once, however many callers there are.
const vx::ScriptClass& ISerializationCallbackReceiverClass()
{
    static vx::ScriptClass& klass = []() -> vx::ScriptClass& {
        static vx::ScriptClass definition;
        definition.name = "ISerializationCallbackReceiver";
        definition.nameSpace = "VexelEngine";
        definition.flags = vx::kClassInterface | vx::kClassAbstract;
        // Only the address of this function is stored. Calling it here would re-enter the static
        // initializer that is still running.
        definition.type = vx::TypeInfo{vx::kTypeClass, false, &ISerializationCallbackReceiverClass};
        // Without a body of their own: a call runs the object's method.
        for (const char* name : {"OnBeforeSerialize", "OnAfterDeserialize"})
        {
            // Filled in before the next emplace_back, which may move the elements; do not keep
            // this reference beyond one pass of the loop.
            vx::MethodInfo& method = definition.methods.emplace_back();
            method.name = name;
            // The pointer stays valid because definition is itself static.
            method.owner = &definition;
            method.returnType = vx::TypeOf<void>();
        }
        // Registered last, so that whoever finds the class in the registry sees both methods.
        vx::AddClassToRegistry(definition, vx::kEngineAssemblyName);
        return definition;
    }();
    return klass;
}

namespace
{
// In the engine assembly before the script manager looks for it.
[[maybe_unused]] const vx::ScriptClass& gSerializationCallbackReceiver = ISerializationCallbackReceiverClass();
}

namespace Events
{
// Stored fields carry SerializeField, and FormerlySerializedAs for each
// older name that stored data may still use.
VX_REGISTER_CLASS(ArgumentCache, kEventsNamespace, vx::kEngineAssemblyName)
{
    // Each attribute line belongs to the field above it. Insert a new field between whole groups,
    // or it will take over attributes meant for its neighbour.
    VX_FIELD(m_ObjectArgument, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("objectArgument"));
    VX_FIELD(m_ObjectArgumentAssemblyTypeName, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("objectArgumentAssemblyTypeName"));
    VX_FIELD(m_IntArgument, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("intArgument"));
    VX_FIELD(m_FloatArgument, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("floatArgument"));
    VX_FIELD(m_StringArgument, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("stringArgument"));
    // The one field of this class without an older name: stored data is matched by m_BoolArgument
    // alone.
    VX_FIELD(m_BoolArgument, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
}

VX_REGISTER_CLASS(PersistentCall, kEventsNamespace, vx::kEngineAssemblyName)
{
    VX_FIELD(m_Target, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("instance"));
    VX_FIELD(m_MethodName, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("methodName"));
    VX_FIELD(m_Mode, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("mode"));
    VX_FIELD(m_Arguments, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("arguments"));
    // Has two older names, so a value stored as "m_Enabled" or as "enabled" still ends up in the
    // call state. Removing either line would lose that setting from data which uses it.
    VX_FIELD(m_CallState, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_Enabled"));
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("enabled"));
}

VX_REGISTER_CLASS(PersistentCallGroup, kEventsNamespace, vx::kEngineAssemblyName)
{
    VX_FIELD(m_Calls, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // "m_Listeners" is the older name of this list inside the group. The event's own older name,
    // "m_PersistentListeners", belongs to the field that holds the group.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_Listeners"));
}

VX_REGISTER_CLASS(VexelEventBase, kEventsNamespace, vx::kEngineAssemblyName)
{
    VX_CLASS_FLAGS(vx::kClassAbstract);
    VX_IMPLEMENTS(ISerializationCallbackReceiverClass());
    VX_METHOD(OnBeforeSerialize);
    VX_METHOD(OnAfterDeserialize);
    // Not stored, because the persistent part is rebuilt from m_PersistentCalls and the listeners
    // added at run time are not kept with the event.
    VX_FIELD(m_Calls, vx::kFieldPrivate | vx::kFieldNotSerialized);
    VX_FIELD(m_PersistentCalls, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_PersistentListeners"));
    VX_FIELD(m_TypeName, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Not stored either: OnAfterDeserialize sets it after each load.
    VX_FIELD(m_CallsDirty, vx::kFieldPrivate | vx::kFieldNotSerialized);
}

// ---- PersistentCall -----------------------------------------------------------

PersistentCall::PersistentCall() : m_Arguments(vx::New<ArgumentCache>()) {}

// Initialize asks this before GetRuntimeCall. The method lookup dereferences the target without a
// test of its own, so a null target has to be stopped here.
bool PersistentCall::IsValid() const
{
    return IsLiveEngineObject(m_Target.Get()) && !vx::String::IsNullOrEmpty(m_MethodName);
}

// Gives the class an Object-mode listener takes. An empty name, or one that no longer resolves,
// falls back to the engine's base object class. Both FindMethod and GetObjectCall use this, so the
// method searched for and the call built from it agree on the type.
const vx::ScriptClass& PersistentCall::ResolveArgumentType(const ArgumentCache& arguments)
{
    const vx::String& typeName = arguments.vexelObjectArgumentAssemblyTypeName();
    if (!vx::String::IsNullOrEmpty(typeName))
        if (const vx::ScriptClass* named = vx::FindTypeByAssemblyQualifiedName(typeName.ToUTF8()))
            return *named;
    return EngineObjectScriptClass();
}

// Turns the stored description into something that can be invoked. Null means "nothing to run" and
// covers a call that is Off, a missing event, a method that is not found and an unknown mode;
// Initialize skips all of these silently.
vx::Ref<BaseInvokableCall> PersistentCall::GetRuntimeCall(VexelEventBase* theEvent) const
{
    if (m_CallState == int32_t(VexelEventCallState::Off) || theEvent == nullptr)
        return nullptr;
    // The lookup goes through the event because an EventDefined listener's signature depends on
    // the event class.
    const vx::MethodInfo* method = theEvent->FindMethod(*this);
    if (method == nullptr)
        return nullptr;
    switch (mode())
    {
    case PersistentListenerMode::EventDefined:
        // The only mode that uses the arguments given to Invoke. The other modes ignore them and
        // pass nothing or the value stored in m_Arguments.
        return theEvent->GetDelegate(m_Target, method);
    case PersistentListenerMode::Void:
        return vx::New<InvokableCall<>>(m_Target, method);
    case PersistentListenerMode::Object:
        return GetObjectCall(m_Target, method, m_Arguments);
    case PersistentListenerMode::Int:
        // The argument is read from the cache while the call is being built. A later change to the
        // cache needs DirtyPersistentCalls before a new call is built from it.
        return vx::New<CachedInvokableCall<int32_t>>(m_Target, method, m_Arguments->intArgument());
    case PersistentListenerMode::Float:
        return vx::New<CachedInvokableCall<float>>(m_Target, method, m_Arguments->floatArgument());
    case PersistentListenerMode::String:
        return vx::New<CachedInvokableCall<vx::String>>(m_Target, method, m_Arguments->stringArgument());
    case PersistentListenerMode::Bool:
        return vx::New<CachedInvokableCall<bool>>(m_Target, method, m_Arguments->boolArgument());
    }
    return nullptr;
}

// A stored object of the wrong type does not cancel the call. If the method takes a Transform and
// the live stored object is a GameObject, the listener still runs, with null as its argument.
vx::Ref<BaseInvokableCall> PersistentCall::GetObjectCall(const vx::Ref<vx::ScriptObject>& target,
                                                         const vx::MethodInfo* method,
                                                         const vx::Ref<ArgumentCache>& arguments)
{
    const vx::ScriptClass& argumentType = ResolveArgumentType(*arguments);
    vx::Ref<vx::ScriptObject> argument = arguments->vexelObjectArgument();
    // A null or destroyed stored object is passed on as it is.
    if (IsLiveEngineObject(argument.Get()) && !vx::IsAssignableFrom(argumentType, argument->GetScriptClass()))
        argument = nullptr;
    return vx::New<CachedInvokableCall<vx::Ref<vx::ScriptObject>>>(target, method, argumentType, argument);
}

// ---- PersistentCallGroup ----------------------------------------------------------

PersistentCallGroup::PersistentCallGroup() : m_Calls(vx::New<vx::List<vx::Ref<PersistentCall>>>()) {}

// Appends to the list in stored order and does not empty it first. The caller must have cleared
// the old persistent calls, otherwise each listener would run twice.
void PersistentCallGroup::Initialize(InvokableCallList& invokableList, VexelEventBase& vexelEventBase) const
{
    for (int i = 0; i < m_Calls->Count(); ++i)
    {
        // Holds its own reference, so the call stays alive through this pass even if the list
        // changes.
        const vx::Ref<PersistentCall> call = (*m_Calls)[i];
        if (!call->IsValid())
            continue;
        if (vx::Ref<BaseInvokableCall> runtimeCall = call->GetRuntimeCall(&vexelEventBase))
            invokableList.AddPersistentInvokableCall(runtimeCall);
    }
}

// ---- VexelEventBase -----------------------------------------------------------------

VexelEventBase::VexelEventBase()
    : m_Calls(vx::New<InvokableCallList>()), m_PersistentCalls(vx::New<PersistentCallGroup>())
{
    // The run-time type is known only once the whole object is built; a
    // base constructor sees its own class. See StoreTypeName.
}

// Must run on a fully built object, which is why the serialization callbacks call it and the
// constructor does not.
void VexelEventBase::StoreTypeName() { m_TypeName = vx::String(vx::AssemblyQualifiedName(GetScriptClass())); }

// Until the first StoreTypeName the name is computed on each request. The test is for null only,
// so a stored empty name would be returned as it is.
vx::String VexelEventBase::TypeName() const
{
    return m_TypeName.IsNull() ? vx::String(vx::AssemblyQualifiedName(GetScriptClass())) : m_TypeName;
}

void VexelEventBase::OnBeforeSerialize() { StoreTypeName(); }

// The fields have just been replaced, so calls built from the old ones are dropped. The type name
// is then overwritten with that of the actual class, whatever the data held.
void VexelEventBase::OnAfterDeserialize()
{
    DirtyPersistentCalls();
    StoreTypeName();
}

// Unpacks the call for the overload below. The argument type is resolved for every mode, but only
// Object mode reads it.
const vx::MethodInfo* VexelEventBase::FindMethod(const PersistentCall& call)
{
    return FindMethod(call.methodName(), call.target(), call.mode(),
                      &PersistentCall::ResolveArgumentType(*call.arguments()));
}

// Maps the mode to the parameter list the method must have. A mode outside the enum finds nothing,
// which GetRuntimeCall turns into a null call.
const vx::MethodInfo* VexelEventBase::FindMethod(const vx::String& name, const vx::Ref<vx::ScriptObject>& listener,
                                                 PersistentListenerMode mode, const vx::ScriptClass* argumentType)
{
    switch (mode)
    {
    case PersistentListenerMode::EventDefined:
        // The signature comes from the event class, so the derived event does this search.
        return FindMethod_Impl(name, listener);
    case PersistentListenerMode::Void:
        // The empty list asks for a method without parameters.
        return GetValidMethodInfo(listener, name, {});
    case PersistentListenerMode::Object:
        return GetValidMethodInfo(listener, name, {argumentType != nullptr ? argumentType : &EngineObjectScriptClass()});
    case PersistentListenerMode::Int:
        return GetValidMethodInfo(listener, name, {&vx::Int32Class()});
    case PersistentListenerMode::Float:
        return GetValidMethodInfo(listener, name, {&vx::SingleClass()});
    case PersistentListenerMode::String:
        return GetValidMethodInfo(listener, name, {&vx::StringObject::StaticScriptClass()});
    case PersistentListenerMode::Bool:
        return GetValidMethodInfo(listener, name, {&vx::BooleanClass()});
    }
    return nullptr;
}

// Searches from the object's run-time class up through its parents, so a method declared in a
// derived class wins over one of the same name further up. The script root class is left out, so
// its own methods cannot be picked as listeners. Requires a non-null obj.
const vx::MethodInfo* VexelEventBase::GetValidMethodInfo(const vx::Ref<vx::ScriptObject>& obj,
                                                         const vx::String& functionName,
                                                         const std::vector<const vx::ScriptClass*>& argumentTypes)
{
    const std::string name = functionName.ToUTF8();
    const vx::ScriptClass* root = &vx::ScriptObject::StaticScriptClass();
    for (const vx::ScriptClass* type = &obj->GetScriptClass(); type != nullptr && type != root; type = type->parent)
    {
        const vx::MethodInfo* method = vx::GetDeclaredInstanceMethod(*type, name, argumentTypes);
        if (method == nullptr)
            continue;
        // Stays true for an empty argument list, since the loop then has nothing to compare.
        bool agrees = true;
        // Rejects a match that differs in being primitive. If an int is wanted and the method
        // found takes a reference type, true is compared with false and the search goes on in the
        // parent class. Two reference types pass, even if they are not the same.
        for (size_t i = 0; i < argumentTypes.size() && agrees; ++i)
            agrees = vx::IsPrimitiveType(method->parameters[i].Class()) == vx::IsPrimitiveType(*argumentTypes[i]);
        if (agrees)
            return method;
    }
    return nullptr;
}

// Drops the persistent calls at once but leaves their rebuilding to the next Invoke, so several
// changes in a row cost one rebuild. Listeners added through AddCall are in the same list and
// stay.
void VexelEventBase::DirtyPersistentCalls()
{
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

void VexelEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    // Relies on DirtyPersistentCalls, which set the flag, having emptied the persistent part;
    // Initialize only adds.
    m_PersistentCalls->Initialize(*m_Calls, *this);
    m_CallsDirty = false;
}

// Does not touch the dirty flag, because run-time listeners are not part of what gets rebuilt.
void VexelEventBase::AddCall(const vx::Ref<BaseInvokableCall>& call) { m_Calls->AddListener(call); }

void VexelEventBase::RemoveListener(const vx::Ref<vx::ScriptObject>& targetObj, const vx::MethodInfo* method)
{
    m_Calls->RemoveListener(targetObj, method);
}

// The rebuild has to come first, or the first Invoke after a load would miss the persistent
// listeners.
void VexelEventBase::Invoke(const vx::Ref<ObjectArray>& parameters)
{
    RebuildPersistentCallsIfNeeded();
    m_Calls->Invoke(parameters);
}

// Both parts come from the run-time class, so a derived event prints its own name and not that of
// this base.
std::string VexelEventBase::ToString() const
{
    const vx::ScriptClass& type = GetScriptClass();
    return vx::PrintedTypeName(type) + " " + type.FullName();
}
}
}
