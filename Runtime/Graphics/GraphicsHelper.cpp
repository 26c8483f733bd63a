// Clears of the current target and the fixed-function pass state values.
#include "Runtime/Graphics/GraphicsHelper.h"

#include "External/facetry/Library/ShaderProps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace GraphicsHelper
{
namespace
{
ScreenClearShader gScreenClearShader;
// The pass index is the low three bits of the clear flags, so the shader must have one pass for
// each of the eight combinations; with any other count the quad clear does nothing.
constexpr int kScreenClearPassCount = 8;
}

void SetScreenClearShader(const ScreenClearShader& shader)
{
    gScreenClearShader = shader;
}

// An invalid name marks a literal, and props is not consulted for it. The location is an output
// the lookup requires; it is dropped here.
float ResolveFloat(const Facetry::FloatVal& value, const Facetry::PropertySheet* props)
{
    if (!value.name.IsValid())
        return value.val;
    Facetry::shaderprops::PropertyLocation location;
    return *Facetry::shaderprops::GetFloat(props, value.name, location);
}

// A name for the whole vector wins, and the four component values are then not read. Otherwise
// each component is resolved on its own, so one vector may mix literals and named floats.
void ResolveVector(const Facetry::VectorVal& value, const Facetry::PropertySheet* props, float out[4])
{
    if (value.name.IsValid())
    {
        Facetry::shaderprops::PropertyLocation location;
        const float* vector = Facetry::shaderprops::GetVector(props, value.name, location);
        for (int i = 0; i < 4; ++i)
            out[i] = vector[i];
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = ResolveFloat(value.val[i], props);
}

void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GfxDevice& device = GetGfxDevice();
    int viewport[4];
    device.GetViewport(viewport);
    int width = 0, height = 0;
    GetCurrentTargetSize(width, height);
    // On a 640 x 480 target a viewport of 0, 0, 320, 480 is partial, so it goes to the quad unless
    // the caps say the device's clear can be used.
    const bool wholeTarget = viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width && viewport[3] == height;
    if (!gGraphicsCaps.clearUsesDevice && !wholeTarget)
    {
        ClearByDrawingQuad(clearFlags, color, depth, stencil);
        return;
    }
    device.Clear(clearFlags, color, depth, stencil);
}

void ClearByDrawingQuad(uint32_t clearFlags, const float color[4], float, int)
{
    if (gScreenClearShader.passCount == nullptr || gScreenClearShader.applyPass == nullptr ||
        gScreenClearShader.passCount() != kScreenClearPassCount)
        return;
    // The mask keeps the index within the eight passes checked above: flags of 5 pick pass 5, and
    // higher bits are ignored.
    gScreenClearShader.applyPass(static_cast<int>(clearFlags & 7));
    GfxDevice& device = GetGfxDevice();
    // In wireframe mode only the quad's edges would be drawn and its inside left uncleared.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // These are copies, because the setters below overwrite the device's own matrices and the old
    // values are needed at the end.
    const Matrix4x4f world(device.GetWorldMatrix()), view(device.GetViewMatrix()),
        projection(device.GetProjectionMatrix());
    Matrix4x4f ortho;
    // The unit square fills the viewport under this projection, so the quad clears exactly the
    // viewport and needs no pixel sizes. With view and world at identity, the corners are used as
    // given.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();
    // Wireframe and the three matrices go back to the caller's values; the shader pass applied
    // above stays applied.
    device.SetWireframe(wireframe);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
}

// While the device records, the reference is handed on unresolved together with the sheet;
// otherwise it is turned into a number here. The material, colour and fog setters below split the
// same way.
void SetBlendState(const DeviceBlendState* state, const Facetry::FloatVal& alphaRef, const Facetry::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, props);
    else
        device.SetBlendState(state, ResolveFloat(alphaRef, props));
}

void SetMaterial(const Facetry::VectorVal& ambient, const Facetry::VectorVal& diffuse,
                 const Facetry::VectorVal& specular, const Facetry::VectorVal& emissive,
                 const Facetry::FloatVal& shininess, const Facetry::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetMaterial(ambient, diffuse, specular, emissive, shininess, props);
        // Returning here keeps a recorded call from also changing the device's state at once.
        return;
    }
    float values[4][4];
    // The rows of values follow the argument order of the device's SetMaterial: ambient, diffuse,
    // specular, emissive.
    ResolveVector(ambient, props, values[0]);
    ResolveVector(diffuse, props, values[1]);
    ResolveVector(specular, props, values[2]);
    ResolveVector(emissive, props, values[3]);
    device.SetMaterial(values[0], values[1], values[2], values[3], ResolveFloat(shininess, props));
}

void SetColor(const Facetry::VectorVal& color, const Facetry::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetColor(color, props);
        return;
    }
    float value[4];
    ResolveVector(color, props, value);
    device.SetColor(value);
}

void EnableFog(FogMode mode, const Facetry::FloatVal& start, const Facetry::FloatVal& end,
               const Facetry::FloatVal& density, const Facetry::VectorVal& color, const Facetry::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordEnableFog(mode, start, end, density, color, props);
        return;
    }
    GfxFogParams fog;
    fog.mode = mode;
    ResolveVector(color, props, fog.color);
    fog.start = ResolveFloat(start, props);
    fog.end = ResolveFloat(end, props);
    fog.density = ResolveFloat(density, props);
    device.EnableFog(fog);
}
} // namespace GraphicsHelper
