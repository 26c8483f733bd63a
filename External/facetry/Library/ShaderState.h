// Facetry::ShaderState: the render state of one pass as its shader text
// gives it: blend, depth, raster and stencil descriptions, fixed-function
// lighting, material, colour and fog, and the GPU program of each stage.
// Any number in it may name a material property instead, so one state
// yields different device states for different materials: they are made
// once per 32-bit key (a hash of the property values the descriptions read)
// and found again by key. Building the state from its parse record and
// recording the properties its fixed-function values read live here too.
#pragma once

#include <cstdint>

#include "External/facetry/Library/ParserRecords.h"
#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class Shader;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;

namespace Facetry
{
class PropertySheet;
class Program;
class SubProgram;

// A float as it resolves against a sheet (then the global sheet).
float ResolveFloat(const FloatVal& value, const PropertySheet* sheet);
// The same truncated to an integer and clamped to [low, high].
int ResolveClamped(const FloatVal& value, const PropertySheet* sheet, int low, int high);
// The four floats of a vector value.
void ResolveVector(const VectorVal& value, const PropertySheet* sheet, float out[4]);

struct ShaderBlendStateDesc
{
    FloatVal srcBlend;
    FloatVal destBlend;
    FloatVal srcBlendAlpha;
    FloatVal destBlendAlpha;
    FloatVal blendOp;
    FloatVal blendOpAlpha;
    FloatVal writeMask;
    FloatVal alphaTest;
    FloatVal alphaToMask;

    // Factors clamped to 0-10, operations to 0-20, the mask to 0-15, the
    // alpha comparison to 0-8.
    void ToGfxBlendState(const PropertySheet* sheet, GfxBlendState& out) const;
};

struct ShaderDepthStateDesc
{
    FloatVal depthWrite;
    FloatVal depthFunc;

    void ToGfxDepthState(const PropertySheet* sheet, GfxDepthState& out) const;
};

struct ShaderRasterStateDesc
{
    FloatVal cullMode;
    FloatVal depthBias;
    FloatVal slopeScaledDepthBias;

    void ToGfxRasterState(const PropertySheet* sheet, GfxRasterState& out) const;
};

struct ShaderStencilStateDesc
{
    struct OpDesc
    {
        FloatVal comp{8.0f};
        FloatVal pass;
        FloatVal fail;
        FloatVal zFail;

        // Comparison the constant 8, operations the constant 0, no property.
        bool IsDefault() const;
    };

    FloatVal readMask{255.0f};
    FloatVal writeMask{255.0f};
    OpDesc stencilOp;
    OpDesc stencilOpFront;
    OpDesc stencilOpBack;

    // The both-faces operations serve the faces that the cull mode of the
    // raster state leaves drawn, when they are not the default.
    void ToGfxStencilState(const PropertySheet* sheet, const GfxRasterState& raster, GfxStencilState& out) const;
};

class ShaderState
{
public:
    struct DeviceStates
    {
        uint32_t key;
        const DeviceBlendState* blend;
        const DeviceDepthState* depth;
        const DeviceRasterState* raster;
        const DeviceStencilState* stencil;
    };

    ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;
    ~ShaderState();

    // Copies the parsed state, normalising every value, records the
    // properties the fixed-function values read (in the sub-shader's list
    // and the pass's names), then makes the device states of key 0 for the
    // global sheet.
    void FromParsedShaderState(const ParserShaderState& parsed, dynamic_array<int>& subShaderProperties,
                               PropertyNamesSet& passNames);

    // Takes a reference on a supported program and returns the mesh
    // channels it reads; an unsupported one leaves the slot empty and marks
    // the state. Null gives 0.
    unsigned SetProgram(ShaderType type, Program* program, const Shader* shader);
    Program* GetProgram(ShaderType type) const { return m_Programs[type]; }

    // Makes the device states of a key unless they exist.
    void BuildDeviceStates(uint32_t key, const PropertySheet* sheet);
    const DeviceStates* FindDeviceStates(uint32_t key) const;
    size_t GetDeviceStatesCount() const { return m_DeviceStates.size(); }

    // Lists the properties the descriptions read (also in the shader-wide
    // list); one that the shader's sheet lacks as a float makes the state
    // build device states at every apply.
    void FindPropsAffectingStateBlocks(const PropertySheet& shaderProperties, dynamic_array<int>& shaderWide);
    bool IsShaderStateSupported() const;
    // The sub-program of each stage for the keywords in force; on a
    // selection error the default shader's first pass stands in and the
    // shader is marked. False on such an error.
    bool FindSubProgramsToUse(Shader* shader, SubProgram* out[kShaderTypeCount]) const;
    // Fog, programs and their values, lighting, material, colour and the
    // four device states; returns the vertex program's channels or null.
    const ChannelAssigns* ApplyShaderState(uint32_t key, const PropertySheet* sheet, Shader* shader);
    bool GetSupportsFullForwardShadows() const;
    // Releases the programs.
    void MainThreadCleanup();

    bool GetLighting() const { return m_Lighting; }
    bool GetSeparateSpecular() const { return m_SeparateSpecular; }
    int GetColorMaterial() const { return m_ColorMaterial; }
    int GetFogMode() const { return m_FogMode; }
    bool HasUnsupportedProgram() const { return m_HasUnsupportedProgram; }
    bool NeedsPerApplyDeviceStates() const { return m_NeedsPerApplyDeviceStates; }
    const dynamic_array<int>& GetPropsAffectingStateBlocks() const { return m_PropsAffectingStateBlocks; }

    FloatVal m_AlphaTestRef;
    FloatVal m_Shininess;
    VectorVal m_Color;
    VectorVal m_MatDiffuse;
    VectorVal m_MatAmbient;
    VectorVal m_MatSpecular;
    VectorVal m_MatEmission;
    FloatVal m_StencilRef;
    bool m_Lighting = false;
    bool m_SeparateSpecular = false;
    FloatVal m_FogStart;
    FloatVal m_FogEnd{1.0f};
    FloatVal m_FogDensity{1.0f};
    VectorVal m_FogColor;
    int m_FogMode = 0;
    int m_ColorMaterial = 0;
    ShaderBlendStateDesc m_Blend;
    ShaderDepthStateDesc m_Depth;
    ShaderRasterStateDesc m_Raster;
    ShaderStencilStateDesc m_Stencil;

private:
    dynamic_array<DeviceStates> m_DeviceStates{kMemDynamicArray};
    Program* m_Programs[kShaderTypeCount] = {};
    bool m_HasUnsupportedProgram = false;
    dynamic_array<int> m_PropsAffectingStateBlocks{kMemDynamicArray};
    bool m_NeedsPerApplyDeviceStates = false;
};

// The process-wide fog mode the scene's render settings set (-1 in a state
// means this one applies), and whether passes may set the stencil state.
extern int g_GlobalFogMode;
extern bool g_GlobalAllowShaderStencil;

// Records one property read by fixed-function state: ignored when -1 or a
// built-in; new names grow the set's byte total.
void AddPropertyToArray(dynamic_array<int>& list, PropertyNamesSet& names, FastPropertyName name, float size);
void AddVectorPropertyToArray(dynamic_array<int>& list, PropertyNamesSet& names, const VectorVal& value);
VectorVal ConvertParserVecVal(const ParserVectorValue& value);
}  // namespace Facetry
