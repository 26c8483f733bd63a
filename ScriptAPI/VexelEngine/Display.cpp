// The script side of Display: the display list and its update event, and
// the members that ask the platform's display manager.
#include "ScriptAPI/VexelEngine/Display.h"

#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
namespace
{
void SystemExtent(void* nativeDisplay, int& width, int& height)
{
    VX_ICALL("VexelEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
             void (*)(void*, int&, int&))(nativeDisplay, width, height);
}

void RenderingExtent(void* nativeDisplay, int& width, int& height)
{
    VX_ICALL("VexelEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
             void (*)(void*, int&, int&))(nativeDisplay, width, height);
}

void RenderingBuffers(void* nativeDisplay, RenderBuffer& color, RenderBuffer& depth)
{
    VX_ICALL("VexelEngine.Display::GetRenderingBuffersImpl(System.IntPtr,VexelEngine.RenderBuffer&,"
             "VexelEngine.RenderBuffer&)",
             void (*)(void*, RenderBuffer&, RenderBuffer&))(nativeDisplay, color, depth);
}
}

vx::Ref<vx::Array<vx::Ref<Display>>>& Display::displays()
{
    static vx::Ref<vx::Array<vx::Ref<Display>>> list = [] {
        vx::Ref<vx::Array<vx::Ref<Display>>> placeholder = vx::New<vx::Array<vx::Ref<Display>>>(1);
        (*placeholder)[0] = vx::New<Display>();
        return placeholder;
    }();
    return list;
}

vx::Ref<Display>& Display::_mainDisplay()
{
    static vx::Ref<Display> mainDisplay = (*displays())[0];
    return mainDisplay;
}

vx::Ref<DisplaysUpdatedDelegate>& Display::onDisplaysUpdated()
{
    static vx::Ref<DisplaysUpdatedDelegate> handlers;
    return handlers;
}

void Display::add_onDisplaysUpdated(const vx::Ref<DisplaysUpdatedDelegate>& handler)
{
    onDisplaysUpdated() = DisplaysUpdatedDelegate::Combine(onDisplaysUpdated(), handler);
}

void Display::remove_onDisplaysUpdated(const vx::Ref<DisplaysUpdatedDelegate>& handler)
{
    onDisplaysUpdated() = DisplaysUpdatedDelegate::Remove(onDisplaysUpdated(), handler);
}

int32_t Display::systemWidth() const
{
    int width = 0, height = 0;
    SystemExtent(nativeDisplay, width, height);
    return width;
}

int32_t Display::systemHeight() const
{
    int width = 0, height = 0;
    SystemExtent(nativeDisplay, width, height);
    return height;
}

int32_t Display::renderingWidth() const
{
    int width = 0, height = 0;
    RenderingExtent(nativeDisplay, width, height);
    return width;
}

int32_t Display::renderingHeight() const
{
    int width = 0, height = 0;
    RenderingExtent(nativeDisplay, width, height);
    return height;
}

RenderBuffer Display::colorBuffer() const
{
    RenderBuffer color, depth;
    RenderingBuffers(nativeDisplay, color, depth);
    return color;
}

RenderBuffer Display::depthBuffer() const
{
    RenderBuffer color, depth;
    RenderingBuffers(nativeDisplay, color, depth);
    return depth;
}

void Display::SetRenderingResolution(int32_t width, int32_t height)
{
    VX_ICALL("VexelEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)",
             void (*)(void*, int, int))(nativeDisplay, width, height);
}

void Display::Activate()
{
    VX_ICALL("VexelEngine.Display::ActivateDisplayImpl(System.IntPtr)", void (*)(void*))(nativeDisplay);
}

void Display::RecreateDisplayList(const vx::Ref<vx::Array<intptr_t>>& nativeDisplays)
{
    const int count = nativeDisplays->Length();
    vx::Ref<vx::Array<vx::Ref<Display>>> list = vx::New<vx::Array<vx::Ref<Display>>>(count);
    for (int i = 0; i < count; ++i)
        (*list)[i] = vx::New<Display>(reinterpret_cast<void*>((*nativeDisplays)[i]));
    displays() = list;
    _mainDisplay() = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    if (vx::Ref<DisplaysUpdatedDelegate> handlers = onDisplaysUpdated())
        handlers->Invoke();
}

VX_REGISTER_CLASS(DisplaysUpdatedDelegate, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(Display, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(main, "get_main");
    VX_METHOD(add_onDisplaysUpdated);
    VX_METHOD(remove_onDisplaysUpdated);
    VX_METHOD(RecreateDisplayList);
    VX_METHOD(FireDisplaysUpdated);
}
}
