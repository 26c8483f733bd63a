// Native bodies of Application, SystemInfo and iPhone, and the engine
// log's forwarder to the script log handler.
#include "ScriptAPI/VexelEngine/ApplicationBindings.h"

#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/OpenURL.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/UserAuthorizationManager.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/ApplicationServices.h"

namespace
{
// Answers the script-side calls by delegating to the host, player and authorization services,
// converting script strings to UTF-8 on the way in and UTF-8 to new script strings on the way out.
// Log messages take the opposite path: once SetLogCallbackDefined has registered
// ForwardLogToScriptHandler, it invokes the script method CallLogCallback, which passes the
// message to the stored handler.
std::string ToUTF8(const ScriptingStringPtr& text)
{
    return vx::String(text).ToUTF8();
}
}

void ForwardLogToScriptHandler(const std::string& message, const std::string& stackTrace, LogType type)
{
    // Messages logged while the scripts are still being set up, or after
    // their manager is gone, have no script side to go to.
    if (GetMonoManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation(&VexelEngine::Application::StaticScriptClass(), "CallLogCallback");
    // If the script class has no such method, the message is dropped without a report.
    if (invocation.method.IsNull())
        return;
    // Arguments are added in the order of CallLogCallback's parameters: message, stack trace,
    // type. Going through c_str() ends each text at its first zero byte.
    invocation.AddString(message.c_str());
    invocation.AddString(stackTrace.c_str());
    // The type travels as a number and is cast back on the script side, so LogType::Warning is
    // sent as 2.
    invocation.AddInt(static_cast<int32_t>(type));
    invocation.Invoke();
}

bool Application_Get_Custom_PropIsEditor()
{
    // A constant: these bodies serve the player, so scripts never see themselves running in an
    // editor.
    return false;
}

bool Application_Get_Custom_PropIsPlaying()
{
    return IsPlayerWorldPlaying();
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationManager().GetPendingRequest();
}

ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    return scripting_string_new(GetPersistentDataPathApplicationSpecific().c_str());
}

void Application_CUSTOM_OpenURL(ScriptingStringPtr url)
{
    OpenURL(ToUTF8(url));
}

void Application_CUSTOM_Quit()
{
    RequestPlayerQuit();
}

void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply, remember);
}

void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded)
{
    // Passing false registers a null pointer in place of the forwarder, so script code is no
    // longer called for log messages.
    RegisterLogCallback(defined ? &ForwardLogToScriptHandler : nullptr, threaded);
}

void Application_Set_Custom_PropRunInBackground(bool value)
{
    SetPlayerRunInBackground(value);
}

ScriptingObjectPtr Application_CUSTOM_LoadLevelAsync(ScriptingStringPtr levelName, int index, bool additive,
                                                     bool mustCompleteNextFrame)
{
    // LoadLevel("Cave") arrives here as "Cave", -1, false, true. The queued operation is returned
    // as it is, including null.
    return QueueLevelLoad(ToUTF8(levelName), index, additive, mustCompleteNextFrame);
}

int Application_Get_Custom_PropPlatform()
{
    // Application::platform casts this number directly, so it must follow the RuntimePlatform
    // numbering.
    return systeminfo::GetRuntimePlatform();
}

int Application_Get_Custom_PropSystemLanguage()
{
    return systeminfo::GetSystemLanguage();
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName()
{
    return scripting_string_new(systeminfo::GetDeviceName().c_str());
}

bool SystemInfo_Get_Custom_PropSupportsGyroscope()
{
    return IsGyroAvailable();
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return scripting_string_new(systeminfo::GetDeviceUniqueIdentifier().c_str());
}

int iPhone_Get_Custom_PropGeneration()
{
    // Must follow the iPhoneGeneration numbering, where 13 is iPhone5 and 10001 is iPhoneUnknown.
    return iphone::GetDeviceGeneration();
}
