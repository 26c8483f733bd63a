// The native functions behind the script class WWW: starting a request,
// its state, bytes, error, response headers, a texture from the download,
// its decompression priority, and letting go of it. The script object
// holds one reference of its request in m_Ptr until DestroyWWW.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class WWW;

typedef ScriptingObjectWithIntPtrField<WWW> ScriptWWW;

void WWW_CUSTOM_InitWWW(ScriptWWW self, ICallString url, vx::Ref<vx::Array<uint8_t>> postData,
                        vx::Ref<vx::Array<vx::String>> headers);
void WWW_CUSTOM_DestroyWWW(ScriptWWW self, bool cancel);
// These raise NullReferenceException "WWW class has already been
// disposed." when the object has no request.
bool WWW_Get_Custom_PropIsDone(ScriptWWW self);
ScriptingStringPtr WWW_Get_Custom_PropError(ScriptWWW self);
ScriptingStringPtr WWW_Get_Custom_PropResponseHeadersString(ScriptWWW self);
vx::Ref<vx::Array<uint8_t>> WWW_Get_Custom_PropBytes(ScriptWWW self);
ScriptingObjectPtr WWW_CUSTOM_GetTexture(ScriptWWW self, bool markNonReadable);
void WWW_Set_Custom_PropThreadPriority(ScriptWWW self, int32_t priority);
