// Native rendering plug-ins and the render-event marker.
#include "Runtime/Misc/Plugins.h"

#include <cstddef>

namespace
{
PluginRenderDevice* gPluginRenderDevice = nullptr;
}

void SetPluginRenderDevice(PluginRenderDevice* device)
{
    gPluginRenderDevice = device;
}

dynamic_array<VexelPlugin>& GetPlugins()
{
    static dynamic_array<VexelPlugin> plugins(kMemDynamicArray);
    return plugins;
}

void PluginsRenderMarker(int eventID)
{
    PluginRenderDevice* device = gPluginRenderDevice;
    if (device == nullptr)
        return;
    dynamic_array<VexelPlugin>& plugins = GetPlugins();
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        // Copied out: the callback may grow the table and move its storage.
        void (*renderEvent)(int) = plugins[i].renderEvent;
        if (renderEvent == nullptr)
            continue;
        device->BeforePluginRender();
        renderEvent(eventID);
        device->AfterPluginRender();
    }
}
