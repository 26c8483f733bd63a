// The parse records of a Facetry shader text: the plain tree that the
// grammar fills (properties, sub-shaders, passes and their render states,
// texture stages, programs and their variants) and that construction turns
// into the run-time shader. Every default and the small fill operations
// (property lists, channel bindings, sub-program parameters) live here.
// Ownership: a shader owns its sub-shaders, a sub-shader its passes, a pass
// its programs, a program its sub-programs; the rest is held by value.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "External/facetry/Library/ShaderTags.h"
#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ShaderErrors;

namespace Facetry
{
// A number used as an integer: truncated toward zero, saturating at the
// ends of the range (NaN gives 0), so no value of a text or a property can
// overflow the conversion.
inline int TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// Four components, or one whole-vector property (vectorName, when set,
// wins over the components).
struct ParserVectorValue
{
    FloatVal x, y, z, w;
    int vectorName = -1;

    ParserVectorValue() = default;
    ParserVectorValue(float vx, float vy, float vz, float vw) : x(vx, -1), y(vy, -1), z(vz, -1), w(vw, -1) {}
};

// Stencil operations of one face set; operations 0-7, comparisons 0-8.
struct ParsedStencilOp
{
    FloatVal pass{0.0f, -1};
    FloatVal fail{0.0f, -1};
    FloatVal zFail{0.0f, -1};
    FloatVal comp{8.0f, -1};
};

// Whether binding channel to slot makes sense; records "Invalid channel
// binding (%d to %d)" in errors (when given) otherwise.
bool CheckChannelBinding(int channel, int slot, ShaderErrors* errors);

struct ParserBindChannels
{
    int source[kVertexCompCount];  // channel bound to slot i, -1 unbound
    unsigned targetMask = 0;       // bit i: slot i (1-28) bound
    unsigned sourceMask = 0;       // bit c: channel c used

    ParserBindChannels();
    // A binding to slot 0 marks the channel as used without binding a slot.
    void Bind(int channel, int slot, bool check, ShaderErrors* errors);
    // Adds the other set's bound slots, overriding this set slot by slot.
    void MergeWith(const ParserBindChannels& other);
};

struct ParserTextureProperty
{
    std::string matrixName;
    std::string defaultTextureName;
    int dimension = kTexDimAny;
    int texGen = kTexGenNone;
};

struct ParserProperty
{
    enum Type
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4
    };
    enum Flags
    {
        kHideInInspector = 1,
        kPerRendererData = 2
    };

    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    Type type = kFloat;
    unsigned flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    ParserTextureProperty texture;

    ParserProperty() = default;
    // "HideInInspector" and "PerRendererData" (any case) become flags; other
    // attribute texts are kept in order.
    ParserProperty(const char* propertyName, const char* propertyDescription, Type propertyType,
                   const std::vector<std::string>& attributeTexts);
};

struct ParserProperties
{
    std::vector<ParserProperty> props;

    void AddColorProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                          const float value[4]);
    void AddVectorProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                           const float value[4]);
    void AddFloatProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                          float value);
    void AddRangeProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                          float value, float min, float max);
    void AddTextureProperty(const char* name, const char* description, const std::vector<std::string>& attributes,
                            const ParserTextureProperty& texture);
};

// One fixed-function texture stage.
struct ParserSetTexture
{
    static const unsigned kDefaultColorCombiner = 16842752u;  // texture
    static const unsigned kDefaultAlphaCombiner = 17104900u;  // texture alpha, previous alpha

    int textureName = -1;
    int matrixName = -1;
    unsigned colorCombiner = kDefaultColorCombiner;
    unsigned alphaCombiner = kDefaultAlphaCombiner;
    ParserVectorValue constantColor;
    bool hasConstantColor = false;

    ParserSetTexture() : constantColor(0, 0, 0, 0) {}
};

// The render state of a pass and the grammar's state at every nesting level.
struct ParserShaderState
{
    std::string name;
    FloatVal zTest, zWrite, alphaTestFunction, alphaTestValue, shininess, cull, offsetFactor, offsetUnits;
    bool lighting = false;
    FloatVal alphaToMask, srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha, colorMask;
    ParserVectorValue color, diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    ParsedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    FloatVal stencilReadMask, stencilWriteMask, stencilRef;
    FloatVal fogStart, fogEnd, fogDensity;
    ParserVectorValue fogColor;
    int fogMode = -1;
    int gpuProgramID = -1;
    int colorMaterial = 0;
    ParserBindChannels channels;
    ShaderTagMap tags;
    int lod = 0;
};

// Gives a state the defaults every parsed state starts from.
void CreateDefaultShaderState(ParserShaderState& state);

struct ParserSubProgram
{
    struct VectorParameter
    {
        std::string name;
        int type = kShaderParamFloat;
        int index = 0;
        int dim = 4;
    };
    struct MatrixParameter
    {
        std::string name;
        int type = kShaderParamFloat;
        int index = 0;
        int rowCount = 4;
    };
    struct TextureParameter
    {
        std::string name;
        int index = 0;
        int samplerIndex = 0;
        int dim = kTexDim2D;
    };
    struct BufferBinding
    {
        std::string name;
        int index = 0;
    };
    struct ConstantBuffer
    {
        std::string name;
        std::vector<MatrixParameter> matrixParams;
        std::vector<VectorParameter> vectorParams;
        int size = 0;
    };

    std::string source;
    ParserBindChannels channels;
    ShaderKeywordSet keywords;
    std::vector<VectorParameter> vectorParams;
    std::vector<MatrixParameter> matrixParams;
    std::vector<TextureParameter> textureParams;
    std::vector<BufferBinding> bufferParams;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<BufferBinding> constantBufferBindings;

    ParserSubProgram();
    void SetKeywords(const std::vector<std::string>& names);
    // Vector and matrix parameters go to the constant buffer declared last,
    // or to the sub-program itself before any.
    void AddVectorParam(int type, int index, int dim, const char* name);
    void AddMatrixParam(int type, int index, const char* name, int rowCount);
    void AddTextureParam(int index, const char* name, int dim, int samplerIndex);
    void AddBufferParam(int index, const char* name);
    void SetConstBuffer(const char* name, int size);
    void BindCB(const char* name, int index);
};

struct ParserProgram
{
    std::vector<ParserSubProgram*> subPrograms;

    ParserProgram() = default;
    ParserProgram(const ParserProgram&) = delete;
    ParserProgram& operator=(const ParserProgram&) = delete;
    ~ParserProgram();
};

struct ParserBasePass
{
    enum PassType
    {
        kPassNormal = 0,
        kPassUse = 1,
        kPassGrab = 2
    };

    explicit ParserBasePass(int type) : passType(type) {}
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;
    virtual ~ParserBasePass() = default;

    int passType;
};

struct ParserPass : ParserBasePass
{
    ParserShaderState state;
    std::vector<ParserSetTexture> setTextures;
    ParserProgram* programs[kShaderTypeCount] = {};

    explicit ParserPass(const ParserShaderState& fromState) : ParserBasePass(kPassNormal), state(fromState) {}
    ~ParserPass() override;
};

struct ParserUsePass : ParserBasePass
{
    std::string passName;

    explicit ParserUsePass(const std::string& name) : ParserBasePass(kPassUse), passName(name) {}
};

struct ParserGrabPass : ParserBasePass
{
    std::string name;
    std::string textureName;
    ShaderTagMap tags;

    ParserGrabPass() : ParserBasePass(kPassGrab) {}
};

struct ParserSubShader
{
    std::vector<ParserBasePass*> passes;
    ShaderTagMap tags;
    int lod = 0;

    ParserSubShader() = default;
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;
    ~ParserSubShader();
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<ParserSubShader*> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;

    ParserShader() = default;
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;
    ~ParserShader();
};
}  // namespace Facetry
