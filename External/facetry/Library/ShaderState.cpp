// Shader states: resolving the descriptions into device states, building
// them from the parse, the support test, program selection and applying.
#include "External/facetry/Library/ShaderState.h"

#include <algorithm>
#include <cstring>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/IShaderLookup.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/ShaderProgram.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Facetry
{
// Turns the parsed render state of a pass into device state objects and sets the whole pass on the
// graphics device. FromParsedShaderState fills the descriptions and builds the states of key 0,
// the first entry, which the support test inspects and applying falls back on. SetProgram fills
// the stage slots, and a refusal there is remembered for the support test.
// FindPropsAffectingStateBlocks then finds which properties decide the device states and whether
// they must be looked up anew at each apply. Building and applying share the Resolve functions,
// which turn a literal or a property name into numbers.
int g_GlobalFogMode = 0;
// When false, ApplyShaderState leaves the stencil state of the device as it is; the stencil states
// are still built.
bool g_GlobalAllowShaderStencil = true;

namespace
{
// A literal stays, a property reads 0 as its literal.
FloatVal Normalize(const FloatVal& value)
{
    // Resolving ignores the literal of a named value, so it is dropped here: literal 5 with name
    // index 12 becomes 0 with 12, while literal 5 without a name stays 5 with -1.
    return value.name.IsValid() ? FloatVal(0.0f, value.name.index) : FloatVal(value.val, -1);
}

ShaderStencilStateDesc::OpDesc ConvertParserStencilOp(const ParsedStencilOp& op)
{
    ShaderStencilStateDesc::OpDesc desc;
    desc.comp = Normalize(op.comp);
    desc.pass = Normalize(op.pass);
    desc.fail = Normalize(op.fail);
    desc.zFail = Normalize(op.zFail);
    return desc;
}

bool IsLiteral(const FloatVal& value, float literal) { return !value.name.IsValid() && value.val == literal; }

// Writes all four outputs on every path but only ever raises enable, so two calls sharing one flag
// enable the stencil test if either face needs it. A face that names a property counts as needing
// it, even when the property resolves to the default number.
void ApplyStencilFace(const PropertySheet* sheet, const ShaderStencilStateDesc::OpDesc& op, int32_t& comp,
                      int32_t& pass, int32_t& fail, int32_t& zFail, bool& enable)
{
    comp = kFuncAlways;
    pass = fail = zFail = kStencilOpKeep;
    if (op.IsDefault())
        return;
    // The comparison has nine values and the operations eight, hence the different upper limits: a
    // property of 9.7 gives comparison 8 and operation 7.
    comp = ResolveClamped(op.comp, sheet, 0, 8);
    pass = ResolveClamped(op.pass, sheet, 0, 7);
    fail = ResolveClamped(op.fail, sheet, 0, 7);
    zFail = ResolveClamped(op.zFail, sheet, 0, 7);
    enable = true;
}
}  // namespace

// The lookup ends in a shared default when no sheet has the property, so its result is
// dereferenced without a null test.
float ResolveFloat(const FloatVal& value, const PropertySheet* sheet)
{
    if (!value.name.IsValid())
        return value.val;
    shaderprops::PropertyLocation location;
    return *shaderprops::GetFloat(sheet, value.name, location);
}

// Truncation comes before the clamp, so with limits 0 and 2 a value of 1.9 gives 1 and a value of
// 7 gives 2.
int ResolveClamped(const FloatVal& value, const PropertySheet* sheet, int low, int high)
{
    return std::clamp(TruncateToInt(ResolveFloat(value, sheet)), low, high);
}

void ResolveVector(const VectorVal& value, const PropertySheet* sheet, float out[4])
{
    // A vector name supplies all four floats at once and the components are ignored. Without one,
    // each component resolves by itself and may name its own float property, so literals and
    // properties can be mixed.
    if (value.name.IsValid())
    {
        shaderprops::PropertyLocation location;
        std::memcpy(out, shaderprops::GetVector(sheet, value.name, location), 4 * sizeof(float));
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = ResolveFloat(value.val[i], sheet);
}

void ShaderBlendStateDesc::ToGfxBlendState(const PropertySheet* sheet, GfxBlendState& out) const
{
    // Starting from a fresh value gives any field not assigned below its initial value instead of
    // what the caller's object held.
    out = GfxBlendState{};
    out.srcBlend = ResolveClamped(srcBlend, sheet, 0, 10);
    out.dstBlend = ResolveClamped(destBlend, sheet, 0, 10);
    out.srcBlendAlpha = ResolveClamped(srcBlendAlpha, sheet, 0, 10);
    out.dstBlendAlpha = ResolveClamped(destBlendAlpha, sheet, 0, 10);
    out.blendOp = ResolveClamped(blendOp, sheet, 0, 20);
    out.blendOpAlpha = ResolveClamped(blendOpAlpha, sheet, 0, 20);
    out.renderTargetWriteMask = ResolveClamped(writeMask, sheet, 0, 15);
    out.alphaTest = ResolveClamped(alphaTest, sheet, 0, 8);
    // Compared as a float, without truncation, so 0.5 from a property switches it on.
    out.alphaToMask = ResolveFloat(alphaToMask, sheet) != 0.0f;
}

void ShaderDepthStateDesc::ToGfxDepthState(const PropertySheet* sheet, GfxDepthState& out) const
{
    out = GfxDepthState{};
    // Any nonzero value enables depth writes, fractions included.
    out.depthWrite = ResolveFloat(depthWrite, sheet) != 0.0f;
    out.depthFunc = ResolveClamped(depthFunc, sheet, 0, 8);
}

void ShaderRasterStateDesc::ToGfxRasterState(const PropertySheet* sheet, GfxRasterState& out) const
{
    out = GfxRasterState{};
    out.cullMode = ResolveClamped(cullMode, sheet, 0, 2);
    // The constant bias is truncated but has no limits, so 1.5 becomes 1; the slope-scaled bias
    // keeps its fraction.
    out.depthBias = TruncateToInt(ResolveFloat(depthBias, sheet));
    out.slopeScaledDepthBias = ResolveFloat(slopeScaledDepthBias, sheet);
}

bool ShaderStencilStateDesc::OpDesc::IsDefault() const
{
    // A named property fails this test whatever it holds now, because its value is known only once
    // a sheet is given.
    return IsLiteral(comp, 8) && IsLiteral(pass, 0) && IsLiteral(fail, 0) && IsLiteral(zFail, 0);
}

void ShaderStencilStateDesc::ToGfxStencilState(const PropertySheet* sheet, const GfxRasterState& raster,
                                               GfxStencilState& out) const
{
    out = GfxStencilState{};
    // The masks keep their low eight bits rather than being clamped: 255 stays 255, 256 becomes 0
    // and -1 becomes 255.
    out.readMask = static_cast<uint8_t>(TruncateToInt(ResolveFloat(readMask, sheet)));
    out.writeMask = static_cast<uint8_t>(TruncateToInt(ResolveFloat(writeMask, sheet)));
    const OpDesc* front = &stencilOpFront;
    const OpDesc* back = &stencilOpBack;
    if (!stencilOp.IsDefault())
    {
        // Culling front faces leaves back faces drawn, so the shared operations replace the back
        // set and the front set keeps its own, and the other way round. With any other cull mode
        // they replace both. The cull mode must already be resolved in raster, since it may itself
        // come from a property.
        if (raster.cullMode == kCullFront)
            back = &stencilOp;
        else if (raster.cullMode == kCullBack)
            front = &stencilOp;
        else
            front = back = &stencilOp;
    }
    // Shared by both calls below; one face that is not the default is enough to enable the test.
    bool enable = false;
    ApplyStencilFace(sheet, *front, out.stencilFuncFront, out.stencilPassOpFront, out.stencilFailOpFront,
                     out.stencilZFailOpFront, enable);
    ApplyStencilFace(sheet, *back, out.stencilFuncBack, out.stencilPassOpBack, out.stencilFailOpBack,
                     out.stencilZFailOpBack, enable);
    out.stencilEnable = enable;
}

void AddPropertyToArray(dynamic_array<int>& list, PropertyNamesSet& names, FastPropertyName name, float size)
{
    if (!name.IsValid() || name.IsBuiltin())
        return;
    // The name goes into the set even if the list already has it: the list spans the sub-shader,
    // while the set belongs to one pass. The size is in bytes, 4 for a float and 16 for a vector.
    names.Add(name.index, static_cast<int>(size));
    if (std::find(list.begin(), list.end(), name.index) == list.end())
        list.push_back(name.index);
}

void AddVectorPropertyToArray(dynamic_array<int>& list, PropertyNamesSet& names, const VectorVal& value)
{
    if (value.name.IsValid())
    {
        AddPropertyToArray(list, names, value.name, 16);
        return;
    }
    // Components that are literals have no valid name and are dropped by the call, so a vector
    // records between zero and four floats.
    for (const FloatVal& component : value.val)
        AddPropertyToArray(list, names, component.name, 4);
}

VectorVal ConvertParserVecVal(const ParserVectorValue& value)
{
    VectorVal converted;
    // With a vector name the components keep their initial values, as resolving never reads them.
    if (value.vectorName != -1)
    {
        converted.name.index = value.vectorName;
        return converted;
    }
    converted.val[0] = Normalize(value.x);
    converted.val[1] = Normalize(value.y);
    converted.val[2] = Normalize(value.z);
    converted.val[3] = Normalize(value.w);
    return converted;
}

ShaderState::ShaderState()
{
    // Gives the colour and the four material colours an alpha of 1 until a parsed state replaces
    // them; the fog colour is not among them.
    m_Color.val[3] = m_MatDiffuse.val[3] = m_MatAmbient.val[3] = m_MatSpecular.val[3] = m_MatEmission.val[3] =
        FloatVal(1.0f);
}

ShaderState::~ShaderState() { MainThreadCleanup(); }

void ShaderState::MainThreadCleanup()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        // Clearing the slot lets this run again, as it does from the destructor after an explicit
        // call, without releasing a program twice.
        program = nullptr;
    }
}

// Only values handed to the device directly at apply time are recorded in the list and the names.
// Those of the blend, depth, raster and stencil descriptions are gathered by
// FindPropsAffectingStateBlocks instead.
void ShaderState::FromParsedShaderState(const ParserShaderState& parsed, dynamic_array<int>& list,
                                        PropertyNamesSet& names)
{
    m_Shininess = Normalize(parsed.shininess);
    AddPropertyToArray(list, names, m_Shininess.name, 4);
    m_Lighting = parsed.lighting;
    // The two arrays are paired by index, so a colour added or moved in one needs the same change
    // in the other.
    VectorVal* colors[] = {&m_Color, &m_MatDiffuse, &m_MatAmbient, &m_MatSpecular, &m_MatEmission};
    const ParserVectorValue* parsedColors[] = {&parsed.color, &parsed.diffuse, &parsed.ambient, &parsed.specular,
                                               &parsed.emission};
    for (int i = 0; i < 5; ++i)
    {
        *colors[i] = ConvertParserVecVal(*parsedColors[i]);
        AddVectorPropertyToArray(list, names, *colors[i]);
    }
    m_SeparateSpecular = parsed.separateSpecular;
    m_FogStart = Normalize(parsed.fogStart);
    m_FogEnd = Normalize(parsed.fogEnd);
    m_FogDensity = Normalize(parsed.fogDensity);
    AddPropertyToArray(list, names, m_FogStart.name, 4);
    AddPropertyToArray(list, names, m_FogEnd.name, 4);
    AddPropertyToArray(list, names, m_FogDensity.name, 4);
    m_FogColor = ConvertParserVecVal(parsed.fogColor);
    AddVectorPropertyToArray(list, names, m_FogColor);
    m_FogMode = parsed.fogMode;
    m_ColorMaterial = parsed.colorMaterial;
    m_AlphaTestRef = Normalize(parsed.alphaTestValue);
    AddPropertyToArray(list, names, m_AlphaTestRef.name, 4);

    // The runtime order is cull, constant bias, slope-scaled bias.
    m_Raster.cullMode = Normalize(parsed.cull);
    m_Raster.depthBias = Normalize(parsed.offsetUnits);
    m_Raster.slopeScaledDepthBias = Normalize(parsed.offsetFactor);

    m_Blend.alphaTest = Normalize(parsed.alphaTestFunction);
    m_Blend.srcBlend = Normalize(parsed.srcBlend);
    m_Blend.destBlend = Normalize(parsed.destBlend);
    m_Blend.srcBlendAlpha = Normalize(parsed.srcBlendAlpha);
    m_Blend.destBlendAlpha = Normalize(parsed.destBlendAlpha);
    m_Blend.writeMask = Normalize(parsed.colorMask);
    m_Blend.alphaToMask = Normalize(parsed.alphaToMask);
    m_Blend.blendOp = Normalize(parsed.blendOp);
    m_Blend.blendOpAlpha = Normalize(parsed.blendOpAlpha);

    m_Depth.depthFunc = Normalize(parsed.zTest);
    m_Depth.depthWrite = Normalize(parsed.zWrite);

    m_StencilRef = Normalize(parsed.stencilRef);
    // The stencil reference is recorded, unlike the rest of the stencil values, because it is
    // passed along with the state object and is not part of it.
    AddPropertyToArray(list, names, m_StencilRef.name, 4);
    m_Stencil.readMask = Normalize(parsed.stencilReadMask);
    m_Stencil.writeMask = Normalize(parsed.stencilWriteMask);
    m_Stencil.stencilOp = ConvertParserStencilOp(parsed.stencilOp);
    m_Stencil.stencilOpFront = ConvertParserStencilOp(parsed.stencilOpFront);
    m_Stencil.stencilOpBack = ConvertParserStencilOp(parsed.stencilOpBack);

    // This has to come last, as it reads all four descriptions. An existing key is not rebuilt, so
    // later changes to the descriptions do not reach the states of key 0.
    BuildDeviceStates(0, g_GlobalProperties);
}

unsigned ShaderState::SetProgram(ShaderType type, Program* program, const Shader* shader)
{
    if (program == nullptr)
        return 0;
    // A refused program returns before the slot is touched, and no function here resets the flag,
    // so one refusal makes the whole state unsupported for good.
    if (!program->IsSupported(shader))
    {
        m_HasUnsupportedProgram = true;
        return 0;
    }
    if (m_Programs[type] != nullptr)
        m_Programs[type]->Release();
    // The slot owns one reference, given back when another program takes its place or in
    // MainThreadCleanup.
    m_Programs[type] = program;
    program->AddRef();
    return program->ComputeMeshComponentsAndShadows();
}

// The key is taken on trust: if it is already present, the sheet is not read at all. The caller
// must therefore pass a key that stands for the values this sheet gives.
void ShaderState::BuildDeviceStates(uint32_t key, const PropertySheet* sheet)
{
    // Without a device there is nothing to make states for (tools, a player
    // without graphics); applying needs one anyway.
    if (FindDeviceStates(key) != nullptr || !IsGfxDevice())
        return;
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    m_Blend.ToGfxBlendState(sheet, blend);
    m_Depth.ToGfxDepthState(sheet, depth);
    m_Raster.ToGfxRasterState(sheet, raster);
    // Needs the finished raster state, whose cull mode decides which faces the shared operations
    // serve.
    m_Stencil.ToGfxStencilState(sheet, raster, stencil);
    GfxDevice& device = GetGfxDevice();
    DeviceStates states;
    states.key = key;
    states.blend = device.CreateBlendState(blend);
    states.depth = device.CreateDepthState(depth);
    states.raster = device.CreateRasterState(raster);
    states.stencil = device.CreateStencilState(stencil);
    m_DeviceStates.push_back(states);
}

const ShaderState::DeviceStates* ShaderState::FindDeviceStates(uint32_t key) const
{
    // The pointer returned leads into the array, so it must not be kept across a BuildDeviceStates
    // call, which may append and move the entries.
    for (const DeviceStates& states : m_DeviceStates)
    {
        if (states.key == key)
            return &states;
    }
    return nullptr;
}

void ShaderState::FindPropsAffectingStateBlocks(const PropertySheet& shaderProperties, dynamic_array<int>& shaderWide)
{
    // The state's own results start afresh on each call, whereas the shader-wide list only gains
    // names, since other passes add to it too.
    m_PropsAffectingStateBlocks.clear();
    m_NeedsPerApplyDeviceStates = false;
    const FloatVal* values[] = {
        &m_Blend.alphaTest, &m_Blend.srcBlend, &m_Blend.destBlend, &m_Blend.srcBlendAlpha, &m_Blend.destBlendAlpha,
        &m_Blend.writeMask, &m_Blend.alphaToMask, &m_Blend.blendOp, &m_Blend.blendOpAlpha, &m_Depth.depthWrite,
        &m_Depth.depthFunc, &m_Raster.cullMode, &m_Raster.depthBias, &m_Raster.slopeScaledDepthBias,
        &m_Stencil.readMask, &m_Stencil.writeMask, &m_Stencil.stencilOp.comp, &m_Stencil.stencilOp.pass,
        &m_Stencil.stencilOp.fail, &m_Stencil.stencilOp.zFail, &m_Stencil.stencilOpFront.comp,
        &m_Stencil.stencilOpFront.pass, &m_Stencil.stencilOpFront.fail, &m_Stencil.stencilOpFront.zFail,
        &m_Stencil.stencilOpBack.comp, &m_Stencil.stencilOpBack.pass, &m_Stencil.stencilOpBack.fail,
        &m_Stencil.stencilOpBack.zFail};
    for (const FloatVal* value : values)
    {
        // Literals and built-ins neither enter the list nor force a lookup at each apply.
        if (!value->name.IsValid() || value->name.IsBuiltin())
            continue;
        const int name = value->name.index;
        // A property used twice, say as source and destination factor, is listed once and so
        // counts once in the hash.
        if (std::find(m_PropsAffectingStateBlocks.begin(), m_PropsAffectingStateBlocks.end(), name) ==
            m_PropsAffectingStateBlocks.end())
            m_PropsAffectingStateBlocks.push_back(name);
        // A value the shader does not declare comes from the global sheet
        // and may change at any time.
        if (shaderProperties.GetFloatsMap().count(value->name) == 0)
            m_NeedsPerApplyDeviceStates = true;
    }
    for (int name : m_PropsAffectingStateBlocks)
    {
        if (std::find(shaderWide.begin(), shaderWide.end(), name) == shaderWide.end())
            shaderWide.push_back(name);
    }
}

// Judges the first states built, those of key 0, so factors and operations that come from
// properties are tested with their global or default values, not those of a material. Without a
// device no states exist, and only the program flag counts.
bool ShaderState::IsShaderStateSupported() const
{
    if (m_HasUnsupportedProgram)
        return false;
    if (m_DeviceStates.empty())
        return true;
    const GfxBlendState& blend = m_DeviceStates[0].blend->sourceState;
    const GraphicsCaps& caps = gGraphicsCaps;
    // These factors multiply a colour by itself, source by source or destination by destination,
    // which needs a capability of its own.
    const bool colorFactors = blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor ||
                              blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor;
    if (colorFactors && !caps.hasBlendSquare)
        return false;
    // Without separate alpha blending the state passes only if its alpha factors and operation
    // equal the colour ones.
    if (!caps.hasSeparateAlphaBlend &&
        (blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend ||
         blend.blendOpAlpha != blend.blendOp))
        return false;
    const auto isSub = [](int op) { return op == kBlendOpSub || op == kBlendOpRevSub; };
    const auto isMinMax = [](int op) { return op == kBlendOpMin || op == kBlendOpMax; };
    if ((isSub(blend.blendOp) || isSub(blend.blendOpAlpha)) && !caps.hasBlendSub)
        return false;
    if ((isMinMax(blend.blendOp) || isMinMax(blend.blendOpAlpha)) && !caps.hasBlendMinMax)
        return false;
    // No device here has logical operations.
    return blend.blendOp < 5 || blend.blendOp > 20;
}

bool ShaderState::FindSubProgramsToUse(Shader* shader, SubProgram* out[kShaderTypeCount]) const
{
    bool error = false;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        // Written before the slot is tested, so the caller may pass an uninitialised array.
        out[stage] = nullptr;
        if (m_Programs[stage] == nullptr)
            continue;
        int result = 0;
        out[stage] = m_Programs[stage]->GetMatchingSubProgram(shader, g_ShaderKeywords, result);
        // A result of 1 is the selection error; the loop still goes on, so each stage gets its
        // entry.
        error = error || result == 1;
    }
    // An OpenGL ES program carries both stages and must sit in the vertex
    // slot.
    const SubProgram* fragment = out[kShaderFragment];
    if (out[kShaderVertex] == nullptr && fragment != nullptr && fragment->GetGpuProgram() != nullptr &&
        fragment->GetGpuProgram()->GetImplType() == kGpuProgramGLSL)
        error = true;
    if (!error)
        return true;

    // One failing stage discards them all, so that the shader's own programs are never paired with
    // those of the default shader. If no default shader with a valid pass exists, all stages stay
    // null.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        out[stage] = nullptr;
    Shader* fallback = GetDefaultShader();
    IntShader* runtime = fallback != nullptr ? fallback->GetRuntimeShader() : nullptr;
    if (runtime != nullptr && !runtime->GetSubShaders().empty())
    {
        const SubShader& active = runtime->GetActiveSubShader();
        if (active.GetValidPassCount() > 0)
        {
            const ShaderState& state = active.GetPass(0)->GetState();
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                const Program* program = state.m_Programs[stage];
                out[stage] = program != nullptr && program->GetSubProgramCount() > 0 ? program->GetSubProgram(0) : nullptr;
            }
        }
    }
    MarkShaderHasErrors(shader);
    return false;
}

// The key should belong to the values of this sheet; it is replaced below when the state needs a
// lookup at each apply. Fog is set before the programs because the choice of parameter set reads
// the fog mode back from the device.
const ChannelAssigns* ShaderState::ApplyShaderState(uint32_t key, const PropertySheet* sheet, Shader* shader)
{
    GfxDevice& device = GetGfxDevice();

    // Only -1 defers to the global mode, so a pass that disables fog itself keeps it off whatever
    // the scene sets.
    const int fogMode = m_FogMode == -1 ? g_GlobalFogMode : m_FogMode;
    if (fogMode != kFogDisabled)
    {
        GfxFogParams fog{};
        fog.mode = fogMode;
        ResolveVector(m_FogColor, sheet, fog.color);
        fog.start = ResolveFloat(m_FogStart, sheet);
        fog.end = ResolveFloat(m_FogEnd, sheet);
        fog.density = ResolveFloat(m_FogDensity, sheet);
        device.EnableFog(fog);
    }
    else
        device.DisableFog();

    SubProgram* subPrograms[kShaderTypeCount];
    FindSubProgramsToUse(shader, subPrograms);
    const ChannelAssigns* vertexChannels =
        subPrograms[kShaderVertex] != nullptr ? &subPrograms[kShaderVertex]->GetChannels() : nullptr;
    if (device.IsThreadable())
    {
        GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
        const int renderer = device.GetRenderer();
        int paramsIndex = 0;
        // On these renderers each fog mode has its own parameter set, so the index follows the
        // mode, clamped to the valid range; the others use set 0.
        if (renderer == 0 || renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Mobile ||
            renderer == kGfxRendererOpenGLES30)
            paramsIndex = std::clamp(static_cast<int>(device.GetFogParams().mode), 0, kFogModeCount - 1);
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        uint8_t* owned[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            SubProgram* sub = subPrograms[stage];
            if (sub == nullptr)
                continue;
            GpuProgramParameters& set = sub->GetParams(paramsIndex);
            // Parameter sets are made on first use for each fog mode, and this must happen before
            // their size and values are read.
            if (set.GetStatus() != GpuProgramParameters::kStatusReady)
                threadable.CreateShaderParameters(sub, static_cast<FogMode>(paramsIndex));
            programs[stage] = sub->GetGpuProgram();
            params[stage] = &set;
            // A set without values gets no buffer, and its entry stays null. The owned array keeps
            // writable pointers for freeing, as the device receives them as const.
            if (set.GetValuesSize() >= 1)
            {
                owned[stage] = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemTempAlloc, set.GetValuesSize(), 16));
                set.PrepareValues(sheet, owned[stage], owned[stage], nullptr, nullptr);
                buffers[stage] = owned[stage];
            }
        }
        threadable.SetShadersThreadable(vertexChannels, programs, params, buffers);
        // The buffers are freed as soon as the call returns, so the device may not hold on to
        // these pointers afterwards.
        for (uint8_t* buffer : owned)
            VX_FREE(kMemTempAlloc, buffer);
    }
    else
        device.SetShadersMainThread(subPrograms, sheet);

    device.SetFFLighting(m_Lighting, m_SeparateSpecular, static_cast<ColorMaterialMode>(m_ColorMaterial));
    // A vertex program may read the material even with fixed-function lighting off. The test looks
    // at the state's own slot, not at the sub-program chosen above.
    if (m_Lighting || m_Programs[kShaderVertex] != nullptr)
    {
        float ambient[4], diffuse[4], specular[4], emission[4];
        ResolveVector(m_MatAmbient, sheet, ambient);
        ResolveVector(m_MatDiffuse, sheet, diffuse);
        ResolveVector(m_MatSpecular, sheet, specular);
        ResolveVector(m_MatEmission, sheet, emission);
        device.SetMaterial(ambient, diffuse, specular, emission, ResolveFloat(m_Shininess, sheet));
    }
    float color[4];
    ResolveVector(m_Color, sheet, color);
    device.SetColor(color);

    if (m_NeedsPerApplyDeviceStates)
    {
        // The hash of the current values replaces the caller's key. A combination seen before is
        // found again, while a new one adds an entry, so the list grows with the number of
        // distinct combinations applied.
        key = ComputeStateBlockValuesHash(m_PropsAffectingStateBlocks, sheet);
        BuildDeviceStates(key, sheet);
    }
    const DeviceStates* states = FindDeviceStates(key);
    // A key that was never built gets the first entry, so the list must not be empty here;
    // FromParsedShaderState sees to that when a device exists.
    if (states == nullptr)
        states = &m_DeviceStates[0];
    // The alpha and stencil references are resolved at each apply and passed beside the state
    // objects, so changing them needs neither a new key nor new states.
    device.SetBlendState(states->blend, ResolveFloat(m_AlphaTestRef, sheet));
    device.SetDepthState(states->depth);
    device.SetRasterState(states->raster);
    if (g_GlobalAllowShaderStencil)
        device.SetStencilState(states->stencil, TruncateToInt(ResolveFloat(m_StencilRef, sheet)));
    return vertexChannels;
}

bool ShaderState::GetSupportsFullForwardShadows() const
{
    // One program with shadow support is enough; the keywords in force play no part.
    for (const Program* program : m_Programs)
    {
        if (program != nullptr && program->GetSupportsShadows())
            return true;
    }
    return false;
}
}  // namespace Facetry
