// The capability flag derived once the device has filled the record.
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

void GraphicsCaps::SharedCapsPostInitialize()
{
    const int memoryMB = systeminfo::GetPhysicalMemoryMB();
    hasPrePassRenderLoop = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[kRTFormatDepth] &&
                           hasStencilInDepthTexture && hasStencil && (memoryMB == 0 || memoryMB >= 450);
}
