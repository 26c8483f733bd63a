// GraphicsHelper: clearing the current render target (with a full-screen
// quad of the screen-clear shader where the device's clear would ignore a
// partial viewport), and the fixed-function state values of a shader pass
// (blend alpha reference, material colours, colour, fog), each of which may
// name a material property, turned into device calls, or into display-list
// records while the device records. MatrixStack: a fixed stack of matrices
// for immediate-mode drawing.
#pragma once

#include <cstdint>

#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

struct DeviceBlendState;

namespace Facetry
{
class PropertySheet;
}

namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil);
void ClearByDrawingQuad(uint32_t clearFlags, const float color[4], float depth, int stencil);
void SetBlendState(const DeviceBlendState* state, const Facetry::FloatVal& alphaRef, const Facetry::PropertySheet* props);
void SetMaterial(const Facetry::VectorVal& ambient, const Facetry::VectorVal& diffuse,
                 const Facetry::VectorVal& specular, const Facetry::VectorVal& emissive,
                 const Facetry::FloatVal& shininess, const Facetry::PropertySheet* props);
void SetColor(const Facetry::VectorVal& color, const Facetry::PropertySheet* props);
void EnableFog(FogMode mode, const Facetry::FloatVal& start, const Facetry::FloatVal& end,
               const Facetry::FloatVal& density, const Facetry::VectorVal& color, const Facetry::PropertySheet* props);

// The screen-clear shader as the shader library offers it: the number of
// passes of its active sub-shader (0 without the shader), and applying
// one. Installed by the shader library; without it ClearByDrawingQuad does
// nothing.
struct ScreenClearShader
{
    int (*passCount)() = nullptr;
    void (*applyPass)(int pass) = nullptr;
};
void SetScreenClearShader(const ScreenClearShader& shader);

// The value of a float property: its literal, or the named property of the
// sheet or the globals.
float ResolveFloat(const Facetry::FloatVal& value, const Facetry::PropertySheet* props);
void ResolveVector(const Facetry::VectorVal& value, const Facetry::PropertySheet* props, float out[4]);
} // namespace GraphicsHelper

struct MatrixStack
{
    static constexpr int kCapacity = 16;
    Matrix4x4f matrices[kCapacity];
    int depth = 0;

    // One matrix, the identity.
    void Reset()
    {
        depth = 1;
        matrices[0] = Matrix4x4f::identity;
    }
};
