// WebCamDevice: the script-facing record of one camera, its name and its
// flags (bit 0: the camera faces the user). Across the native boundary it
// is a C string and the flags: the name goes to native code as a string of
// its own, which the caller frees once the call is over, and comes back as
// a script string.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace VexelEngine
{
struct WebCamDevice
{
    VX_SCRIPT_STRUCT(WebCamDevice)

    vx::String m_Name;
    int32_t m_Flags = 0;

    vx::String get_name() const { return m_Name; }
    bool get_isFrontFacing() const { return (m_Flags & 1) != 0; }
};

// The native form: a null name for a null script string.
struct WebCamDeviceNative
{
    char* m_Name = nullptr;
    int32_t m_Flags = 0;
};

// The name is a new native string (UTF-8): FreeNative frees it.
WebCamDeviceNative ToNative(const WebCamDevice& device);
WebCamDevice FromNative(const WebCamDeviceNative& native);
void FreeNative(WebCamDeviceNative& native);
}  // namespace VexelEngine
