// WebCamDevice's registration and its native form (see WebCamDevice.h).
#include "ScriptAPI/VexelEngine/WebCamDevice.h"

#include <cstring>
#include <string>

namespace VexelEngine
{
VX_REGISTER_CLASS(WebCamDevice, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Name, vx::kFieldPrivate);
    VX_FIELD(m_Flags, vx::kFieldPrivate);
    VX_METHOD(get_name);
    VX_METHOD(get_isFrontFacing);
}

WebCamDeviceNative ToNative(const WebCamDevice& device)
{
    WebCamDeviceNative native;
    native.m_Flags = device.m_Flags;
    if (!device.m_Name.IsNull())
    {
        const std::string utf8 = device.m_Name.ToUTF8();
        native.m_Name = new char[utf8.size() + 1];
        std::memcpy(native.m_Name, utf8.c_str(), utf8.size() + 1);
    }
    return native;
}

WebCamDevice FromNative(const WebCamDeviceNative& native)
{
    WebCamDevice device;
    device.m_Name = vx::String(static_cast<const char*>(native.m_Name));
    device.m_Flags = native.m_Flags;
    return device;
}

void FreeNative(WebCamDeviceNative& native)
{
    delete[] native.m_Name;
    native.m_Name = nullptr;
}
}  // namespace VexelEngine
