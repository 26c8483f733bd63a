/*
 * Registers the texture and sprite classes with the engine in one call and then installs the
 * generator that sprites use for their outlines.
 */
#include "Runtime/Graphics/GraphicsRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteOutlineGeneratorInstall.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"

void RegisterGraphicsClasses()
{
    // The pointer arguments are class hooks, null where a class has none. Only Texture2D and
    // RenderTexture pass any, an InitializeClass first and a CleanupClass last.
    VX_REGISTER_ENGINE_CLASS(Texture, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Texture2D, &Texture2D::InitializeClass, nullptr, &Texture2D::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Cubemap, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Texture3D, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(RenderTexture, &RenderTexture::InitializeClass, nullptr, &RenderTexture::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Sprite, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(LowerResBlitTexture, nullptr, nullptr, nullptr);
    // Sprites make their outlines with the geometry helpers' generator.
    InstallSpriteOutlineGenerator();
}
