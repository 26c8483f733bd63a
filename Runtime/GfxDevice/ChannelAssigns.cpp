// Channel names and channel-to-input wiring.
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

// Turns channel names into channels and keeps, for each vertex input, the channel that feeds it.
// Bind and Unbind keep the target mask and the per-target table in step, while the directly-wired
// flag tells whether the bound targets are the natural ones of their channels. Equality compares
// all of this state, so source bits left behind by an Unbind still count.
ShaderChannel GetShaderChannelFromName(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    static const char* const kNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
                                                            "TANGENT"};
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kNames[i])
            return static_cast<ShaderChannel>(i);
    return kShaderChannelNone;
}

VertexComponent GetNaturalVertexComponent(ShaderChannel channel)
{
    switch (channel)
    {
    case kShaderChannelVertex: return kVertexCompVertex;
    case kShaderChannelNormal: return kVertexCompNormal;
    case kShaderChannelColor: return kVertexCompColor;
    case kShaderChannelTexCoord0: return kVertexCompTexCoord0;
    case kShaderChannelTexCoord1: return kVertexCompTexCoord1;
    case kShaderChannelTangent: return kVertexCompTexCoord2;
    default: return kVertexCompNone;
    }
}

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    // The fill value is -1, whose bytes are all 0xFF, so a byte-wise memset gives each int8_t
    // entry exactly kShaderChannelNone.
    std::memset(m_Channels, kShaderChannelNone, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    if (target != kVertexCompNone)
    {
        m_Channels[target] = static_cast<int8_t>(source);
        m_TargetMap |= 1u << target;
    }
    // kShaderChannelNone is -1, and a shift by a negative count is undefined.
    if (source >= 0)
        m_SourceMap |= 1u << source;
    // Bind can only clear the flag; after a mismatch, rebinding the target naturally leaves it
    // false until RecalculateIsDirectlyWired runs.
    if (m_DirectlyWired)
        m_DirectlyWired = GetNaturalVertexComponent(source) == target;
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = kShaderChannelNone;
    RecalculateIsDirectlyWired();
}

void ChannelAssigns::RecalculateIsDirectlyWired()
{
    m_DirectlyWired = true;
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        if (!(m_TargetMap & (1u << target)))
            continue;
        // Tangent feeding target 7 passes; tangent feeding target 5 ends the scan with false.
        if (GetNaturalVertexComponent(static_cast<ShaderChannel>(m_Channels[target])) != target)
        {
            m_DirectlyWired = false;
            return;
        }
    }
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return m_TargetMap == other.m_TargetMap && m_SourceMap == other.m_SourceMap &&
           std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0 &&
           m_DirectlyWired == other.m_DirectlyWired;
}
