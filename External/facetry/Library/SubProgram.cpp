// Building one program variant through the device, from its text or from
// its parse record.
#include "External/facetry/Library/SubProgram.h"

#include <vector>

#include "External/facetry/Library/ParserRecords.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace Facetry
{
namespace
{
// Turns program text plus its parse record into a usable variant. The constructor has the device
// build the program and copies its parameters, channels and errors, then
// CreateFromParsedSubProgram adds what the record knows. The fog-mode slots either own four sets
// or alias one, so allocation and deletion go through SetPerFogModeParamsEnabled and DeleteParams.
// Later, CollectFragmentChannels reads the texture parameters of set 0 and adds the vertex
// channels their coordinates need. Property names met on the way are gathered in the caller's set.
void AddGpuProgramParameters(GpuProgramParameters& params, const std::vector<ParserSubProgram::MatrixParameter>& matrices,
                             const std::vector<ParserSubProgram::VectorParameter>& vectors, int cbIndex,
                             PropertyNamesSet& names)
{
    for (const ParserSubProgram::VectorParameter& vector : vectors)
        params.AddVectorParam(vector.index, static_cast<ShaderParamType>(vector.type), vector.dim, vector.name.c_str(),
                              cbIndex, &names);
    for (const ParserSubProgram::MatrixParameter& matrix : matrices)
        params.AddMatrixParam(matrix.index, static_cast<ShaderParamType>(matrix.type), matrix.name.c_str(),
                              matrix.rowCount, 4, cbIndex, &names);
}
}  // namespace

SubProgram::SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet*)
{
    // Stays untouched when there is no device, so the steps below also run for a variant without a
    // program.
    CreateGpuProgramOutput output;
    // Without a device there is nothing to build the program for.
    GfxDevice* device = GetUncheckedGfxDevice();
    m_GpuProgram = device != nullptr ? device->CreateGpuProgram(source, output) : nullptr;
    // Must come before the copy below: the slots start out null, and this call gives them their
    // sets.
    SetPerFogModeParamsEnabled(output.GetPerFogModeParamsEnabled());
    // With one shared set, filling slot 0 serves all four fog modes.
    if (const GpuProgramParameters* params = output.GetParams())
        *m_Params[0] = *params;
    if (const ChannelAssigns* channels = output.GetChannelAssigns())
        m_Channels = *channels;
    if (const ShaderErrors* programErrors = output.GetShaderErrors())
        for (const ShaderErrors::ShaderError& error : programErrors->GetErrors())
            errors.AddShaderError(error.message, error.line, error.warning, error.programError);
}

// The program goes back through the device that made it. The device is looked up again because it
// may be gone by now.
SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DestroyGpuProgram(m_GpuProgram);
    DeleteParams();
}

void SubProgram::DeleteParams()
{
    for (int i = 0; i < kFogModeCount; ++i)
    {
        GpuProgramParameters* params = m_Params[i];
        if (params == nullptr)
            continue;
        // Slots may alias one set, so every slot holding this pointer is cleared before the
        // delete. With a shared set, the first round empties all four slots and the later rounds
        // skip; without this the set would be deleted four times.
        for (int j = i; j < kFogModeCount; ++j)
            if (m_Params[j] == params)
                m_Params[j] = nullptr;
        delete params;
    }
}

// Replaces all sets with empty ones, so earlier contents are lost and references taken from
// GetParams no longer hold.
void SubProgram::SetPerFogModeParamsEnabled(bool enabled)
{
    DeleteParams();
    if (enabled)
    {
        for (GpuProgramParameters*& params : m_Params)
            params = new GpuProgramParameters();
        return;
    }
    GpuProgramParameters* shared = new GpuProgramParameters();
    for (GpuProgramParameters*& params : m_Params)
        params = shared;
}

void BindTexGenChannel(ChannelAssigns& channels, TexGenMode texGen, int unit)
{
    switch (texGen)
    {
    // These modes derive coordinates from the surface normal, so the mesh needs no texture
    // coordinates for them.
    case kTexGenSphereMap:
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        break;
    case kTexGenNone:
    case kTexGenEyeLinear:
        // Units past the last coordinate component bind nothing: unit 7 still gets
        // kVertexCompTexCoord7, unit 8 is ignored.
        if (kVertexCompTexCoord0 + unit <= kVertexCompTexCoord7)
            channels.Bind(kShaderChannelTexCoord0, static_cast<VertexComponent>(kVertexCompTexCoord0 + unit));
        break;
    default:
        break;
    }
}

// The caller owns the result. It is returned even when no program could be built, so GetGpuProgram
// may be null.
SubProgram* SubProgram::CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors,
                                                   PropertyNamesSet& names)
{
    SubProgram* sub = new SubProgram(parsed.source, errors, &names);
    ChannelAssigns& channels = sub->GetChannels();
    // Wiring reported by the device wins. The record's channels are used when there is none, and
    // if those are empty too, at least the vertex position is bound.
    if (channels.GetTargetMap() == 0)
    {
        FromParsedChannels(channels, parsed.channels);
        if (channels.GetTargetMap() == 0)
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    GpuProgramParameters& params = sub->GetParams(0);
    // Index -1 marks parameters outside any constant buffer; those inside one pass the buffer's
    // position in the list.
    AddGpuProgramParameters(params, parsed.matrixParams, parsed.vectorParams, -1, names);
    if (!parsed.constantBuffers.empty())
    {
        std::vector<GpuProgramParameters::ConstantBuffer>& buffers = params.GetConstantBuffers();
        buffers.resize(parsed.constantBuffers.size());
        for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
        {
            const ParserSubProgram::ConstantBuffer& parsedBuffer = parsed.constantBuffers[i];
            GpuProgramParameters::ConstantBuffer& buffer = buffers[i];
            buffer.m_Name = FastPropertyName(parsedBuffer.name.c_str());
            // Rounded up to whole 16-byte registers; a negative size counts as none.
            buffer.m_Size = parsedBuffer.size <= 0 ? 0 : ((parsedBuffer.size - 1) / 16 + 1) * 16;
            // Stays -1 when no binding carries the buffer's name; if several do, the last one
            // wins.
            buffer.m_BindIndex = -1;
            for (const ParserSubProgram::BufferBinding& binding : parsed.constantBufferBindings)
                if (binding.name == parsedBuffer.name)
                    buffer.m_BindIndex = binding.index;
            // The device is told the rounded size, so a 20-byte buffer is announced as 32 bytes
            // and a 16-byte one as 16.
            if (GfxDevice* device = GetUncheckedGfxDevice())
                device->SetConstantBufferInfo(buffer.m_Name.index, buffer.m_Size);
            AddGpuProgramParameters(params, parsedBuffer.matrixParams, parsedBuffer.vectorParams, static_cast<int>(i),
                                    names);
        }
    }
    // Called once all vectors and matrices, loose and buffered, have been added; textures and
    // plain buffers follow it.
    params.MakeReady();
    for (const ParserSubProgram::TextureParameter& texture : parsed.textureParams)
        params.AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(),
                               static_cast<TextureDimension>(texture.dim), &names);
    // Using exactly the maximum is still accepted: with 8 units, the ninth texture parameter marks
    // the program unsupported.
    if (sub->GetGpuProgram() != nullptr &&
        static_cast<int>(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
        sub->GetGpuProgram()->SetNotSupported(true);
    for (const ParserSubProgram::BufferBinding& buffer : parsed.bufferParams)
        params.AddBufferParam(buffer.index, buffer.name.c_str(), &names);
    return sub;
}

void SubProgram::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const
{
    const std::vector<GpuProgramParameters::TextureParameter>& textures = GetParams(0).GetTextureParams();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        TextureDimension dimension;
        TexGenMode texGen;
        GetTexEnvInfoFromName(textures[i].m_Name, dimension, texGen, sheet);
        // The position in the list serves as the unit. Bindings are added to whatever channels
        // already holds.
        BindTexGenChannel(channels, texGen, static_cast<int>(i));
    }
}
} // namespace Facetry
