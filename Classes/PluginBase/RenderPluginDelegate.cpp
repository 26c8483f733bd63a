// The render plug-in delegates (see RenderPluginDelegate.h).
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include "Classes/VexelAppController.h"

// Links a rendering plug-in to the shell: the free functions at the end look up the controller's
// delegate and call the given member on it, and an array delegate passes that call on to its
// elements. The base mainDisplayInited subscribes the life-cycle handlers, so they must be set
// before it runs. The surface is kept as a plain pointer and is not owned here.
void RenderPluginDelegate::mainDisplayInited(VexelDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    VexelRegisterLifeCycleListener(this);
}

void RenderPluginArrayDelegate::mainDisplayInited(VexelDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    // Elements must not be null, and none may add to or remove from delegateArray during the call,
    // since that can invalidate the loop's iterators.
    for (const auto& element : delegateArray)
        element->mainDisplayInited(surface);
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams& params)
{
    for (const auto& element : delegateArray)
        element->onBeforeMainDisplaySurfaceRecreate(params);
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    for (const auto& element : delegateArray)
        element->onAfterMainDisplaySurfaceRecreate();
}

void RenderPluginArrayDelegate::onOrientationChange(int orientation)
{
    for (const auto& element : delegateArray)
        element->onOrientationChange(orientation);
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    for (const auto& element : delegateArray)
        element->onFrameResolved();
}

namespace
{
// No controller (a display driven on its own) has no delegate either.
RenderPluginDelegate* AttachedDelegate()
{
    VexelAppController* controller = GetAppControllerPtr();
    return controller != nullptr ? controller->renderDelegate() : nullptr;
}
}  // namespace

void AppController_RenderPluginMethod(void (RenderPluginDelegate::*method)())
{
    // A call through a member pointer is still virtual, so &RenderPluginDelegate::onFrameResolved
    // reaches the attached object's override.
    if (RenderPluginDelegate* delegate = AttachedDelegate())
        (delegate->*method)();
}

void AppController_RenderPluginMethodWithArg(void (RenderPluginDelegate::*method)(int), int argument)
{
    if (RenderPluginDelegate* delegate = AttachedDelegate())
        (delegate->*method)(argument);
}

void AppController_RenderPluginMethodWithArg(void (RenderPluginDelegate::*method)(const RenderingSurfaceParams&),
                                             const RenderingSurfaceParams& argument)
{
    if (RenderPluginDelegate* delegate = AttachedDelegate())
        (delegate->*method)(argument);
}
