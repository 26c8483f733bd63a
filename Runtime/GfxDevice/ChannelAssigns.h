// The vertex channels of a mesh and how a shader pass wires them to the
// vertex inputs of its program.
#pragma once

#include <cstdint>
#include <string>

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6
};

enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,   // the generic texture coordinate
    kVertexCompTexCoord0 = 5,  // 5-12: texture coordinates 0-7
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord2 = 7,
    kVertexCompTexCoord3 = 8,
    kVertexCompTexCoord4 = 9,
    kVertexCompTexCoord5 = 10,
    kVertexCompTexCoord6 = 11,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,   // 13-28: further attributes
    kVertexCompCount = 29
};

// Upper-cases the ASCII letters of name and matches "VERTEX", "NORMAL",
// "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"; kShaderChannelNone otherwise.
ShaderChannel GetShaderChannelFromName(const std::string& name);

// The natural target of a channel (position to 1, normal to 3, colour to
// 2, texture coordinates to 5 and 6, tangent to 7).
VertexComponent GetNaturalVertexComponent(ShaderChannel channel);

class ChannelAssigns
{
public:
    ChannelAssigns();

    // Feeds target from source; target 0 records only the source.
    void Bind(ShaderChannel source, VertexComponent target);
    // Unwires target (the source mask keeps its bits).
    void Unbind(VertexComponent target);
    void RecalculateIsDirectlyWired();

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    bool IsEmpty() const { return m_TargetMap == 0; }
    // The channel feeding target, kShaderChannelNone when unbound.
    ShaderChannel GetSourceForTarget(VertexComponent target) const
    {
        return static_cast<ShaderChannel>(m_Channels[target]);
    }
    bool IsDirectlyWired() const { return m_DirectlyWired; }

    bool operator==(const ChannelAssigns& other) const;
    bool operator!=(const ChannelAssigns& other) const { return !(*this == other); }

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    int8_t m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};
