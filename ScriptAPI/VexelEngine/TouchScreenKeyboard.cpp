// TouchScreenKeyboard over its native functions.
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/NativeRecordSelf.h"
#include "ScriptAPI/VexelEngine/ScreenBindings.h"

namespace VexelEngine
{
namespace
{
typedef NativeRecordSelf Self;
}

TouchScreenKeyboard::TouchScreenKeyboard(const vx::String& text, TouchScreenKeyboardType keyboardType,
                                         bool autocorrection, bool multiline, bool secure, bool alert,
                                         const vx::String& textPlaceholder)
{
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments = {};
    arguments.keyboardType = uint32_t(keyboardType);
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    // Made on a stand-in: a reference to this handle, still being built,
    // would free it when dropped.
    vx::Ref<vx::NativeOwnedObject> standIn = vx::New<vx::NativeOwnedObject>();
    VX_ICALL("VexelEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(VexelEngine."
             "TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",
             void (*)(Self, TouchScreenKeyboard_InternalConstructorHelperArguments&, ICallString, ICallString))(
        Self(ScriptingObjectPtr(standIn)), arguments, ICallString(text.Object()),
        ICallString(textPlaceholder.Object()));
    m_Ptr = standIn->m_Ptr;
}

TouchScreenKeyboard::~TouchScreenKeyboard() { Destroy(); }

void TouchScreenKeyboard::Destroy()
{
    if (m_Ptr != nullptr)
        m_Ptr = CallOnStandIn(VX_ICALL("VexelEngine.TouchScreenKeyboard::Destroy()", void (*)(Self)), m_Ptr);
}

vx::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(const vx::String& text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline, bool secure, bool alert,
                                                       const vx::String& textPlaceholder)
{
    return vx::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                        textPlaceholder);
}

vx::String TouchScreenKeyboard::text()
{
    return vx::String(
        VX_ICALL("VexelEngine.TouchScreenKeyboard::get_text()", ScriptingStringPtr (*)(Self))(SelfOf(this)));
}

void TouchScreenKeyboard::set_text(const vx::String& value)
{
    VX_ICALL("VexelEngine.TouchScreenKeyboard::set_text(System.String)", void (*)(Self, ICallString))(
        SelfOf(this), ICallString(value.Object()));
}

void TouchScreenKeyboard::set_hideInput(bool value)
{
    VX_ICALL("VexelEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", void (*)(bool))(value);
}

bool TouchScreenKeyboard::active()
{
    return VX_ICALL("VexelEngine.TouchScreenKeyboard::get_active()", bool (*)(Self))(SelfOf(this));
}

void TouchScreenKeyboard::set_active(bool value)
{
    VX_ICALL("VexelEngine.TouchScreenKeyboard::set_active(System.Boolean)", void (*)(Self, bool))(SelfOf(this), value);
}

bool TouchScreenKeyboard::done()
{
    return VX_ICALL("VexelEngine.TouchScreenKeyboard::get_done()", bool (*)(Self))(SelfOf(this));
}

bool TouchScreenKeyboard::wasCanceled()
{
    return VX_ICALL("VexelEngine.TouchScreenKeyboard::get_wasCanceled()", bool (*)(Self))(SelfOf(this));
}

bool TouchScreenKeyboard::isSupported()
{
    switch (int32_t(Application::platform()))
    {
    case 8:   // the iPhone player
    case 11:  // Android
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

VX_REGISTER_ENUM(TouchScreenKeyboardType, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(TouchScreenKeyboard, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(text, "get_text");
    VX_METHOD(set_text);
    VX_METHOD(set_hideInput);
    VX_METHOD_NAMED(active, "get_active");
    VX_METHOD(set_active);
    VX_METHOD_NAMED(done, "get_done");
    VX_METHOD_NAMED(wasCanceled, "get_wasCanceled");
    VX_METHOD_NAMED(isSupported, "get_isSupported");
}
}
