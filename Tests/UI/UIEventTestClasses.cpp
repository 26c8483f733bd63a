// The handler and camera stand-in classes of the UI event tests.
#include "Tests/UI/UIEventTestSupport.h"

#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptAPI/VexelEngine/Object.h"

namespace UIEventTests
{
// Appends the note and keeps the record before the hook and the reaction run, so a handler that
// raises or destroys its object has still left its trace. A click on an object named A adds "click
// A".
void NotingBehaviour::Note(const char* event, const vx::Ref<ES::BaseEventData>& data)
{
    Notes().push_back(std::string(event) + " " + get_gameObject()->get_name().ToUTF8());
    LastData() = data;
    if (onEvent != nullptr)
        onEvent(*this, event);
    // The lookup comes after onEvent, so a hook that edits reactions changes what happens for this
    // same event. An event with no entry is only noted.
    auto found = reactions.find(event);
    if (found == reactions.end())
        return;
    switch (found->second)
    {
        case Reaction::None: break;
        case Reaction::Use: data->Use(); break;
        case Reaction::DestroyOwnObject:
            // This destroys the object that owns the running component, so nothing after the
            // switch may touch a member.
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(get_gameObject()));
            break;
        case Reaction::DisableEventSystem: ES::EventSystem::get_current()->set_enabled(false); break;
        case Reaction::DestroyEventSystem:
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(ES::EventSystem::get_current()->get_gameObject()));
            break;
        case Reaction::Raise: throw vx::ArgumentException(vx::String("handler failed"));
    }
}

VX_REGISTER_CLASS(NotingBehaviour, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(Recorder, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(ClickRecorder, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(DragRecorder, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(CameraStandIn, "UIEventTests", "UILibraryTests.dll") {}
}
