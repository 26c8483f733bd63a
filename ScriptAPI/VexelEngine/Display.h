// Display: the screens the player draws to, as scripts see them. The list
// starts as one placeholder display without a native screen, so that
// Display.main is usable before the platform reports its screens; the
// platform replaces the list (RecreateDisplayList) once the screens are
// known and whenever they change, and on the next frame fires
// onDisplaysUpdated. Main thread only; the class-level fields are unguarded.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/ScriptDelegate.h"

namespace VexelEngine
{
// A display surface's buffer: instance id 0 and the native buffer handle.
struct RenderBuffer
{
    VX_SCRIPT_STRUCT(RenderBuffer)
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;
};

class DisplaysUpdatedDelegate final : public ScriptDelegate<DisplaysUpdatedDelegate>
{
    VX_SCRIPT_CLASS(DisplaysUpdatedDelegate, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class Display : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Display, vx::ScriptObject)
    Display() = default;
    explicit Display(void* nativeDisplay) : nativeDisplay(nativeDisplay) {}

    static vx::Ref<Display> main() { return _mainDisplay(); }
    static void add_onDisplaysUpdated(const vx::Ref<DisplaysUpdatedDelegate>& handler);
    static void remove_onDisplaysUpdated(const vx::Ref<DisplaysUpdatedDelegate>& handler);

    int32_t systemWidth() const;
    int32_t systemHeight() const;
    int32_t renderingWidth() const;
    int32_t renderingHeight() const;
    RenderBuffer colorBuffer() const;
    RenderBuffer depthBuffer() const;
    void SetRenderingResolution(int32_t width, int32_t height);
    void Activate();

    // Called by the platform layer: one display per native screen handle
    // (pointer-sized integers, as the script runtime passes native pointers),
    // in order; the first becomes the main display. An empty list leaves
    // no displays and raises IndexOutOfRangeException.
    static void RecreateDisplayList(const vx::Ref<vx::Array<intptr_t>>& nativeDisplays);
    // Called by the platform's event delivery the frame after a change.
    static void FireDisplaysUpdated();

    void* nativeDisplay = nullptr;

    // Class-level fields, made on first use as the class constructor would.
    static vx::Ref<vx::Array<vx::Ref<Display>>>& displays();
    static vx::Ref<Display>& _mainDisplay();
    static vx::Ref<DisplaysUpdatedDelegate>& onDisplaysUpdated();
};
}
