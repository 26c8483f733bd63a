// The capability record's defaults and the flag derived after the device
// filled it.
#include "Runtime/Shaders/GraphicsCaps.h"

#include "Runtime/GfxDevice/opengles/ContextGLES.h"

GraphicsCaps gGraphicsCaps;

GraphicsCaps::GraphicsCaps()
{
    for (TextureFormat format = 0; format <= kTexFormatBGRA32; ++format)
        supportsTextureFormat[format] = true;
    supportsRenderTextureFormat[kRTFormatDefault] = true;
    supportsRenderTextureFormat[kRTFormatDefaultHDR] = true;
}

void GraphicsCaps::SharedCapsPostInitialize()
{
    const int memoryMB = systeminfo::GetPhysicalMemoryMB();
    hasPrePassRenderLoop = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[kRTFormatDepth] &&
                           hasStencilInDepthTexture && hasStencil && (memoryMB == 0 || memoryMB >= 450);
}
