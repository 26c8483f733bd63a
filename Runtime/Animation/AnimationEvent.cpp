// Calling an animation event's function on the scripts of a game object.
#include "Runtime/Animation/AnimationEvent.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptAPI/VexelEngine/Animation.h"

namespace
{
// Immediate destruction stays off for the call, whatever the function
// destroys: the animation update that fired it goes on with its objects.
class DisableImmediateDestructionScope
{
public:
    DisableImmediateDestructionScope() : m_Previous(GetDisableImmediateDestruction())
    {
        SetDisableImmediateDestruction(true);
    }
    ~DisableImmediateDestructionScope() { SetDisableImmediateDestruction(m_Previous); }

private:
    bool m_Previous;
};

enum class EventArgument
{
    kNone,
    kFloat,
    kInt,
    kString,
    kEvent,
    kObject,
    kUnsupported,
};

EventArgument ArgumentOf(ScriptingMethodPtr method)
{
    const int count = scripting_method_get_argument_count(method);
    if (count == 0)
        return EventArgument::kNone;
    if (count != 1)
        return EventArgument::kUnsupported;
    ScriptingTypePtr type = scripting_method_get_nth_argumenttype(method, 0);
    switch (scripting_type_get_type(type))
    {
        case vx::kTypeSingle: return EventArgument::kFloat;
        case vx::kTypeInt32: return EventArgument::kInt;
        case vx::kTypeString: return EventArgument::kString;
        default: break;
    }
    ScriptingClassPtr klass = scripting_type_get_class_or_element_class(type);
    if (klass == nullptr)
        return EventArgument::kUnsupported;
    if (scripting_class_is_enum(klass))
        return EventArgument::kInt;
    if (klass == &VexelEngine::AnimationEvent::StaticScriptClass())
        return EventArgument::kEvent;
    if (klass == &VexelEngine::Object::StaticScriptClass() ||
        scripting_class_is_subclass_of(klass, &VexelEngine::Object::StaticScriptClass()))
        return EventArgument::kObject;
    return EventArgument::kUnsupported;
}
}

bool FireEvent(AnimationEvent& event, AnimationState* state, Vexel::Component& component)
{
    Vexel::GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    // The components are counted once: a function that adds components
    // does not make this walk call them.
    const int count = go->GetComponentCount();
    const int goID = go->GetInstanceID();
    for (int i = 0; i < count; ++i)
    {
        // A function may have destroyed the game object (by a delayed
        // destruction run inside it) or removed components.
        if (Object::IDToPointerNoThreadCheck(goID) != go || i >= go->GetComponentCount())
            break;
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(go->GetComponentPtrAtIndex(i));
        if (behaviour == nullptr)
            continue;
        ScriptingObjectPtr instance = behaviour->GetInstance();
        ScriptingClassPtr klass = behaviour->GetClass();
        if (!instance || klass == nullptr)
            continue;
        ScriptingMethodPtr method = scripting_class_get_method_from_name(klass, event.functionName.c_str(), -1);
        if (!method)
            continue;
        const EventArgument argument = ArgumentOf(method);
        if (argument == EventArgument::kUnsupported)
        {
            ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 "
                                     "or 1 parameters and the parameter can only be: string, float, int, enum, "
                                     "Object and AnimationEvent.",
                                     event.functionName.c_str(), behaviour->GetScriptClassName().c_str()),
                              behaviour);
            continue;
        }
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
        vx::Ref<VexelEngine::AnimationEvent> eventObject;
        switch (argument)
        {
            case EventArgument::kFloat: invocation.AddFloat(event.floatParameter); break;
            case EventArgument::kInt: invocation.AddInt(event.intParameter); break;
            case EventArgument::kString: invocation.AddString(event.stringParameter.c_str()); break;
            case EventArgument::kObject:
                invocation.AddObject(Scripting::GetScriptingWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID()));
                break;
            case EventArgument::kEvent:
                eventObject = vx::New<VexelEngine::AnimationEvent>();
                eventObject->m_Ptr = &event;
                invocation.AddObject(eventObject);
                break;
            default: break;
            }
        {
            // A function written as a coroutine runs its first step here,
            // still inside the event's call.
            DisableImmediateDestructionScope noImmediateDestruction;
            event.stateSender = state;
            ScriptingObjectPtr returned = invocation.Invoke();
            if (returned && Object::IDToPointerNoThreadCheck(behaviour->GetInstanceID()) == behaviour)
                behaviour->HandleCoroutineReturnValue(method, returned);
            event.stateSender = nullptr;
        }
        // The script object no longer refers to the event once the call is
        // over: the event belongs to the clip.
        if (eventObject)
            eventObject->m_Ptr = nullptr;
    }
    return true;
}
