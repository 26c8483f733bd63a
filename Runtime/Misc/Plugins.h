// The table of native rendering plug-ins and the render-event marker that
// the graphics device forwards to them. Nothing in the player adds
// plug-ins, so the table stays empty unless a host registers one.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"

struct VexelPlugin
{
    // The first two entry points are kept for the table's shape; only the
    // render-event callback is called by the engine.
    void (*entryPoint1)() = nullptr;
    void (*entryPoint2)() = nullptr;
    void (*renderEvent)(int eventID) = nullptr;
};

// The graphics device's part in a plug-in's drawing: save its state before
// and restore it after. The graphics device registers itself while it
// exists; null means there is no device.
class PluginRenderDevice
{
public:
    virtual ~PluginRenderDevice() = default;
    virtual void BeforePluginRender() = 0;
    virtual void AfterPluginRender() = 0;
};
void SetPluginRenderDevice(PluginRenderDevice* device);

// The table, under the dynamic-array label.
dynamic_array<VexelPlugin>& GetPlugins();

// Hands the event id to every plug-in that has a render-event callback,
// with the device's state saved around each call. A callback may change the
// table; its size is read again after each one.
void PluginsRenderMarker(int eventID);
