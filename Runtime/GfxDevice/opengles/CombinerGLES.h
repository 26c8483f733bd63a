// Fixed-function texture combiners on the OpenGL ES devices: the record
// behind a TextureCombinersHandle (the pass's stage bindings) and its
// activation, which fills the texture units that the generated programs
// read.
#pragma once

#include "Runtime/GfxDevice/RenderSurface.h"

namespace Facetry
{
class PropertySheet;
struct TextureBinding;
}
struct TexEnvData;
struct Vector4f;

struct TextureCombinersGLES
{
    int count;
    const Facetry::TextureBinding* bindings;  // owned by the shader pass
};

// Null when count stages need more vertex attributes than the device has.
TextureCombinersHandle CreateTextureCombinersGLES(int count, const Facetry::TextureBinding* bindings);
void DeleteTextureCombinersGLES(TextureCombinersHandle& handle);
// Prepares each stage's texture record and constant colour from the sheet
// and hands them to the device's threadable set-up.
void SetTextureCombinersGLES(TextureCombinersHandle handle, const Facetry::PropertySheet* props);
