// The legacy animation's script classes: members and their native calls.
#include "ScriptAPI/VexelEngine/Animation.h"

#include "Runtime/Animation/AnimationBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
namespace
{
// Wraps the raw object in the handle type that the Animation bindings take as their first
// argument. The state and event classes below pass this directly instead.
ScriptingObjectPtr AnimationSelf(vx::ScriptObject* self) { return ScriptingObjectPtr(self); }
}

bool AnimationComponent::Play(vx::String animation, PlayMode mode)
{
    // The text identifies the native call by its script signature, and decltype supplies the C++
    // type it is called with. Nothing here compares the two, so a changed binding needs both
    // edited together. Script type names are used: System.String, System.Single for float,
    // System.Int32 for int32_t.
    return VX_ICALL("VexelEngine.Animation::Play(System.String,VexelEngine.PlayMode)",
                    decltype(&Animation_CUSTOM_Play))(AnimationSelf(this), ICallString(animation.Object()), mode);
}

void AnimationComponent::CrossFade(vx::String animation, float fadeLength, PlayMode mode)
{
    // The fade length goes on unchecked; a negative or zero value is left for the binding to
    // handle.
    VX_ICALL("VexelEngine.Animation::CrossFade(System.String,System.Single,VexelEngine.PlayMode)",
             decltype(&Animation_CUSTOM_CrossFade))(AnimationSelf(this), ICallString(animation.Object()), fadeLength, mode);
}

// Goes through a second method that takes the component as an explicit argument. That is why the
// signature text there lists VexelEngine.Animation as a parameter, while the text for Play leaves
// the object out.
void AnimationComponent::Stop() { INTERNAL_CALL_Stop(vx::Ref<AnimationComponent>(this)); }

void AnimationComponent::INTERNAL_CALL_Stop(vx::Ref<AnimationComponent> self)
{
    VX_ICALL("VexelEngine.Animation::INTERNAL_CALL_Stop(VexelEngine.Animation)",
             decltype(&Animation_CUSTOM_INTERNAL_CALL_Stop))(ScriptingObjectPtr(self));
}

bool AnimationComponent::IsPlaying(vx::String name)
{
    return VX_ICALL("VexelEngine.Animation::IsPlaying(System.String)",
                    decltype(&Animation_CUSTOM_IsPlaying))(AnimationSelf(this), ICallString(name.Object()));
}

void AnimationComponent::SyncLayer(int32_t layer) { INTERNAL_CALL_SyncLayer(vx::Ref<AnimationComponent>(this), layer); }

// Same pattern as INTERNAL_CALL_Stop: the component comes first in both the text and the
// arguments, and the layer follows unchanged.
void AnimationComponent::INTERNAL_CALL_SyncLayer(vx::Ref<AnimationComponent> self, int32_t layer)
{
    VX_ICALL("VexelEngine.Animation::INTERNAL_CALL_SyncLayer(VexelEngine.Animation,System.Int32)",
             decltype(&Animation_CUSTOM_INTERNAL_CALL_SyncLayer))(ScriptingObjectPtr(self), layer);
}

vx::Ref<AnimationEnumerator> AnimationComponent::GetEnumerator()
{
    // A new enumerator per call gives each loop a position of its own, so nested loops over one
    // component don't disturb each other.
    return vx::New<AnimationEnumerator>(vx::Ref<AnimationComponent>(this));
}

vx::Ref<AnimationState> AnimationComponent::GetState(vx::String name)
{
    // The binding returns a general script object, so the result is cast to the state class before
    // it reaches the caller.
    return vx::RefCast<AnimationState>(VX_ICALL("VexelEngine.Animation::GetState(System.String)",
                                                decltype(&Animation_CUSTOM_GetState))(AnimationSelf(this),
                                                                                      ICallString(name.Object())));
}

int32_t AnimationComponent::GetStateCount()
{
    return VX_ICALL("VexelEngine.Animation::GetStateCount()", decltype(&Animation_CUSTOM_GetStateCount))(AnimationSelf(this));
}

vx::Ref<AnimationState> AnimationComponent::GetStateAtIndex(int32_t index)
{
    // The index is passed on without being compared with GetStateCount.
    return vx::RefCast<AnimationState>(VX_ICALL("VexelEngine.Animation::GetStateAtIndex(System.Int32)",
                                                decltype(&Animation_CUSTOM_GetStateAtIndex))(AnimationSelf(this), index));
}

// The state is fetched through the component at each read and not kept in the enumerator. If
// states are added or removed during a loop, the same index may give another state.
vx::Ref<vx::ScriptObject> AnimationEnumerator::get_Current() { return m_Outer->GetStateAtIndex(m_CurrentIndex); }

void AnimationState::set_wrapMode(WrapMode value)
{
    // The enum is passed as its own C++ type, while the text must give its full script name,
    // VexelEngine.WrapMode.
    VX_ICALL("VexelEngine.AnimationState::set_wrapMode(VexelEngine.WrapMode)",
             decltype(&AnimationState_Set_Custom_PropWrapMode))(this, value);
}

void AnimationState::set_speed(float value)
{
    VX_ICALL("VexelEngine.AnimationState::set_speed(System.Single)",
             decltype(&AnimationState_Set_Custom_PropSpeed))(this, value);
}

void AnimationEvent::Construct()
{
    // Marks the native data as belonging to this object, which is what makes the destructor
    // release it. The mark is set before Create, so it is already in place if Create throws.
    m_OwnsData = 1;
    Create();
}

void AnimationEvent::Create()
{
    VX_ICALL("VexelEngine.AnimationEvent::Create()", decltype(&AnimationEvent_CUSTOM_Create))(this);
}

// Reached from the destructor when m_OwnsData is set, and also registered for scripts to call. It
// leaves m_OwnsData as it was.
void AnimationEvent::Destroy()
{
    VX_ICALL("VexelEngine.AnimationEvent::Destroy()", decltype(&AnimationEvent_CUSTOM_Destroy))(this);
}

AnimationEvent::~AnimationEvent()
{
    // A finalizer lets no script exception out.
    try
    {
        if (m_OwnsData != 0)
            Destroy();
    }
    catch (...)
    {
    }
}

// The event's accessors keep no copy on the script side: a read or write goes straight to the
// native binding. Text results are wrapped as vx::String, and text arguments go in as ICallString.
vx::String AnimationEvent::get_data()
{
    return vx::String(VX_ICALL("VexelEngine.AnimationEvent::get_data()",
                               decltype(&AnimationEvent_Get_Custom_PropData))(this));
}

void AnimationEvent::set_data(vx::String value)
{
    VX_ICALL("VexelEngine.AnimationEvent::set_data(System.String)",
             decltype(&AnimationEvent_Set_Custom_PropData))(this, ICallString(value.Object()));
}

// Uses bindings separate from those of data, so a change to one pair has to be considered for the
// other.
vx::String AnimationEvent::get_stringParameter()
{
    return vx::String(VX_ICALL("VexelEngine.AnimationEvent::get_stringParameter()",
                               decltype(&AnimationEvent_Get_Custom_PropStringParameter))(this));
}

void AnimationEvent::set_stringParameter(vx::String value)
{
    VX_ICALL("VexelEngine.AnimationEvent::set_stringParameter(System.String)",
             decltype(&AnimationEvent_Set_Custom_PropStringParameter))(this, ICallString(value.Object()));
}

vx::String AnimationEvent::get_functionName()
{
    return vx::String(VX_ICALL("VexelEngine.AnimationEvent::get_functionName()",
                               decltype(&AnimationEvent_Get_Custom_PropFunctionName))(this));
}

void AnimationEvent::set_functionName(vx::String value)
{
    VX_ICALL("VexelEngine.AnimationEvent::set_functionName(System.String)",
             decltype(&AnimationEvent_Set_Custom_PropFunctionName))(this, ICallString(value.Object()));
}

// Plain numbers cross in both directions as they are, without a wrapper or a range check.
float AnimationEvent::get_floatParameter()
{
    return VX_ICALL("VexelEngine.AnimationEvent::get_floatParameter()",
                    decltype(&AnimationEvent_Get_Custom_PropFloatParameter))(this);
}

void AnimationEvent::set_floatParameter(float value)
{
    VX_ICALL("VexelEngine.AnimationEvent::set_floatParameter(System.Single)",
             decltype(&AnimationEvent_Set_Custom_PropFloatParameter))(this, value);
}

int32_t AnimationEvent::get_intParameter()
{
    return VX_ICALL("VexelEngine.AnimationEvent::get_intParameter()",
                    decltype(&AnimationEvent_Get_Custom_PropIntParameter))(this);
}

void AnimationEvent::set_intParameter(int32_t value)
{
    VX_ICALL("VexelEngine.AnimationEvent::set_intParameter(System.Int32)",
             decltype(&AnimationEvent_Set_Custom_PropIntParameter))(this, value);
}

vx::Ref<Object> AnimationEvent::get_objectReferenceParameter()
{
    // The binding's result is cast to Object, the base type named in the setter's signature; a
    // more exact type is up to the caller.
    return vx::RefCast<Object>(VX_ICALL("VexelEngine.AnimationEvent::get_objectReferenceParameter()",
                                        decltype(&AnimationEvent_Get_Custom_PropObjectReferenceParameter))(this));
}

void AnimationEvent::set_objectReferenceParameter(vx::Ref<Object> value)
{
    // The reference is turned into the native handle type, while the signature text names the
    // script type, VexelEngine.Object.
    VX_ICALL("VexelEngine.AnimationEvent::set_objectReferenceParameter(VexelEngine.Object)",
             decltype(&AnimationEvent_Set_Custom_PropObjectReferenceParameter))(this, ScriptingObjectPtr(value));
}

float AnimationEvent::get_time()
{
    return VX_ICALL("VexelEngine.AnimationEvent::get_time()", decltype(&AnimationEvent_Get_Custom_PropTime))(this);
}

void AnimationEvent::set_time(float value)
{
    VX_ICALL("VexelEngine.AnimationEvent::set_time(System.Single)",
             decltype(&AnimationEvent_Set_Custom_PropTime))(this, value);
}

int32_t AnimationEvent::get_messageOptions()
{
    return VX_ICALL("VexelEngine.AnimationEvent::get_messageOptions()",
                    decltype(&AnimationEvent_Get_Custom_PropMessageOptions))(this);
}

void AnimationEvent::set_messageOptions(int32_t value)
{
    // The option crosses as a plain 32-bit integer, but the text must name the script enum,
    // VexelEngine.SendMessageOptions. Values outside the enum aren't caught here.
    VX_ICALL("VexelEngine.AnimationEvent::set_messageOptions(VexelEngine.SendMessageOptions)",
             decltype(&AnimationEvent_Set_Custom_PropMessageOptions))(this, value);
}

vx::Ref<AnimationState> AnimationEvent::get_animationState()
{
    return vx::RefCast<AnimationState>(VX_ICALL("VexelEngine.AnimationEvent::get_animationState()",
                                                decltype(&AnimationEvent_Get_Custom_PropAnimationState))(this));
}


// Both enums appear by these names in the call signatures above, so renaming one means changing
// those texts too.
VX_REGISTER_ENUM(PlayMode, "VexelEngine", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(WrapMode, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS_NAMED(AnimationComponent, "Animation", "VexelEngine", vx::kEngineAssemblyName)
{
    // Play and CrossFade have two forms each, so a bare name would be ambiguous; the member
    // pointer type picks the form. It must match the declaration exactly.
    VX_OVERLOAD(Play, bool (Self::*)(vx::String));
    VX_OVERLOAD(Play, bool (Self::*)(vx::String, PlayMode));
    VX_OVERLOAD(CrossFade, void (Self::*)(vx::String, float));
    VX_OVERLOAD(CrossFade, void (Self::*)(vx::String, float, PlayMode));
    VX_METHOD(Stop);
    VX_METHOD(IsPlaying);
    // The name .NET gives to an indexer's getter, so a script's animation["run"] arrives here with
    // "run".
    VX_METHOD(get_Item);
    VX_METHOD(SyncLayer);
    VX_METHOD(GetEnumerator);
    VX_METHOD(GetState);
    VX_METHOD(GetStateCount);
    VX_METHOD(GetStateAtIndex);
    // The explicit-argument helpers are listed as methods too, beside the public ones that call
    // them.
    VX_METHOD(INTERNAL_CALL_Stop);
    VX_METHOD(INTERNAL_CALL_SyncLayer);
}

VX_REGISTER_CLASS_NAMED(AnimationEnumerator, "Animation/Enumerator", "VexelEngine", vx::kEngineAssemblyName)
{
    // MoveNext and get_Current, registered below, are the interface members that a foreach loop
    // calls: advance first, then read.
    VX_IMPLEMENTS(vx::IEnumeratorClass());
    VX_FIELD(m_Outer);
    VX_FIELD(m_CurrentIndex);
    VX_METHOD(MoveNext);
    VX_METHOD(get_Current);
}

VX_REGISTER_CLASS(AnimationState, "VexelEngine", vx::kEngineAssemblyName)
{
    // Property setters follow the .NET set_ naming, so a script's state.speed = 2 becomes
    // set_speed(2).
    VX_METHOD(set_wrapMode);
    VX_METHOD(set_speed);
}

VX_REGISTER_CLASS(AnimationEvent, "VexelEngine", vx::kEngineAssemblyName)
{
    // Makes Construct the script constructor: new AnimationEvent() sets m_OwnsData and then
    // creates the native data. The accessors below rely on that data.
    VX_CONSTRUCTOR(Construct);
    VX_METHOD(Create);
    VX_METHOD(Destroy);
    VX_METHOD(get_data);
    VX_METHOD(set_data);
    VX_METHOD(get_stringParameter);
    VX_METHOD(set_stringParameter);
    VX_METHOD(get_functionName);
    VX_METHOD(set_functionName);
    VX_METHOD(get_floatParameter);
    VX_METHOD(set_floatParameter);
    VX_METHOD(get_intParameter);
    VX_METHOD(set_intParameter);
    VX_METHOD(get_objectReferenceParameter);
    VX_METHOD(set_objectReferenceParameter);
    VX_METHOD(get_time);
    VX_METHOD(set_time);
    VX_METHOD(get_messageOptions);
    VX_METHOD(set_messageOptions);
    // Registered without a setter, so scripts can read the event's state but not assign it.
    VX_METHOD(get_animationState);
}
}
