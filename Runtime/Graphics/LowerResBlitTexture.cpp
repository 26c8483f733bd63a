// The blit texture of a lower-resolution frame (see LowerResBlitTexture.h),
// and the screen manager's instance of it.
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/ScreenManager.h"

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture()
{
    LowerResBlitTexture::MainThreadCleanup();
}

void LowerResBlitTexture::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

bool LowerResBlitTexture::MainThreadCleanup()
{
    // The native texture is the shell's: its name is only forgotten here,
    // never deleted.
    if (m_TexID != 0)
        TextureIdMap::RemoveTexture(m_TexID);
    return Texture::MainThreadCleanup();
}

LowerResBlitTexture* ScreenManager::GetBlitTexture()
{
    if (auto* kept = dynamic_cast<LowerResBlitTexture*>(Object::IDToPointerNoThreadCheck(m_BlitTextureInstanceID)))
        return kept;
    LowerResBlitTexture* texture =
        CreateObjectFromCode<LowerResBlitTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    // Hidden, never saved and not editable: an object of the shell's own.
    texture->SetHideFlags(13);
    m_BlitTextureInstanceID = texture->GetInstanceID();
    return texture;
}
