// Listener classes of the event tests.
#include "Tests/ScriptAPI/VexelEngine/EventTestClasses.h"

#include <sstream>

namespace eventtest
{
// The log is a single function-local static shared by all the listeners and built on first use.
// Nothing in the listeners empties it, so a test that compares the whole list has to clear it
// before it raises its event.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace
{
void Record(const EngineObject& self, const std::string& call) { Calls().push_back(self.Name() + "." + call); }

// Stream formatting keeps six significant digits and drops trailing zeros, so 1.5f is logged as
// 1.5 and 2.0f as 2, where std::to_string would give 1.500000.
std::string Text(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string NameOf(const vx::Ref<EngineObject>& object) { return object ? object->Name() : "null"; }
}

// The Base. prefix tells this entry apart from the one Listener::OnCount writes, so the log shows
// which overload a lookup picked.
void BaseListener::OnCount(int32_t value) { Record(*this, "Base.OnCount(" + std::to_string(value) + ")"); }
void BaseListener::Hidden() { Record(*this, "Base.Hidden()"); }
void Listener::OnVoid() { Record(*this, "OnVoid()"); }
void Listener::OnInt(int32_t value) { Record(*this, "OnInt(" + std::to_string(value) + ")"); }
void Listener::OnFloat(float value) { Record(*this, "OnFloat(" + Text(value) + ")"); }
void Listener::OnString(vx::String value) { Record(*this, "OnString(" + (value.IsNull() ? "null" : value.ToUTF8()) + ")"); }
void Listener::OnBool(bool value) { Record(*this, std::string("OnBool(") + (value ? "true" : "false") + ")"); }
void Listener::OnObject(vx::Ref<EngineObject> value) { Record(*this, "OnObject(" + NameOf(value) + ")"); }
void Listener::OnTexture(vx::Ref<Texture> value) { Record(*this, "OnTexture(" + NameOf(value) + ")"); }
void Listener::OnPair(float first, int32_t second)
{
    Record(*this, "OnPair(" + Text(first) + "," + std::to_string(second) + ")");
}
void Listener::OnThrow()
{
    // Logged before the throw, so the entry proves that the listener was reached.
    Record(*this, "OnThrow()");
    throw vx::InvalidOperationException(vx::String("listener failed"));
}
// There is no instance to name, so the entry goes in without the "name." part.
void Listener::OnStatic() { Calls().push_back("OnStatic()"); }
void Listener::OnCount(vx::Ref<vx::ScriptObject>) { Record(*this, "OnCount(object)"); }
void Listener::OnlyText(vx::String) { Record(*this, "OnlyText()"); }

vx::Ref<VexelEngine::Events::BaseInvokableCall> RefusingEvent::GetDelegate(const vx::Ref<vx::ScriptObject>& target,
                                                                           const vx::MethodInfo* theFunction)
{
    // Only the name is compared, so every overload of a refused name is refused; theFunction must
    // not be null.
    if (theFunction->name == refusedMethod)
        throw vx::ArgumentException(vx::String("method arguments are incompatible"));
    return VexelEvent<float>::GetDelegate(target, theFunction);
}

VX_REGISTER_CLASS(EngineObject, "EventTests", "EventTests.dll") {}
VX_REGISTER_CLASS(Texture, "EventTests", "EventTests.dll") {}
VX_REGISTER_CLASS(BaseListener, "EventTests", "EventTests.dll")
{
    VX_METHOD(OnCount);
    VX_METHOD(Hidden);
}
VX_REGISTER_CLASS(Listener, "EventTests", "EventTests.dll")
{
    VX_METHOD(OnVoid);
    VX_METHOD(OnInt);
    VX_METHOD(OnFloat);
    VX_METHOD(OnString);
    VX_METHOD(OnBool);
    VX_METHOD(OnObject);
    VX_METHOD(OnTexture);
    VX_METHOD(OnPair);
    VX_METHOD(OnThrow);
    VX_METHOD(OnStatic);
    // Inside Listener this name means the object version alone, as it hides the base's; the int
    // version is registered with BaseListener.
    VX_METHOD(OnCount);
    VX_METHOD(OnlyText);
}
VX_REGISTER_CLASS(RefusingEvent, "EventTests", "EventTests.dll") {}
VX_REGISTER_CLASS(ScoreEvent, "EventTests", "EventTests.dll") {}

const vx::MethodInfo* MethodOf(const vx::ScriptClass& klass, const char* name, int parameterCount)
{
    return klass.FindMethod(name, parameterCount);
}

vx::Ref<VexelEngine::Events::PersistentCall> AddStoredCall(VexelEngine::Events::VexelEventBase& event,
                                                           const vx::Ref<vx::ScriptObject>& target, const char* method,
                                                           VexelEngine::Events::PersistentListenerMode mode)
{
    auto call = vx::New<VexelEngine::Events::PersistentCall>();
    // SetField writes through a pointer cast to the type of the value it is given, so each value
    // must already have the field's own type: hence the vx::String and the int32_t cast.
    SetField(*call, "m_Target", target);
    SetField(*call, "m_MethodName", vx::String(method));
    SetField(*call, "m_Mode", int32_t(mode));
    event.PersistentCalls()->Calls()->Add(call);
    return call;
}
}
