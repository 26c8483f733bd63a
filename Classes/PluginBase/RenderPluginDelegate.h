// The render plug-in delegate: a rendering plug-in attaches one to the
// application controller and the shell calls it at fixed points of surface
// and orientation handling. Every method but mainDisplayInited may be left
// alone (the base does nothing). The array delegate forwards every call to
// its elements in order. No delegate is attached by the shell itself.
#pragma once

#include <memory>
#include <vector>

#include "Classes/PluginBase/LifeCycleListener.h"

struct VexelDisplaySurfaceBase;
struct RenderingSurfaceParams;

class RenderPluginDelegate : public LifeCycleListener
{
public:
    virtual ~RenderPluginDelegate() = default;
    // Stores the main display's surface and subscribes the delegate's
    // life-cycle handlers.
    virtual void mainDisplayInited(VexelDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams&) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onOrientationChange(int) {}
    virtual void onFrameResolved() {}

    VexelDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void mainDisplayInited(VexelDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams& params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onOrientationChange(int orientation) override;
    void onFrameResolved() override;

    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray;
};

// Sends the call to the application controller's render delegate, if one
// is attached.
void AppController_RenderPluginMethod(void (RenderPluginDelegate::*method)());
void AppController_RenderPluginMethodWithArg(void (RenderPluginDelegate::*method)(int), int argument);
void AppController_RenderPluginMethodWithArg(void (RenderPluginDelegate::*method)(const RenderingSurfaceParams&),
                                             const RenderingSurfaceParams& argument);
