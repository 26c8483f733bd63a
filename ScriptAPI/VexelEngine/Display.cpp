// The script side of Display: the display list and its update event, and
// the members that ask the platform's display manager.
#include "ScriptAPI/VexelEngine/Display.h"

#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
namespace
{
// Width and height are filled together by one native call; both stay 0 if that call writes
// nothing.
struct Extent
{
    int width = 0;
    int height = 0;
};

struct Buffers
{
    RenderBuffer color;
    RenderBuffer depth;
};

Extent SystemExtent(void* nativeDisplay)
{
    Extent extent;
    // The text names the native function by its full signature, so it and the function pointer
    // type beside it must change together: each System.Int32& in the text is an int& in the type.
    VX_ICALL("VexelEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
             void (*)(void*, int&, int&))(nativeDisplay, extent.width, extent.height);
    return extent;
}

Extent RenderingExtent(void* nativeDisplay)
{
    Extent extent;
    VX_ICALL("VexelEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
             void (*)(void*, int&, int&))(nativeDisplay, extent.width, extent.height);
    return extent;
}

// Fetches colour and depth in one native call; a buffer left unwritten keeps instance id 0 and a
// null handle.
Buffers RenderingBuffers(void* nativeDisplay)
{
    Buffers buffers;
    VX_ICALL("VexelEngine.Display::GetRenderingBuffersImpl(System.IntPtr,VexelEngine.RenderBuffer&,"
             "VexelEngine.RenderBuffer&)",
             void (*)(void*, RenderBuffer&, RenderBuffer&))(nativeDisplay, buffers.color, buffers.depth);
    return buffers;
}
}

// Returns the slot itself, not a copy, so that RecreateDisplayList can replace the list by
// assigning through it.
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
    // Starts as the very object at index 0 of the list. The list is read here just once, so a
    // later list does not reach this slot by itself, and RecreateDisplayList has to assign both.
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
    // Combine hands back the delegate to keep, so the result must be stored again; the slot is
    // null until a first handler is added.
    onDisplaysUpdated() = DisplaysUpdatedDelegate::Combine(onDisplaysUpdated(), handler);
}

void Display::remove_onDisplaysUpdated(const vx::Ref<DisplaysUpdatedDelegate>& handler)
{
    onDisplaysUpdated() = DisplaysUpdatedDelegate::Remove(onDisplaysUpdated(), handler);
}

// Each getter asks the native side anew and drops the half it does not need, so reading width and
// then height makes two calls.
int32_t Display::systemWidth() const { return SystemExtent(nativeDisplay).width; }
int32_t Display::systemHeight() const { return SystemExtent(nativeDisplay).height; }
int32_t Display::renderingWidth() const { return RenderingExtent(nativeDisplay).width; }
int32_t Display::renderingHeight() const { return RenderingExtent(nativeDisplay).height; }
RenderBuffer Display::colorBuffer() const { return RenderingBuffers(nativeDisplay).color; }
RenderBuffer Display::depthBuffer() const { return RenderingBuffers(nativeDisplay).depth; }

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
    // The list is stored before its first element is read. With an empty array the index raises
    // after the new list is in place, and the main display keeps its earlier value.
    displays() = list;
    _mainDisplay() = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    // The local reference makes the test and the call use the same delegate, even when a handler
    // adds or removes handlers meanwhile.
    if (vx::Ref<DisplaysUpdatedDelegate> handlers = onDisplaysUpdated())
        handlers->Invoke();
}

VX_REGISTER_CLASS(RenderBuffer, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_RenderTextureInstanceID, vx::kFieldPrivate);
    VX_FIELD(m_BufferPtr, vx::kFieldPrivate);
}
VX_REGISTER_CLASS(DisplaysUpdatedDelegate, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(Display, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(main, "get_main");
    VX_METHOD(add_onDisplaysUpdated);
    VX_METHOD(remove_onDisplaysUpdated);
    // The display reports invoke this method and the next by name, so a rename must also reach the
    // strings in DisplayEvents.cpp.
    VX_METHOD(RecreateDisplayList);
    VX_METHOD(FireDisplaysUpdated);
}
}
