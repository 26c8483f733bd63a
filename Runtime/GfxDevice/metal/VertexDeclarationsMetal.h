// Vertex descriptors for Metal pipelines: which buffer, offset and format
// feed each shader input, built from the pass's channel wiring and the
// mesh's channel layout and cached per layout. Inputs the mesh lacks read
// the constant stream of four 1.0 floats.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/metal/RenderStateMetal.h"

// One mesh channel: dimension 0 means the mesh lacks it.
struct ChannelInfoMetal
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;  // 0 float, 1 half, 2 colour, 3 byte
    uint8_t dimension;
};

// The stand-in's vertex formats, numbered as Metal numbers them.
enum MetalVertexFormat
{
    kMetalVertexFormatInvalid = 0,
    kMetalVertexFormatUChar2 = 1,
    kMetalVertexFormatUChar3 = 2,
    kMetalVertexFormatUChar4 = 3,
    kMetalVertexFormatUChar4Normalized = 9,
    kMetalVertexFormatHalf2 = 25,
    kMetalVertexFormatHalf3 = 26,
    kMetalVertexFormatHalf4 = 27,
    kMetalVertexFormatFloat = 28,
    kMetalVertexFormatFloat2 = 29,
    kMetalVertexFormatFloat3 = 30,
    kMetalVertexFormatFloat4 = 31
};
int MetalVertexFormatFor(int channelFormat, int dimension);

class VertexDeclarationsMetal
{
public:
    enum
    {
        kConstantStreamBuffer = 5,
        kImmediateVertexSize = 76
    };

    // The channel feeding each vertex input target (kShaderChannelNone when
    // unbound), as a pass's ChannelAssigns wires them.
    struct TargetSources
    {
        int8_t source[kVertexCompCount];
    };
    static TargetSources SourcesOf(const ChannelAssigns& channels)
    {
        TargetSources sources;
        for (int target = 0; target < kVertexCompCount; ++target)
            sources.source[target] = static_cast<int8_t>(channels.GetSourceForTarget(static_cast<VertexComponent>(target)));
        return sources;
    }

    // strides: four stream strides, one byte each (stream s in byte s).
    const MetalVertexDecl* GetVertexDecl(const TargetSources& channels, const ChannelInfoMetal descriptions[6],
                                         uint32_t strides, uint8_t texGenPositionMask, uint8_t texGenNormalMask);
    const MetalVertexDecl* GetImmediateVertexDecl(int texCoordCount, uint32_t sourceMask, uint8_t texGenPositionMask,
                                                  uint8_t texGenNormalMask);
    void Clear();
    size_t GetCount() const { return m_Decls.size() + m_ImmediateDecls.size(); }

private:
    std::map<std::string, std::unique_ptr<MetalVertexDecl>> m_Decls;
    std::map<std::string, std::unique_ptr<MetalVertexDecl>> m_ImmediateDecls;
};
