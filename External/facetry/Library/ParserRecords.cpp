// Fill operations and destructors of the parse records.
#include "External/facetry/Library/ParserRecords.h"

#include "External/facetry/Library/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

namespace Facetry
{
// Fills the parse records with channel bindings, properties and program parameters, and frees the
// finished tree. Bind consults CheckChannelBinding only when asked to, while MergeWith copies
// bindings that are already in a set without checking them again. The order of calls matters for
// vector and matrix parameters, because SetConstBuffer redirects the ones that follow it. Each
// destructor deletes the records directly below it, so deleting a shader releases the whole tree.
bool CheckChannelBinding(int channel, int slot, ShaderErrors* errors)
{
    // Relies on the texture coordinate slots being numbered without gaps.
    const bool isTexCoordSlot = slot >= kVertexCompTexCoord && slot <= kVertexCompTexCoord7;
    // Accepts any channel, even -1, which the range test in Bind then drops.
    if (slot == kVertexCompNone)
        return true;
    if (slot >= kVertexCompAttrib0 && slot < kVertexCompCount)
        return true;
    if (channel == kShaderChannelVertex && slot == kVertexCompVertex)
        return true;
    if (channel == kShaderChannelNormal && slot == kVertexCompNormal)
        return true;
    if (channel == kShaderChannelColor && slot == kVertexCompColor)
        return true;
    if ((channel == kShaderChannelTexCoord0 || channel == kShaderChannelTexCoord1) && isTexCoordSlot)
        return true;
    if (channel == kShaderChannelTangent && isTexCoordSlot)
        return true;
    // The result is false with or without an error list; passing null only silences the message.
    if (errors != nullptr)
        errors->AddShaderError(Format("Invalid channel binding (%d to %d)", channel, slot), 0, false, false);
    return false;
}

ParserBindChannels::ParserBindChannels()
{
    // Zero would not do as the empty mark, since it is a valid channel number.
    for (int& entry : source)
        entry = -1;
}

// A refused binding leaves the set unchanged. Binding channel 2 to slot 5 stores source[5] = 2 and
// sets bit 5 (32) in targetMask and bit 2 (4) in sourceMask. A later binding to the same slot
// replaces the source entry.
void ParserBindChannels::Bind(int channel, int slot, bool check, ShaderErrors* errors)
{
    if (check && !CheckChannelBinding(channel, slot, errors))
        return;
    // Names the grammar could not map (channel -1) and slots outside the
    // table bind nothing: the masks have no bit for them.
    if (channel < 0 || channel >= kShaderChannelCount || slot < 0 || slot >= kVertexCompCount)
        return;
    if (slot != kVertexCompNone)
    {
        source[slot] = channel;
        targetMask |= 1u << slot;
    }
    sourceMask |= 1u << channel;
}

// Slots unbound in the other set keep their binding here. If slot 5 holds channel 2 here and
// channel 3 there, it ends with 3, and sourceMask gains bit 3.
void ParserBindChannels::MergeWith(const ParserBindChannels& other)
{
    for (int slot = 0; slot < kVertexCompCount; ++slot)
    {
        const int channel = other.source[slot];
        if (channel == -1)
            continue;
        if (slot != kVertexCompNone)
        {
            source[slot] = channel;
            targetMask |= 1u << slot;
        }
        sourceMask |= 1u << channel;
    }
}

ParserProperty::ParserProperty(const char* propertyName, const char* propertyDescription, Type propertyType,
                               const std::vector<std::string>& attributeTexts)
    : name(propertyName), description(propertyDescription), type(propertyType)
{
    attributes.reserve(attributeTexts.size());
    for (const std::string& text : attributeTexts)
    {
        // The whole text must match. The attributes "hideininspector", "Foo" and "PerRendererData"
        // give flags 1 | 2 = 3 and leave only "Foo" in the list.
        if (StrICmp(text.c_str(), "HideInInspector") == 0)
            flags |= kHideInInspector;
        else if (StrICmp(text.c_str(), "PerRendererData") == 0)
            flags |= kPerRendererData;
        else
            attributes.push_back(text);
    }
}

void ParserProperties::AddColorProperty(const char* name, const char* description,
                                        const std::vector<std::string>& attributes, const float value[4])
{
    // The reference holds only until the next property is added, as growth of the vector may move
    // the elements.
    ParserProperty& property = props.emplace_back(name, description, ParserProperty::kColor, attributes);
    for (int i = 0; i < 4; ++i)
        property.defaultValue[i] = value[i];
}

void ParserProperties::AddVectorProperty(const char* name, const char* description,
                                         const std::vector<std::string>& attributes, const float value[4])
{
    ParserProperty& property = props.emplace_back(name, description, ParserProperty::kVector, attributes);
    for (int i = 0; i < 4; ++i)
        property.defaultValue[i] = value[i];
}

void ParserProperties::AddFloatProperty(const char* name, const char* description,
                                        const std::vector<std::string>& attributes, float value)
{
    // Only component 0 is written; the other three stay 0.
    props.emplace_back(name, description, ParserProperty::kFloat, attributes).defaultValue[0] = value;
}

// Value, minimum and maximum share the default array: 0.5 in the range 0 to 1 is stored as {0.5,
// 0, 1, 0}. The value is kept as given, without clamping.
void ParserProperties::AddRangeProperty(const char* name, const char* description,
                                        const std::vector<std::string>& attributes, float value, float min,
                                        float max)
{
    ParserProperty& property = props.emplace_back(name, description, ParserProperty::kRange, attributes);
    property.defaultValue[0] = value;
    property.defaultValue[1] = min;
    property.defaultValue[2] = max;
}

void ParserProperties::AddTextureProperty(const char* name, const char* description,
                                          const std::vector<std::string>& attributes,
                                          const ParserTextureProperty& texture)
{
    props.emplace_back(name, description, ParserProperty::kTexture, attributes).texture = texture;
}

ParserSubProgram::ParserSubProgram()
{
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& names)
{
    // Makes the call replace the set instead of adding to it, so an empty list leaves no keywords.
    keywords.Reset();
    for (const std::string& name : names)
        keywords.Enable(keywords::Create(name.c_str()));
}

// Adding "a", declaring buffer "B" and then adding "c" puts "a" in the sub-program's own list and
// "c" in B.
void ParserSubProgram::AddVectorParam(int type, int index, int dim, const char* name)
{
    std::vector<VectorParameter>& target = constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    target.push_back(VectorParameter{name, type, index, dim});
}

void ParserSubProgram::AddMatrixParam(int type, int index, const char* name, int rowCount)
{
    std::vector<MatrixParameter>& target = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    target.push_back(MatrixParameter{name, type, index, rowCount});
}

void ParserSubProgram::AddTextureParam(int index, const char* name, int dim, int samplerIndex)
{
    // The record lists samplerIndex before dim, the reverse of the arguments. Both are int, so a
    // swap would compile unnoticed.
    textureParams.push_back(TextureParameter{name, index, samplerIndex, dim});
}

void ParserSubProgram::AddBufferParam(int index, const char* name) { bufferParams.push_back(BufferBinding{name, index}); }

// From here on the new buffer is the last one and receives the vector and matrix parameters; there
// is no call to close it.
void ParserSubProgram::SetConstBuffer(const char* name, int size)
{
    ConstantBuffer buffer;
    buffer.name = name;
    buffer.size = size;
    constantBuffers.push_back(buffer);
}

// Stores the name and index without looking for a declared buffer, so it may come before or after
// SetConstBuffer.
void ParserSubProgram::BindCB(const char* name, int index)
{
    constantBufferBindings.push_back(BufferBinding{name, index});
}

ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* subProgram : subPrograms)
        delete subProgram;
}

ParserPass::~ParserPass()
{
    // Entries for shader types the pass does not use are null, and deleting null does nothing.
    for (ParserProgram* program : programs)
        delete program;
}

ParserSubShader::~ParserSubShader()
{
    // Passes are deleted through their base type; the virtual destructor there is what lets a
    // ParserPass free its programs.
    for (ParserBasePass* pass : passes)
        delete pass;
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : subShaders)
        delete subShader;
}
}  // namespace Facetry
