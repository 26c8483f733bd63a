// Vertex descriptors of the Metal device (see VertexDeclarationsMetal.h).
#include "Runtime/GfxDevice/metal/VertexDeclarationsMetal.h"

namespace
{
// Stream 4 of the constant stream, one float4.
const ChannelInfoMetal kConstantStreamChannel = {4, 0, 0, 4};
const int kTargetFirstFixed = kVertexCompVertex;
const int kTargetLastFixed = kVertexCompTexCoord7;
const int kTargetFirstAttrib = kVertexCompAttrib0;
const int kTargetLastAttrib = kVertexCompCount - 1;

// Appends the four raw bytes of the value, so each number takes a fixed width in the key and
// neighbouring fields cannot run together. Zero bytes are fine because std::string keeps its own
// length.
void AppendKeyMetal(std::string& key, uint32_t value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// With the constant step function and a step rate of 0, each vertex reads the same 16 bytes, which
// is exactly one float4.
void ConstantLayoutMetal(mtlshim::VertexDescriptor& desc)
{
    mtlshim::VertexBufferLayoutDescriptor& layout = desc.layouts[VertexDeclarationsMetal::kConstantStreamBuffer];
    layout.stride = 16;
    layout.stepFunction = 0;  // constant
    layout.stepRate = 0;
}
}  // namespace

// Rows follow the channel format and columns follow dimension - 1, so format 1 with dimension 3
// gives Half3. Colour channels ignore the dimension and read four normalised bytes. A single half
// or a single byte has no entry and yields the invalid format.
int MetalVertexFormatFor(int channelFormat, int dimension)
{
    if (dimension < 1 || dimension > 4)
        return kMetalVertexFormatInvalid;
    static const int kFormats[4][4] = {
        {kMetalVertexFormatFloat, kMetalVertexFormatFloat2, kMetalVertexFormatFloat3, kMetalVertexFormatFloat4},
        {kMetalVertexFormatInvalid, kMetalVertexFormatHalf2, kMetalVertexFormatHalf3, kMetalVertexFormatHalf4},
        {kMetalVertexFormatUChar4Normalized, kMetalVertexFormatUChar4Normalized, kMetalVertexFormatUChar4Normalized,
         kMetalVertexFormatUChar4Normalized},
        {kMetalVertexFormatInvalid, kMetalVertexFormatUChar2, kMetalVertexFormatUChar3, kMetalVertexFormatUChar4},
    };
    if (channelFormat < 0 || channelFormat > 3)
        return kMetalVertexFormatInvalid;
    return kFormats[channelFormat][dimension - 1];
}

// Returns the cached declaration for these inputs, building it on first use. The cache keeps
// ownership, so the pointer is good until Clear().
const MetalVertexDecl* VertexDeclarationsMetal::GetVertexDecl(const TargetSources& channels,
                                                              const ChannelInfoMetal descriptions[6], uint32_t strides,
                                                              uint8_t texGenPositionMask, uint8_t texGenNormalMask)
{
    // The key must hold each input that shapes the descriptor; one left out would let two
    // different layouts share a declaration. Raw struct bytes can serve here because both structs
    // consist of single-byte fields and have no padding.
    std::string key;
    AppendKeyMetal(key, strides);
    key.append(reinterpret_cast<const char*>(channels.source), sizeof(channels.source));
    for (int c = 0; c < kShaderChannelCount; ++c)
        key.append(reinterpret_cast<const char*>(&descriptions[c]), sizeof(ChannelInfoMetal));
    key.push_back(static_cast<char>(texGenPositionMask));
    key.push_back(static_cast<char>(texGenNormalMask));
    // On a miss, operator[] inserts an empty entry, and the reference to it stays valid until the
    // finished declaration is moved in at the end.
    std::unique_ptr<MetalVertexDecl>& slot = m_Decls[key];
    if (slot)
        return slot.get();

    // One fixed-function target bound to a real channel selects the fixed range for the whole
    // declaration, and the generic attribute targets are then ignored.
    bool fixedFunction = false;
    for (int target = kTargetFirstFixed; target <= kTargetLastFixed; ++target)
    {
        const int source = channels.source[target];
        fixedFunction = fixedFunction || (source >= 0 && source < kShaderChannelCount);
    }
    const int first = fixedFunction ? kTargetFirstFixed : kTargetFirstAttrib;
    const int last = fixedFunction ? kTargetLastFixed : kTargetLastAttrib;

    auto decl = std::make_unique<MetalVertexDecl>();
    decl->descriptor = std::make_shared<mtlshim::VertexDescriptor>();
    mtlshim::VertexDescriptor& desc = *decl->descriptor;
    bool streamUsed[4] = {};
    int attribute = 0;
    for (int target = first; target <= last; ++target)
    {
        int source = channels.source[target];
        // Texture generation replaces the wired source, even for an unbound unit, so that unit
        // still gets an attribute. With texGenPositionMask 0x02, unit 1 reads the position
        // channel. Position wins when both masks name a unit.
        if (fixedFunction && target >= kVertexCompTexCoord0)
        {
            const int unit = target - kVertexCompTexCoord0;
            if (texGenPositionMask & (1 << unit))
                source = kShaderChannelVertex;
            else if (texGenNormalMask & (1 << unit))
                source = kShaderChannelNormal;
        }
        // Fixed-function inputs are packed in target order, and unbound targets leave no gap.
        // Generic inputs keep their own number: the target three past kVertexCompAttrib0 is
        // attribute 3 even when 0 to 2 are unbound.
        const int index = fixedFunction ? attribute : target - kTargetFirstAttrib;
        if (source < 0 || source >= kShaderChannelCount)
            continue;
        ChannelInfoMetal info = descriptions[source];
        // A bound input that the mesh cannot supply still needs valid data, so the whole channel
        // record is swapped for the constant one. Its stream 4 becomes buffer 5 below, which
        // matches kConstantStreamBuffer.
        if (info.dimension == 0 || info.stream >= 4)
        {
            info = kConstantStreamChannel;
            decl->needsConstantStream = true;
        }
        else
            streamUsed[info.stream] = true;
        mtlshim::VertexAttributeDescriptor& a = desc.attributes[index];
        a.format = MetalVertexFormatFor(info.format, info.dimension);
        a.offset = info.offset;
        a.bufferIndex = info.stream + 1;
        ++attribute;
    }
    for (int s = 0; s < 4; ++s)
    {
        // Unpacks one byte per stream: strides 0x00000C20 means 32 bytes for stream 0 and 12 for
        // stream 1. A stride therefore cannot exceed 255. Streams that no attribute reads get no
        // layout.
        const int stride = static_cast<int>((strides >> (8 * s)) & 0xFF);
        if (!streamUsed[s] || stride == 0)
            continue;
        desc.layouts[s + 1].stride = stride;
        desc.layouts[s + 1].stepFunction = 1;
        desc.layouts[s + 1].stepRate = 1;
    }
    if (decl->needsConstantStream)
        ConstantLayoutMetal(desc);
    slot = std::move(decl);
    return slot.get();
}

// Describes the one interleaved immediate vertex: position at 0, normal at 12, colour at 24, then
// four coordinate sets of 12 bytes from 28, ending at 76, the declared vertex size. Attributes are
// numbered in the order they are added, so reordering the add calls changes the shader inputs.
const MetalVertexDecl* VertexDeclarationsMetal::GetImmediateVertexDecl(int texCoordCount, uint32_t sourceMask,
                                                                       uint8_t texGenPositionMask,
                                                                       uint8_t texGenNormalMask)
{
    std::string key;
    AppendKeyMetal(key, static_cast<uint32_t>(texCoordCount));
    AppendKeyMetal(key, sourceMask);
    key.push_back(static_cast<char>(texGenPositionMask));
    key.push_back(static_cast<char>(texGenNormalMask));
    std::unique_ptr<MetalVertexDecl>& slot = m_ImmediateDecls[key];
    if (slot)
        return slot.get();

    auto decl = std::make_unique<MetalVertexDecl>();
    decl->descriptor = std::make_shared<mtlshim::VertexDescriptor>();
    mtlshim::VertexDescriptor& desc = *decl->descriptor;
    int attribute = 0;
    auto add = [&desc, &attribute](int format, int offset, int buffer) {
        if (attribute >= 31)
            return;
        desc.attributes[attribute].format = format;
        desc.attributes[attribute].offset = offset;
        desc.attributes[attribute].bufferIndex = buffer;
        ++attribute;
    };
    if (sourceMask & (1u << kShaderChannelVertex))
        add(kMetalVertexFormatFloat3, 0, 1);
    if (sourceMask & (1u << kShaderChannelNormal))
        add(kMetalVertexFormatFloat3, 12, 1);
    if (sourceMask & (1u << kShaderChannelColor))
        add(kMetalVertexFormatUChar4Normalized, 24, 1);
    // A count of zero or less considers two units and keeps those that the source mask or texture
    // generation feeds. A positive count adds each unit up to eight, whatever the mask says.
    const int units = texCoordCount <= 0 ? 2 : (texCoordCount > 8 ? 8 : texCoordCount);
    for (int unit = 0; unit < units; ++unit)
    {
        const bool fromPosition = (texGenPositionMask & (1 << unit)) != 0;
        const bool fromNormal = (texGenNormalMask & (1 << unit)) != 0;
        // Immediate vertices hold four coordinate sets; later units read
        // what the generation gives them.
        if (texCoordCount <= 0 && !fromPosition && !fromNormal &&
            !(sourceMask & (1u << (kShaderChannelTexCoord0 + unit))))
            continue;
        // Unit 2 reads offset 52. Units 4 to 7 without generation fall back to the fourth set at
        // 64, which keeps the read inside the vertex.
        const int offset = fromPosition ? 0 : fromNormal ? 12 : 28 + 12 * (unit < 4 ? unit : 3);
        add(kMetalVertexFormatFloat3, offset, 1);
    }
    desc.layouts[1].stride = kImmediateVertexSize;
    desc.layouts[1].stepFunction = 1;
    desc.layouts[1].stepRate = 1;
    // The immediate vertex has no room for a tangent, so a requested one comes from the constant
    // stream, and the flag records that this buffer is needed.
    if (sourceMask & (1u << kShaderChannelTangent))
    {
        add(kMetalVertexFormatFloat4, 0, kConstantStreamBuffer);
        ConstantLayoutMetal(desc);
        decl->needsConstantStream = true;
    }
    slot = std::move(decl);
    return slot.get();
}

// Destroys the declarations, so pointers returned earlier by either getter must not be used
// afterwards.
void VertexDeclarationsMetal::Clear()
{
    m_Decls.clear();
    m_ImmediateDecls.clear();
}
