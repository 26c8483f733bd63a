// Grab passes drawn by the cameras: the pass keeps the grab textures of the
// camera being rendered; this side finds that camera, lends the textures
// from the temporary-texture pool and copies the screen into them.
#include "Runtime/Camera/CameraGrabPass.h"

#include "External/facetry/Library/ShaderPass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
// Implements the grab-pass service interface on top of the render manager, the temporary-texture
// pool and RenderTexture. A pass can ask for the current camera's sizes, borrow a texture, copy
// pixels into it, publish it as a global shader texture and hand it back. Textures cross the
// interface as opaque GrabTexture handles that are really RenderTexture pointers. One static
// instance serves all passes and holds no state of its own.
RenderTexture* ToRenderTexture(Facetry::GrabPassServices::GrabTexture texture)
{
    return reinterpret_cast<RenderTexture*>(texture);
}

class CameraGrabPassServices : public Facetry::GrabPassServices
{
public:
    // Returns false with the output untouched when there is no render manager or no camera is
    // current, so the caller must test the result before reading it.
    bool GetCurrentCamera(CameraInfo& out) override
    {
        RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return false;
        const RenderTexture* active = RenderTexture::GetActive();
        out.hasActiveRenderTexture = active != nullptr;
        out.renderTextureWidth = active != nullptr ? active->GetWidth() : 0;
        out.renderTextureHeight = active != nullptr ? active->GetHeight() : 0;
        // Only the size of this rectangle is passed on; the position on the target comes from
        // GetRenderRectangle, through the viewport below.
        const Rectf rect = camera->GetCameraRect(true);
        out.rectWidth = rect.width;
        out.rectHeight = rect.height;
        RectfToViewport(camera->GetRenderRectangle(), out.viewport);
        out.hdr = camera->GetUsingHDR();
        out.projection = camera->GetProjectionMatrix();
        return true;
    }

    // Null without a pool. A texture obtained here stays borrowed until ReleaseTempBuffer returns
    // it.
    GrabTexture GetTempBuffer(int width, int height, int format) override
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        if (pool == nullptr)
            return nullptr;
        RenderTexture* texture = pool->GetTempBuffer(width, height, kDepthFormat24, format, 0, kRTReadWriteDefault, 1);
        return reinterpret_cast<GrabTexture>(texture);
    }

    void ReleaseTempBuffer(GrabTexture texture) override
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(ToRenderTexture(texture));
    }

    // The handle must be non-null, as it is dereferenced at once; the caller has to check what
    // GetTempBuffer gave it.
    void GrabPixels(GrabTexture texture, const int viewport[4]) override
    {
        RenderTexture* target = ToRenderTexture(texture);
        target->GrabPixels(viewport[0], viewport[1], viewport[2], viewport[3]);
        target->CorrectVerticalTexelSize(false);
    }

    Facetry::TexEnv* PublishAsGlobalTexture(GrabTexture texture, Facetry::FastPropertyName name) override
    {
        RenderTexture* target = ToRenderTexture(texture);
        // Set on each publish, so that the sampling does not depend on the state in which the pool
        // lent the texture.
        target->SetFilterMode(kTexFilterBilinear);
        return target->SetGlobalProperty(name);
    }
};

CameraGrabPassServices gCameraGrabPassServices;
}  // namespace

void InstallCameraGrabPassServices()
{
    Facetry::SetGrabPassServices(&gCameraGrabPassServices);
}

// Clears the services only while this instance is still the installed one, so a replacement set by
// other code survives.
void RemoveCameraGrabPassServices()
{
    if (Facetry::GetGrabPassServices() == &gCameraGrabPassServices)
        Facetry::SetGrabPassServices(nullptr);
}
