// The native functions behind Application, SystemInfo and iPhone: the
// bodies the native-function registry enters under
// "VexelEngine.Application::...", "VexelEngine.SystemInfo::..." and
// "VexelEngine.iPhone::...", and the forwarder that hands engine log
// messages to the script log handler.
#pragma once

#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LogAssert.h"

// ---- Log forwarding -------------------------------------------------------

// The engine log's callback while a script log handler is registered:
// invokes Application.CallLogCallback (message, stack trace, type); does
// nothing while there is no script manager.
void ForwardLogToScriptHandler(const std::string& message, const std::string& stackTrace, LogType type);

// ---- Native bodies --------------------------------------------------------

bool Application_Get_Custom_PropIsEditor();
bool Application_Get_Custom_PropIsPlaying();
int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal();
ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath();
void Application_CUSTOM_OpenURL(ScriptingStringPtr url);
void Application_CUSTOM_Quit();
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool reply, bool remember);
void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded);
void Application_Set_Custom_PropRunInBackground(bool value);
ScriptingObjectPtr Application_CUSTOM_LoadLevelAsync(ScriptingStringPtr levelName, int index, bool additive,
                                                     bool mustCompleteNextFrame);
int Application_Get_Custom_PropPlatform();
int Application_Get_Custom_PropSystemLanguage();

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName();
bool SystemInfo_Get_Custom_PropSupportsGyroscope();
ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier();

int iPhone_Get_Custom_PropGeneration();
