// The shell's back buffer as tests and benchmarks make it: an RGBA8 colour
// and a packed 24-bit depth / 8-bit stencil render buffer in a framebuffer
// object, reported to the device through the external-surface functions.
//
// On OpenGL ES 3 the shell hands its render buffers and framebuffer to the
// device: the surface records delete the render buffers and the device's
// framebuffer objects the framebuffer. On OpenGL ES 2 they stay with the
// shell, which deletes them itself.
#pragma once

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

class GLESBackBuffer
{
public:
    // Makes the buffers and leaves the framebuffer bound; false when it is
    // not complete.
    bool Create(int size) { return Create(size, size); }
    bool Create(int width, int height);
    // Reports the buffers to the current device of the version.
    void Report(int version);
    // The surface records go, and the GL objects the shell still owns.
    void Destroy(int version);

    GLuint Framebuffer() const { return m_Framebuffer; }
    GLuint ColorBuffer() const { return m_ColorBuffer; }
    GLuint DepthBuffer() const { return m_DepthBuffer; }

private:
    int m_Width = 0;
    int m_Height = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_ColorBuffer = 0;
    GLuint m_DepthBuffer = 0;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
};
