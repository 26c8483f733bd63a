// The capability record and its defaults. The flag derived after the
// device filled it is in GraphicsCapsPostInitialize.cpp, apart, because it
// asks the shell for the memory size and only device set-up needs it.
#include "Runtime/Shaders/GraphicsCaps.h"

GraphicsCaps gGraphicsCaps;

GraphicsCaps::GraphicsCaps()
{
    for (TextureFormat format = 0; format <= kTexFormatBGRA32; ++format)
        supportsTextureFormat[format] = true;
    supportsRenderTextureFormat[kRTFormatDefault] = true;
    supportsRenderTextureFormat[kRTFormatDefaultHDR] = true;
}
