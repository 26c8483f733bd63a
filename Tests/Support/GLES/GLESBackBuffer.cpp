// The shell's back buffer for tests and benchmarks.
#include "Tests/Support/GLES/GLESBackBuffer.h"

#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles30/RenderTextureGLES30.h"

// Makes a framebuffer with its two render buffers, wraps them in the device's surface records and
// takes everything down again. The calls run in the order Create, Report, Destroy, and Report and
// Destroy need the same version, since it picks the functions that make and free the records.
// Create overwrites the stored GL names without deleting them, so a second Create needs a Destroy
// before it.
bool GLESBackBuffer::Create(int width, int height)
{
    m_Width = width;
    m_Height = height;
    gGL.glGenRenderbuffers(1, &m_ColorBuffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, m_ColorBuffer);
    gGL.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    gGL.glGenRenderbuffers(1, &m_DepthBuffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, m_DepthBuffer);
    gGL.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gGL.glGenFramebuffers(1, &m_Framebuffer);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ColorBuffer);
    // Depth and stencil share one packed buffer, so it is attached to both points.
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
    return gGL.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Needs the names and size that Create stored. The two records are first tied to the framebuffer
// and then made the default target.
void GLESBackBuffer::Report(int version)
{
    if (version == 3)
    {
        m_Color = VexelCreateUpdateExternalColorSurfaceGLES30(nullptr, 0, m_ColorBuffer, m_Width, m_Height, true, 1, true);
        m_Depth = VexelCreateUpdateExternalDepthSurfaceGLES30(nullptr, 0, m_DepthBuffer, m_Width, m_Height, true, 1, true);
        internal::RegisterExternalFBOGLES30(m_Color, m_Depth, m_Framebuffer);
        internal::SetExternalDefaultFBOGLES30(m_Color, m_Depth);
        return;
    }
    m_Color = VexelCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, m_ColorBuffer, m_Width, m_Height, true, 1, true);
    m_Depth = VexelCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, m_DepthBuffer, m_Width, m_Height, true, 1, true);
    internal::RegisterExternalFBO(m_Color, m_Depth, m_Framebuffer);
    internal::SetExternalDefaultFBO(m_Color, m_Depth);
}

// On version 3 the GL names are deleted here only if m_Color is null, because otherwise the device
// side owns them and they would be deleted twice.
void GLESBackBuffer::Destroy(int version)
{
    if (version == 3)
    {
        VexelDestroyExternalColorSurfaceGLES30(m_Color);
        VexelDestroyExternalDepthSurfaceGLES30(m_Depth);
        // A device never made took nothing over.
        if (m_Color == nullptr)
        {
            gGL.glDeleteRenderbuffers(1, &m_ColorBuffer);
            gGL.glDeleteRenderbuffers(1, &m_DepthBuffer);
            gGL.glDeleteFramebuffers(1, &m_Framebuffer);
        }
    }
    else
    {
        VexelDestroyExternalColorSurfaceGLES2(m_Color);
        VexelDestroyExternalDepthSurfaceGLES2(m_Depth);
        gGL.glDeleteRenderbuffers(1, &m_ColorBuffer);
        gGL.glDeleteRenderbuffers(1, &m_DepthBuffer);
        gGL.glDeleteFramebuffers(1, &m_Framebuffer);
    }
    // Clearing the records and names lets the same object go through Create and Report again.
    m_Color = m_Depth = nullptr;
    m_ColorBuffer = m_DepthBuffer = m_Framebuffer = 0;
}
