// The script side of Application, SystemInfo, iPhone, Screen and
// QualitySettings: each member forwards to its native function.
#include "ScriptAPI/VexelEngine/Application.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace VexelEngine
{
// Turns script calls on the application, device, screen and quality classes into native calls
// looked up by their full script signature. Strings leave as raw script objects through Object()
// and come back wrapped in vx::String; enums cross as plain ints and are cast on return. Shorter
// overloads fill in defaults and call the longer ones. Logging also runs the other way:
// RegisterLogCallback keeps the handler in s_LogCallback and switches native forwarding on, after
// which CallLogCallback receives each forwarded message.
void Application::LoadLevel(const vx::String& name)
{
    // Sends index -1, a non-additive load and completion by the next frame. The returned operation
    // is dropped, so a script that wants to follow the load, or notice a null result, has to call
    // LoadLevelAsync itself.
    LoadLevelAsync(name, -1, false, true);
}

vx::Ref<vx::ScriptObject> Application::LoadLevelAsync(const vx::String& monoLevelName, int32_t index, bool additive,
                                                      bool mustCompleteNextFrame)
{
    // The function type is written out by hand, and nothing on this line ties it to the native
    // declaration. A change to the native parameters has to be repeated here, in both the type and
    // the signature text.
    return VX_ICALL("VexelEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
                    ScriptingObjectPtr (*)(ScriptingStringPtr, int, bool, bool))(monoLevelName.Object(), index, additive,
                                                                                 mustCompleteNextFrame);
}

void Application::Quit()
{
    VX_ICALL("VexelEngine.Application::Quit()", void (*)())();
}

bool Application::isPlaying()
{
    return VX_ICALL("VexelEngine.Application::get_isPlaying()", bool (*)())();
}

bool Application::isEditor()
{
    return VX_ICALL("VexelEngine.Application::get_isEditor()", bool (*)())();
}

RuntimePlatform Application::platform()
{
    // The cast does no range check: 8 becomes REvudoVaveri, and a number without an enumerator
    // passes through unchanged.
    return RuntimePlatform(VX_ICALL("VexelEngine.Application::get_platform()", int (*)())());
}

void Application::CaptureScreenshot(const vx::String& filename)
{
    // A superSize of 0 is the default, so both overloads share one native call.
    CaptureScreenshot(filename, 0);
}

void Application::CaptureScreenshot(const vx::String& filename, int32_t superSize)
{
    VX_ICALL("VexelEngine.Application::CaptureScreenshot(System.String,System.Int32)",
             void (*)(ScriptingStringPtr, int))(filename.Object(), superSize);
}

void Application::runInBackground(bool value)
{
    VX_ICALL("VexelEngine.Application::set_runInBackground(System.Boolean)", void (*)(bool))(value);
}

vx::String Application::persistentDataPath()
{
    return vx::String(VX_ICALL("VexelEngine.Application::get_persistentDataPath()", ScriptingStringPtr (*)())());
}

void Application::OpenURL(const vx::String& url)
{
    VX_ICALL("VexelEngine.Application::OpenURL(System.String)", void (*)(ScriptingStringPtr))(url.Object());
}

SystemLanguage Application::systemLanguage()
{
    return SystemLanguage(VX_ICALL("VexelEngine.Application::get_systemLanguage()", int (*)())());
}

void Application::RegisterLogCallback(const vx::Ref<LogCallback>& handler)
{
    // Replaces any earlier handler, as only one is held. It is stored before forwarding is
    // switched on, so a message that arrives straight after the switch already finds it. When null
    // is passed, the handler is cleared first, and a message arriving in between is dropped by the
    // null check in CallLogCallback.
    s_LogCallback = handler;
    // Whether the handler is set decides the switch: registering null sends (false, false), and
    // the native side then registers no forwarder.
    SetLogCallbackDefined(bool(handler), false);
}

void Application::SetLogCallbackDefined(bool defined, bool threaded)
{
    VX_ICALL("VexelEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)",
             void (*)(bool, bool))(defined, threaded);
}

void Application::CallLogCallback(const vx::String& logString, const vx::String& stackTrace, int32_t type)
{
    // A local reference keeps the handler alive should it unregister itself.
    if (vx::Ref<LogCallback> handler = s_LogCallback)
        handler->Invoke(logString, stackTrace, LogType(type));
}

void Application::ReplyToUserAuthorizationRequest(bool reply)
{
    // Without an explicit choice the answer is sent with remember set to false.
    ReplyToUserAuthorizationRequest(reply, false);
}

void Application::ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    VX_ICALL("VexelEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)",
             void (*)(bool, bool))(reply, remember);
}

int32_t Application::GetUserAuthorizationRequestMode()
{
    // The result is a set of UserAuthorization bits for the pending request: 1 is WebCam, 2 is
    // Microphone, and 3 means both.
    return GetUserAuthorizationRequestMode_Internal();
}

int32_t Application::GetUserAuthorizationRequestMode_Internal()
{
    return VX_ICALL("VexelEngine.Application::GetUserAuthorizationRequestMode_Internal()", int (*)())();
}

vx::String SystemInfo::deviceUniqueIdentifier()
{
    return vx::String(
        VX_ICALL("VexelEngine.SystemInfo::get_deviceUniqueIdentifier()", ScriptingStringPtr (*)())());
}

vx::String SystemInfo::deviceName()
{
    return vx::String(VX_ICALL("VexelEngine.SystemInfo::get_deviceName()", ScriptingStringPtr (*)())());
}

bool SystemInfo::supportsGyroscope()
{
    return VX_ICALL("VexelEngine.SystemInfo::get_supportsGyroscope()", bool (*)())();
}

iPhoneGeneration iPhone::generation()
{
    return iPhoneGeneration(VX_ICALL("VexelEngine.iPhone::get_generation()", int (*)())());
}

int32_t Screen::width()
{
    return VX_ICALL("VexelEngine.Screen::get_width()", int (*)())();
}

int32_t Screen::height()
{
    return VX_ICALL("VexelEngine.Screen::get_height()", int (*)())();
}

float Screen::dpi()
{
    return VX_ICALL("VexelEngine.Screen::get_dpi()", float (*)())();
}

ScreenOrientation Screen::orientation()
{
    return ScreenOrientation(VX_ICALL("VexelEngine.Screen::get_orientation()", int (*)())());
}

void Screen::sleepTimeout(int32_t value)
{
    VX_ICALL("VexelEngine.Screen::set_sleepTimeout(System.Int32)", void (*)(int))(value);
}

void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    // The index is passed on as given, with no range check on this side.
    VX_ICALL("VexelEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)",
             void (*)(int, bool))(index, applyExpensiveChanges);
}

ColorSpace QualitySettings::activeColorSpace()
{
    // The number must stay signed on its way here, because -1 is a real value,
    // ColorSpace::Uninitialized.
    return ColorSpace(VX_ICALL("VexelEngine.QualitySettings::get_activeColorSpace()", int (*)())());
}


VX_REGISTER_CLASS(Resolution, "VexelEngine", vx::kEngineAssemblyName)
{
    // The C++ members are public, but they are registered as private, so scripts are meant to go
    // through the accessors below.
    VX_FIELD(m_Width, vx::kFieldPrivate);
    VX_FIELD(m_Height, vx::kFieldPrivate);
    VX_FIELD(m_RefreshRate, vx::kFieldPrivate);
    // Getter and setter are overloads of one C++ name, so the cast picks one by its signature. The
    // text gives it the get_ or set_ name that script property accessors carry.
    builder.Method<static_cast<int32_t (Resolution::*)() const>(&Resolution::width)>("get_width");
    builder.Method<static_cast<void (Resolution::*)(int32_t)>(&Resolution::width)>("set_width");
    builder.Method<static_cast<int32_t (Resolution::*)() const>(&Resolution::height)>("get_height");
    builder.Method<static_cast<void (Resolution::*)(int32_t)>(&Resolution::height)>("set_height");
    builder.Method<static_cast<int32_t (Resolution::*)() const>(&Resolution::refreshRate)>("get_refreshRate");
    builder.Method<static_cast<void (Resolution::*)(int32_t)>(&Resolution::refreshRate)>("set_refreshRate");
}

// Registers the delegate type by name alone, with no fields or methods listed.
VX_REGISTER_CLASS(LogCallback, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(Application, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(LoadLevel);
    VX_METHOD(LoadLevelAsync);
    VX_METHOD(Quit);
    // The C++ name has no get_ prefix, so the accessor name that scripts use is given separately.
    VX_METHOD_NAMED(isPlaying, "get_isPlaying");
    VX_METHOD_NAMED(isEditor, "get_isEditor");
    // The function type selects the overload; the bare name would be ambiguous.
    VX_OVERLOAD(CaptureScreenshot, void (*)(const vx::String&));
    VX_OVERLOAD(CaptureScreenshot, void (*)(const vx::String&, int32_t));
    VX_METHOD_NAMED(runInBackground, "set_runInBackground");
    VX_METHOD_NAMED(persistentDataPath, "get_persistentDataPath");
    VX_METHOD(OpenURL);
    VX_METHOD(RegisterLogCallback);
    VX_METHOD(SetLogCallbackDefined);
    // The native log forwarder finds this method by the text "CallLogCallback", so renaming it
    // here without changing the forwarder would silently stop log delivery.
    VX_METHOD(CallLogCallback);
    VX_OVERLOAD(ReplyToUserAuthorizationRequest, void (*)(bool));
    VX_OVERLOAD(ReplyToUserAuthorizationRequest, void (*)(bool, bool));
    VX_METHOD(GetUserAuthorizationRequestMode);
    VX_METHOD(GetUserAuthorizationRequestMode_Internal);
}

VX_REGISTER_CLASS(SystemInfo, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(deviceUniqueIdentifier, "get_deviceUniqueIdentifier");
    VX_METHOD_NAMED(deviceName, "get_deviceName");
    VX_METHOD_NAMED(supportsGyroscope, "get_supportsGyroscope");
}

VX_REGISTER_CLASS(iPhone, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(Screen, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(width, "get_width");
    VX_METHOD_NAMED(height, "get_height");
    VX_METHOD_NAMED(dpi, "get_dpi");
    // Registered as a setter only, so scripts can write the timeout but have no getter for it.
    VX_METHOD_NAMED(sleepTimeout, "set_sleepTimeout");
}
VX_REGISTER_CLASS(QualitySettings, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(SetQualityLevel);
}
}
