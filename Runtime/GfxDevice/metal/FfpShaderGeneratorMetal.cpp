// The fixed-function programs' Metal source (see FfpShaderGeneratorMetal.h).
#include "Runtime/GfxDevice/metal/FfpShaderGeneratorMetal.h"

#include <cstdio>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/LogAssert.h"

namespace ffp
{
namespace metal
{
namespace
{
// Turns a fixed-function state into Metal source for a vertex and a fragment program, and
// describes their uniform blocks to the engine. The row tables are the shared ground:
// UniformStructMetal prints them as structs and FillUniformBuffer walks the same rows to register
// offsets, so source and parameters agree as long as both use one table. The generators append
// text piece by piece, deciding from the state which attributes, lights, combiners and fog lines
// appear. Both ask the same helpers about units, textures and fog, which keeps the vertex outputs
// and fragment inputs matched.
const UniformRow kVProgUniformRows[] = {
    {"float4x4", "mvp", 64, 0},
    {"float4x4", "mv", 64, 1},
    {"float4x4", "mv_invt", 64, 5},
    {"float4x4", "normalMatrix", 64, 14},
    {"float4x4", "matrix_texture0", 64, 6},
    {"float4x4", "matrix_texture1", 64, 7},
    {"float4x4", "matrix_texture2", 64, 8},
    {"float4x4", "matrix_texture3", 64, 9},
    {"float4x4", "matrix_texture4", 64, 10},
    {"float4x4", "matrix_texture5", 64, 11},
    {"float4x4", "matrix_texture6", 64, 12},
    {"float4x4", "matrix_texture7", 64, 13},
    {"float4", "fogColor", 16, 116},
    {"float4", "fogParams", 16, 117},
    {"float4", "lightmodel_ambient", 16, 32},
    {"float4", "ff_color", 16, 101},
    {"float4", "mat_ambient", 16, 111},
    {"float4", "mat_diffuse", 16, 112},
    {"float4", "mat_specular", 16, 113},
    {"float4", "mat_shininess", 16, 114},
    {"float4", "mat_emission", 16, 110},
    {"float4", "light0Diffuse", 16, 0}, {"float4", "light1Diffuse", 16, 1},
    {"float4", "light2Diffuse", 16, 2}, {"float4", "light3Diffuse", 16, 3},
    {"float4", "light4Diffuse", 16, 4}, {"float4", "light5Diffuse", 16, 5},
    {"float4", "light6Diffuse", 16, 6}, {"float4", "light7Diffuse", 16, 7},
    {"float4", "light0Position", 16, 8}, {"float4", "light1Position", 16, 9},
    {"float4", "light2Position", 16, 10}, {"float4", "light3Position", 16, 11},
    {"float4", "light4Position", 16, 12}, {"float4", "light5Position", 16, 13},
    {"float4", "light6Position", 16, 14}, {"float4", "light7Position", 16, 15},
    {"float4", "light0SpotDirection", 16, 16}, {"float4", "light1SpotDirection", 16, 17},
    {"float4", "light2SpotDirection", 16, 18}, {"float4", "light3SpotDirection", 16, 19},
    {"float4", "light4SpotDirection", 16, 20}, {"float4", "light5SpotDirection", 16, 21},
    {"float4", "light6SpotDirection", 16, 22}, {"float4", "light7SpotDirection", 16, 23},
    {"float4", "light0Atten", 16, 24}, {"float4", "light1Atten", 16, 25},
    {"float4", "light2Atten", 16, 26}, {"float4", "light3Atten", 16, 27},
    {"float4", "light4Atten", 16, 28}, {"float4", "light5Atten", 16, 29},
    {"float4", "light6Atten", 16, 30}, {"float4", "light7Atten", 16, 31},
};

// Columns are type, name, size in bytes and built-in index. The order of the rows is the memory
// layout: nine rows of 16 bytes put alphaTestReference at offset 128 in a block of 144.
const UniformRow kFShaderUniformRows[] = {
    {"float4", "textureEnvColor0", 16, 102}, {"float4", "textureEnvColor1", 16, 103},
    {"float4", "textureEnvColor2", 16, 104}, {"float4", "textureEnvColor3", 16, 105},
    {"float4", "textureEnvColor4", 16, 106}, {"float4", "textureEnvColor5", 16, 107},
    {"float4", "textureEnvColor6", 16, 108}, {"float4", "textureEnvColor7", 16, 109},
    {"float4", "alphaTestReference", 16, 115},
};

// Texture-coordinate generation modes and light types of the state.
const int kTexGenSphereMap = 1;
const int kTexGenObject = 2;
const int kTexGenCubeReflect = 4;
// Any type other than these two is emitted as a point light.
const int kLightSpot = 0;
const int kLightDirectional = 1;

std::string MtlNum(int value)
{
    return std::to_string(value);
}

// Both generators take the number of units from here, so they visit the same ones even when the
// state asks for more than the maximum.
int UnitCountMetal(const FfpState& state)
{
    return state.stageCount > static_cast<int>(kMaxFfpStages) ? static_cast<int>(kMaxFfpStages) : state.stageCount;
}

bool LightingMetal(const FfpState& state)
{
    return (state.ffpFlags & kFfpLighting) != 0;
}

// Either flag means that lighting takes part of the material from the vertex colour, so the vertex
// program then needs that colour although it is lit.
bool ColorMaterialMetal(const FfpState& state)
{
    return (state.ffpFlags & (kFfpColorMaterialAmbientDiffuse | kFfpColorMaterialEmission)) != 0;
}

// Modes outside 1 to 3 give no fog at all: no members in the interface structs, no fog factor and
// no final blend.
bool HasFogMetal(const FfpState& state)
{
    return state.fogMode >= 1 && state.fogMode <= 3;
}

// The texture coordinate's type in the interface structs.
const char* TexCoordTypeMetal(const FfpState& state, int unit)
{
    // Object coordinates keep all four components because the fragment program divides by w
    // itself.
    if (state.texGen[unit] == kTexGenObject)
        return "float4";
    return state.StageIsCube(unit) ? "float3" : "float2";
}

// Prints the rows in table order, and every row whatever the state, so the offsets do not vary
// from one generated program to another.
void UniformStructMetal(std::string& out, const char* name, const UniformRow* rows, int count)
{
    out += "struct ";
    out += name;
    out += "\n{\n";
    for (int i = 0; i < count; ++i)
    {
        out += "\t";
        out += rows[i].type;
        out += "\t";
        out += rows[i].name;
        out += ";\n";
    }
    out += "};\n";
}

// The combiner's operation, arguments and scale, as the packed word holds
// them (the three-argument form has bit 15).
struct MetalCombiner
{
    int operation, scale;
    int sources[3], operands[3];
};

// Unpacks one combiner word. The first argument sits in bits 16 to 23, the second in bits 0 to 7
// and the scale in the top byte. For example 0x01010100 gives scale 1, operation 1, source 1 (the
// texture) and source 0 (the previous colour), which is printed as texture times previous.
MetalCombiner DecodeCombinerMetal(uint32_t word)
{
    MetalCombiner c;
    c.sources[0] = static_cast<int>((word >> 16) & 3);
    c.operands[0] = static_cast<int>((word >> 18) & 0x3F);
    c.sources[1] = static_cast<int>(word & 3);
    c.operands[1] = static_cast<int>((word >> 2) & 0x3F);
    c.scale = static_cast<int>(word >> 24);
    // With bit 15 set, bits 8 to 14 hold a third argument and a two-bit operation instead of a
    // plain operation number. The table maps that to 5 (mix), 8 (multiply and add) or 9 (multiply
    // and subtract).
    if (word & 0x8000)
    {
        static const int kThreeArgumentOps[4] = {5, 8, 5, 9};
        c.sources[2] = static_cast<int>((word >> 8) & 3);
        // The lowest bit is forced on: bits 11 and 12 clear give operand 1, the alpha, and bit 11
        // alone gives 3, one minus the alpha.
        c.operands[2] = static_cast<int>(((word >> 10) & 6) | 1);
        c.operation = kThreeArgumentOps[(word >> 13) & 3];
    }
    else
    {
        c.operation = static_cast<int>((word >> 8) & 0xFF);
        // Source 0 is the previous colour, so a two-argument word is never taken for one that
        // reads the texture through its third argument.
        c.sources[2] = 0;
        c.operands[2] = 0;
    }
    return c;
}

// Judges by the decoded sources, not by what the operation prints: operation 0 with the texture as
// its second argument still counts. Operations from 10 up print a constant and so count as reading
// nothing.
bool CombinerReadsTextureMetal(uint32_t word)
{
    const MetalCombiner c = DecodeCombinerMetal(word);
    return c.operation < 10 && (c.sources[0] == 1 || c.sources[1] == 1 || c.sources[2] == 1);
}

std::string OperandMetal(int unit, int channels, int operand, int source)
{
    std::string out;
    AddTexOperandSrc(out, unit, channels, operand, source);
    return out;
}

// The prototypes name MaterialParameters, so that struct has to be printed before this text.
// direction scales each point by the other's w: with both w at 1 it is the plain difference, and
// with a target w of 0 it is the target's xyz times from.w.
const char* const kMetalLightingFunctions =
    "float3 direction(float4 from, float4 to);\n"
    "float3 computeLighting(float3 eyeNormal, float3 lightDir, float3 lightColor, MaterialParameters mat, bool separateSpecular);\n"
    "float3 direction(float4 from, float4 to)\n"
    "{\n"
    "\treturn to.xyz * from.w - from.xyz * to.w;\n"
    "}\n";

// The specular choice is built into the source instead of being tested per vertex.
std::string LightingFunctionsMetal(bool separateSpecular)
{
    std::string out = kMetalLightingFunctions;
    out += "float3 computeLighting(float3 eyeNormal, float3 lightDir, float3 lightColor, MaterialParameters mat, bool separateSpecular)\n"
           "{\n"
           "\tfloat NdotL = max(dot(eyeNormal, lightDir), 0.0f);\n"
           "\tfloat3 color = NdotL * mat.diffuse.rgb * lightColor;\n";
    // The highlight uses a fixed view direction of (0, 0, 1) for the half vector, and is added
    // only where the surface faces the light, so a side turned away gets none.
    if (separateSpecular)
        out += "\tif (NdotL > 0.0f)\n"
               "\t\tcolor += pow(max(dot(eyeNormal, normalize(lightDir + float3(0.0f, 0.0f, 1.0f))), 0.0f), mat.shininess) * mat.specular.rgb * lightColor;\n";
    // Attenuation is 1 / (1 + atten.z * d * d), so atten.z 0.25 at distance 2 gives 0.5; the
    // squared distance is taken before the vector is normalised. A spot light also fades over its
    // cone: with atten.x 0.8 and atten.y 10, a cosine of 0.85 gives 0.5, and from 0.9 on the light
    // is full.
    out += "\treturn color;\n"
           "}\n"
           "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "\treturn clamp(computeLighting(eyeNormal, light.position.xyz, light.diffuse.rgb, mat, " +
           std::string(separateSpecular ? "true" : "false") +
           "), 0.0f, 1.0f);\n"
           "}\n"
           "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "\tfloat3 dirToLight = direction(eyePosition, light.position);\n"
           "\tfloat distSqr = dot(dirToLight, dirToLight);\n"
           "\tfloat att = 1.0f / (1.0f + light.atten.z * distSqr);\n"
           "\tdirToLight *= rsqrt(distSqr);\n"
           "\treturn att * computeLighting(eyeNormal, dirToLight, light.diffuse.rgb, mat, " +
           std::string(separateSpecular ? "true" : "false") +
           ");\n"
           "}\n"
           "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n"
           "{\n"
           "\tfloat3 dirToLight = direction(eyePosition, light.position);\n"
           "\tfloat distSqr = dot(dirToLight, dirToLight);\n"
           "\tfloat att = 1.0f / (1.0f + light.atten.z * distSqr);\n"
           "\tdirToLight *= rsqrt(distSqr);\n"
           "\tfloat rho = max(dot(dirToLight, light.spotDirection), 0.0f);\n"
           "\tatt *= clamp((rho - light.atten.x) * light.atten.y, 0.0f, 1.0f);\n"
           "\treturn att * computeLighting(eyeNormal, dirToLight, light.diffuse.rgb, mat, " +
           std::string(separateSpecular ? "true" : "false") +
           ");\n"
           "}\n";
    return out;
}
}  // namespace

// The count comes from the array itself, so a new row reaches the printed struct and the
// registered parameters together.
const UniformRow* VProgUniformRows(int& count)
{
    count = static_cast<int>(sizeof(kVProgUniformRows) / sizeof(kVProgUniformRows[0]));
    return kVProgUniformRows;
}

const UniformRow* FShaderUniformRows(int& count)
{
    count = static_cast<int>(sizeof(kFShaderUniformRows) / sizeof(kFShaderUniformRows[0]));
    return kFShaderUniformRows;
}

namespace
{
// Appends one constant buffer to the program and registers a parameter for each row at its running
// offset.
void FillUniformBuffer(GpuProgramParameters& params, const char* bufferName, const UniformRow* rows, int count)
{
    std::vector<GpuProgramParameters::ConstantBuffer>& buffers = params.GetConstantBuffers();
    // The index is taken before the buffer is appended, which makes it the index of the new one.
    const int cbIndex = static_cast<int>(buffers.size());
    buffers.emplace_back();
    buffers.back().m_Name = Facetry::FastPropertyName(bufferName);
    // Both generated programs read their block at buffer(0).
    buffers.back().m_BindIndex = 0;
    int offset = 0;
    for (int i = 0; i < count; ++i)
    {
        // The size also tells which name table the built-in index belongs to: index 0 is mvp in a
        // 64-byte row but light0Diffuse in a 16-byte one.
        const UniformRow& row = rows[i];
        // The matrices are the per-draw ones: declared by those names they
        // go to the built-in table, which the draw writes each time.
        if (row.size == 64)
            params.AddMatrixParam(offset, kShaderParamFloat, GetShaderInstanceMatrixParamName(row.builtin), 4, 4,
                                  cbIndex, nullptr);
        else
            params.AddVectorParam(offset, kShaderParamFloat, 4, GetBuiltinVectorParamName(row.builtin), cbIndex,
                                  nullptr);
        // Adding up sizes gives the true Metal offsets because float4 and float4x4 are both
        // aligned to 16 bytes and leave no gaps. In the vertex block the twelve matrices take 768
        // bytes, so fogColor starts at 768 and the whole block is 1424. A row of a type with other
        // alignment, such as float3, would break this sum.
        offset += row.size;
    }
    params.GetConstantBuffers()[cbIndex].m_Size = offset;
    params.MakeReady();
}
}  // namespace

// Registers the full tables without looking at the state, matching the structs, which are printed
// in full as well.
void FillProgramParams(GpuProgramParameters& vertex, GpuProgramParameters& fragment)
{
    int vertexCount = 0, fragmentCount = 0;
    const UniformRow* vertexRows = VProgUniformRows(vertexCount);
    const UniformRow* fragmentRows = FShaderUniformRows(fragmentCount);
    FillUniformBuffer(vertex, "ffpMtlVProgUniform", vertexRows, vertexCount);
    FillUniformBuffer(fragment, "ffpMtlFShaderUniform", fragmentRows, fragmentCount);
}

// Decides whether a unit gets a vertex attribute, an interpolated coordinate and a sample. One
// combiner reading the texture, colour or alpha, is enough; a unit outside the active range gives
// false.
bool IsTextureUsed(const FfpState& state, int unit)
{
    if (unit < 0 || unit >= UnitCountMetal(state))
        return false;
    return CombinerReadsTextureMetal(state.colorCombiners[unit]) || CombinerReadsTextureMetal(state.alphaCombiners[unit]);
}

// Appends one operand as text. Operands 2 and 3 are inverted, 1 and 3 read the alpha, and channels
// selects four components (0), rgb (1) or alpha alone. Channels 1, operand 3 and source 1 give
// "(float4(1.0) - texture).aaa".
void AddTexOperandSrc(std::string& out, int unit, int channels, int operand, int source)
{
    out += "(";
    if (operand == 2 || operand == 3)
        out += "float4(1.0) - ";
    switch (source)
    {
    // The names prev and texture are locals that GenerateFShaderBody declares in each unit's
    // block, so this text is valid only inside such a block.
    case 0: out += "prev"; break;
    case 1: out += "texture"; break;
    case 2: out += "mtl_u.textureEnvColor" + MtlNum(unit); break;
    case 3: out += "mtl_i.v_color"; break;
    // Decoded words hold two bits per source and cannot get here; only a direct call with another
    // number does, and it still yields an expression that compiles.
    default:
        printf_console("Error: Unsupported combiner source %d\n", source);
        out += "float4(1.0)";
        break;
    }
    out += ")";
    const bool alpha = operand == 1 || operand == 3;
    if (channels == 0)
        out += alpha ? ".aaaa" : ".rgba";
    else if (channels == 1)
        out += alpha ? ".aaa" : ".rgb";
    else
        out += ".a";
}

// Appends the assignment for one combiner, to the whole colour or to its rgb or alpha part,
// depending on channels.
void AddTextureCombinerBody(std::string& out, int unit, uint32_t combiner, int channels)
{
    const MetalCombiner c = DecodeCombinerMetal(combiner);
    const char* type = channels == 0 ? "float4" : channels == 1 ? "float3" : "float";
    const std::string a = OperandMetal(unit, channels, c.operands[0], c.sources[0]);
    const std::string b = OperandMetal(unit, channels, c.operands[1], c.sources[1]);
    std::string expression;
    switch (c.operation)
    {
    case 0: expression = a; break;
    case 1: expression = a + " * " + b; break;
    case 2: expression = "(" + a + " + " + b + ")"; break;
    // Sums and differences are put in parentheses so that the scale appended at the end applies to
    // the whole expression.
    case 3: expression = "(" + a + " + " + b + " - " + type + "(0.5)" + ")"; break;
    case 4: expression = "(" + a + " - " + b + ")"; break;
    case 5:
        // The interpolant is always read as alpha.
        expression = "mix(" + b + ", " + a + ", " + OperandMetal(unit, channels, c.operands[2] | 1, c.sources[2]) + ")";
        break;
    case 6:
    {
        // The dot product needs rgb operands whatever is being written. Subtracting 0.5 and
        // scaling by 4 maps the 0 to 1 range to signed vectors: (1, 0.5, 0.5) with itself gives 4
        // * 0.25 = 1.
        const std::string ra = OperandMetal(unit, 1, c.operands[0], c.sources[0]);
        const std::string rb = OperandMetal(unit, 1, c.operands[1], c.sources[1]);
        // For a four-channel write the alpha is kept apart from the dot product. Only the
        // two-argument form decodes to operation 6, so the third source is 0 and this is the
        // previous alpha.
        if (channels == 0)
            expression = std::string(type) + "(float3(4.0 * dot(" + ra + " - float3(0.5), " + rb + " - float3(0.5))), " +
                         OperandMetal(unit, 2, c.operands[2] | 1, c.sources[2]) + ")";
        else
            expression = std::string(type) + "(4.0* dot(" + ra + " - float3(0.5), " + rb + " - float3(0.5)))";
        break;
    }
    case 7:
        // Unlike operation 6, the dot product here fills the alpha too.
        expression = std::string(type) + "(4.0 * dot(" + OperandMetal(unit, 1, c.operands[0], c.sources[0]) +
                     " - float3(0.5), " + OperandMetal(unit, 1, c.operands[1], c.sources[1]) + " - float3(0.5)))";
        break;
    case 8:
        expression = "(" + a + " * " + OperandMetal(unit, channels, c.operands[2], c.sources[2]) + " + " + b + ")";
        break;
    case 9:
        expression = "(" + a + " * " + OperandMetal(unit, channels, c.operands[2], c.sources[2]) + " - " + b + ")";
        break;
    default:
        printf_console("Error: Unknown combiner operation %d\n", c.operation);
        // An unknown operation is logged and replaced by a constant 1, so the program still
        // compiles.
        expression = std::string(type) + "(1.0)";
        break;
    }
    out += "        color";
    out += channels == 0 ? "" : channels == 1 ? ".rgb" : ".a";
    out += " = " + expression;
    // A scale of 1 prints nothing; a scale of 2 prints " * float(2.0)".
    if (c.scale != 1)
        out += " * float(" + MtlNum(c.scale) + ".0)";
    out += ";\n";
}

// Writes the vertex program in the order Metal needs: interface structs, light and material
// structs, the functions using them, the uniform block, then the main function.
std::string GenerateVProgBody(const FfpState& state)
{
    const bool lighting = LightingMetal(state);
    const bool colorMaterial = ColorMaterialMetal(state);
    const bool vertexColors = (state.ffpFlags & kFfpConstantColor) == 0;
    const bool normals = (state.ffpFlags & kFfpMetalNormals) != 0;
    const int units = UnitCountMetal(state);
    const int maxLights = kMaxFfpLights;
    // Without lighting the count is 0, which also keeps unlit states from asking for an eye
    // position on account of their lights.
    const int lights = lighting ? (state.lightCount > maxLights ? maxLights : state.lightCount) : 0;
    const bool fog = HasFogMetal(state);
    std::string out;

    out += "struct ffpMtlVProgInput\n{\n";
    // Attribute numbers are handed out only to inputs that are printed, so they have no gaps: with
    // colour, normal and textures on units 0 and 2, the position is 0, colour 1, normal 2,
    // texcoord0 3 and texcoord2 4. The vertex descriptor must count in the same way.
    int attribute = 0;
    out += "\tfloat4\tpos [[attribute(" + MtlNum(attribute++) + ")]];\n";
    // A lit program without colour material takes all its colours from the material constants, so
    // it declares no colour input.
    if (!(lighting && !colorMaterial) && vertexColors)
        out += "\tfloat4 color [[attribute(" + MtlNum(attribute++) + ")]];\n";
    if (normals)
        out += "\tfloat3 normal [[attribute(" + MtlNum(attribute++) + ")]];\n";
    for (int u = 0; u < units; ++u)
        if (IsTextureUsed(state, u))
            out += "\tfloat3 texcoord" + MtlNum(u) + " [[attribute(" + MtlNum(attribute++) + ")]];\n";
    out += "};\n";

    // Metal matches these members to the fragment input by name and type, so a change here needs
    // the same change in GenerateFShaderBody.
    out += "struct ffpMtlVProgOutput\n{\n";
    out += "\tfloat4\tscreen_pos [[position]];\n";
    out += "\tfloat4\tv_color;\n";
    for (int u = 0; u < units; ++u)
        if (IsTextureUsed(state, u))
            out += "\t" + std::string(TexCoordTypeMetal(state, u)) + " texcoord" + MtlNum(u) + ";\n";
    if (fog)
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out += "\tfloat\tpoint_sz [[point_size]];\n";
    out += "};\n\n";

    out += "struct LightSourceParameters\n{\n\tfloat4 diffuse;\n\tfloat4 position;\n\tfloat4 atten;\n\tfloat3 spotDirection;\n};\n";
    out += "struct MaterialParameters\n{\n\tfloat4 diffuse;\n\tfloat4 specular;\n\tfloat shininess;\n};\n";
    if (lighting)
        out += LightingFunctionsMetal((state.ffpFlags & kFfpSeparateSpecular) != 0);

    int rowCount = 0;
    const UniformRow* rows = VProgUniformRows(rowCount);
    UniformStructMetal(out, "ffpMtlVProgUniform", rows, rowCount);

    out += "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& "
           "mtl_u [[buffer(0)]])\n{\n";
    out += "\tffpMtlVProgOutput mtl_o;\n";
    out += "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n";
    out += "\tmtl_o.point_sz = 1.0f;\n";
    // The eye position is computed only when something reads it: a spot or point light, or a
    // sphere-map or cube-reflection unit in use.
    bool eyePosition = false;
    for (int l = 0; l < lights; ++l)
        eyePosition = eyePosition || state.LightType(l) != kLightDirectional;
    for (int u = 0; u < units; ++u)
        if (IsTextureUsed(state, u) && (state.texGen[u] == kTexGenSphereMap || state.texGen[u] == kTexGenCubeReflect))
            eyePosition = true;
    if (eyePosition)
        out += "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";

    for (int u = 0; u < units; ++u)
    {
        if (!IsTextureUsed(state, u))
            continue;
        const std::string n = MtlNum(u);
        if (state.StageIsCube(u))
        {
            // A cube coordinate is a direction, so it goes in with w 0 and the matrix's
            // translation has no effect.
            out += "\tmtl_o.texcoord" + n + " = (mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n + ", 0)).xyz;\n";
            if (state.texGen[u] == kTexGenCubeReflect)
                out += "\tmtl_o.texcoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord" + n + ");\n";
        }
        else if (state.texGen[u] == kTexGenSphereMap)
        {
            // The braces keep n, refl and m local, so several sphere-mapped units can be printed
            // in one function. A reflection of (0, 0, 1) becomes (0, 0, 2), m is 0.25 and the
            // coordinate lands in the middle, at (0.5, 0.5).
            out += "    {\n";
            out += "        float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" + n + ", 0));\n";
            out += "        float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0, 0, 1);\n";
            out += "        float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n";
            out += "        float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n";
            out += "    mtl_o.texcoord" + n + " = (mtl_u.matrix_texture" + n + " * float4(texCoord, 0, 0)).xy;\n";
            out += "    }\n";
        }
        else if (state.texGen[u] == kTexGenObject)
            out += "    mtl_o.texcoord" + n + " = mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n + ", 1);\n";
        else if (state.StageUsesMatrix(u))
        {
            // The temporary carries the unit number because it is declared at function level,
            // where two units would otherwise clash. A projected stage is divided by w here, per
            // vertex.
            out += "    float4 tmpTexCoord" + n + " = mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n + ", 1);\n";
            out += "    mtl_o.texcoord" + n + " = tmpTexCoord" + n +
                   (state.StageProjected(u) ? ".xy / tmpTexCoord" + n + ".w;\n" : std::string(".xy;\n"));
        }
        else
            out += "\tmtl_o.texcoord" + n + " = mtl_i.texcoord" + n + ".xy;\n";
    }

    // Declared under the same condition as the colour input. When vertex colours are off, the
    // constant ff_color takes their place under the same name, and the code below need not know
    // which it is.
    if (!(lighting && !colorMaterial))
        out += vertexColors ? "\tfloat4 vertexColor = mtl_i.color;\n" : "\tfloat4 vertexColor = mtl_u.ff_color;\n";
    if (lighting)
    {
        const bool emissionFromVertex = (state.ffpFlags & kFfpColorMaterialEmission) != 0;
        const bool ambientDiffuseFromVertex = (state.ffpFlags & kFfpColorMaterialAmbientDiffuse) != 0;
        const std::string diffuse = ambientDiffuseFromVertex ? "vertexColor" : "mtl_u.mat_diffuse";
        // The starting colour is emission plus ambient times the scene's ambient light. Each term
        // reads the vertex colour or the material constant according to its own flag.
        out += "\tfloat3 color = " + std::string(emissionFromVertex ? "vertexColor" : "mtl_u.mat_emission") + ".rgb + " +
               std::string(ambientDiffuseFromVertex ? "vertexColor" : "mtl_u.mat_ambient") +
               ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
        // Without normals no light can be evaluated, so the vertex keeps just emission and
        // ambient.
        if (lights != 0 && normals)
        {
            out += "\tMaterialParameters mat;\n";
            out += "\tmat.diffuse = " + diffuse + ";\n";
            out += "\tmat.specular = mtl_u.mat_specular;\n";
            out += "\tmat.shininess = mtl_u.mat_shininess.x;\n";
            out += "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            for (int l = 0; l < lights; ++l)
            {
                const std::string n = MtlNum(l);
                out += "\tLightSourceParameters light" + n + ";\n";
                out += "\tlight" + n + ".diffuse = mtl_u.light" + n + "Diffuse;\n";
                out += "\tlight" + n + ".position = mtl_u.light" + n + "Position;\n";
                out += "\tlight" + n + ".spotDirection = mtl_u.light" + n + "SpotDirection.xyz;\n";
                out += "\tlight" + n + ".atten = mtl_u.light" + n + "Atten;\n";
                const int type = state.LightType(l);
                if (type == kLightSpot)
                    out += "\tcolor += computeSpotLight(light" + n + ", eyePosition, eyeNormal, mat);\n";
                else if (type == kLightDirectional)
                    out += "\tcolor += computeDirLight(light" + n + ", eyeNormal, mat);\n";
                else
                    out += "\tcolor += computePointLight(light" + n + ", eyePosition, eyeNormal, mat);\n";
            }
        }
        // Alpha comes from the diffuse source alone; the lights do not change it.
        out += "    float alpha = " + diffuse + ".a;\n";
        out += "    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
        out += "    mtl_o.v_color = vertexColor;\n";

    // Shared by both exponential modes, which differ only in how they compute _patchFog. With
    // fogParams.y as density times 1.442695, which is 1 / ln 2, exp2 gives e to the power of minus
    // density times depth. The squared mode needs the square root of that factor, 1.2011224,
    // because it squares the product.
    const char* const expFogLine = "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    if (state.fogMode == 3)
        out += std::string("\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n"
                           "\t_patchFog = _patchFog * _patchFog;\n") + expFogLine;
    else if (state.fogMode == 2)
        out += std::string("\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n") + expFogLine;
    else if (state.fogMode == 1)
        out += "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n";
    if (fog)
        out += "\tmtl_o.fogVar.a = 1.0;\n"
               "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
    out += "\treturn mtl_o;\n};\n";
    return out;
}

// Writes the fragment program: one block per unit runs that unit's combiners on the result of the
// one before, then come fog, the alpha test and the output.
std::string GenerateFShaderBody(const FfpState& state)
{
    const int units = UnitCountMetal(state);
    const bool fog = HasFogMetal(state);
    std::string out;
    out += "struct ffpMtlFShaderInput\n{\n";
    out += "\tfloat4 v_color;\n";
    for (int u = 0; u < units; ++u)
        if (IsTextureUsed(state, u))
            out += "\t" + std::string(TexCoordTypeMetal(state, u)) + " texcoord" + MtlNum(u) + ";\n";
    if (fog)
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out += "};\n";
    out += "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    int rowCount = 0;
    const UniformRow* rows = FShaderUniformRows(rowCount);
    UniformStructMetal(out, "ffpMtlFShaderUniform", rows, rowCount);

    out += "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n";
    out += "\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Textures and samplers are declared for unused units too, each at the slot of its unit
    // number, so a slot does not depend on which other units are in use. Each line ends in a comma
    // because the uniform block closes the list.
    for (int u = 0; u < units; ++u)
    {
        const std::string n = MtlNum(u);
        out += "\t" + std::string(state.StageIsCube(u) ? "texturecube<float>" : "texture2d<float>") + " tex" + n +
               " [[texture(" + n + ")]], sampler smp" + n + " [[sampler(" + n + ")]],\n";
    }
    out += "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n";
    out += ")\n{\n";
    out += "\tffpMtlFShaderOutput mtl_o;\n";
    out += "    float4 color = mtl_i.v_color;\n";
    for (int u = 0; u < units; ++u)
    {
        const std::string n = MtlNum(u);
        out += "    {\n        /* Combiner " + n + " */\n";
        if (IsTextureUsed(state, u))
        {
            const bool cube = state.StageIsCube(u);
            // Object coordinates are divided by w here, per pixel, after interpolation, unlike
            // projected matrix stages, which the vertex program has already divided.
            const bool projectedObject = !cube && state.texGen[u] == kTexGenObject;
            if (projectedObject)
                out += "\tfloat2 texCoord" + n + " = mtl_i.texcoord" + n + ".xy / mtl_i.texcoord" + n + ".w;\n";
            out += "\t\tfloat4 texture = tex" + n + ".sample(smp" + n + ", " +
                   (projectedObject ? "texCoord" + n : "mtl_i.texcoord" + n) + "." + (cube ? "xyz" : "xy") + ");\n";
        }
        // prev holds the colour as it was on entry to the unit. The first unit starts from the
        // interpolated vertex colour.
        out += "\t\tfloat4 prev = " + std::string(u == 0 ? "mtl_i.v_color" : "color") + ";\n";
        // Keeps the compiler quiet when no combiner of the unit reads prev.
        out += "\t\t(void)prev;\n";
        // Equal words are written as a single four-channel assignment. Different ones need two,
        // and the alpha statement still sees the unit's input because it reads prev, not the rgb
        // just written to color.
        if (state.colorCombiners[u] != state.alphaCombiners[u])
        {
            AddTextureCombinerBody(out, u, state.colorCombiners[u], 1);
            AddTextureCombinerBody(out, u, state.alphaCombiners[u], 2);
        }
        else
            AddTextureCombinerBody(out, u, state.colorCombiners[u], 0);
        out += "    }\n";
    }
    if (fog)
        out += "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    // Holds the opposite of each comparison, since the program discards where the test fails:
    // alphaTest 2 prints ">=", so pixels with alpha below the reference stay. The first two
    // entries are never read, as 1 discards everything and 0 prints no test.
    static const char* const kInvertedCompare[] = {nullptr, nullptr, " >= ", " != ", " > ", " <= ", " == ", " < "};
    if (state.alphaTest == 1)
        out += "        discard_fragment();\n";
    else if (state.alphaTest >= 2 && state.alphaTest <= 7)
    {
        out += "    if(color.a" + std::string(kInvertedCompare[state.alphaTest]) + "mtl_u.alphaTestReference.a)\n";
        out += "        discard_fragment();\n";
    }
    out += "\tmtl_o.fragData0 = color;\n";
    out += "\treturn mtl_o;\n};\n";
    return out;
}

std::string BuildVProgSource(const FfpState& state)
{
    return "#include <metal_stdlib>\nusing namespace metal;\n" + GenerateVProgBody(state);
}

std::string BuildFShaderSource(const FfpState& state)
{
    return "#include <metal_stdlib>\nusing namespace metal;\n" + GenerateFShaderBody(state);
}

// Both programs fit in one source because their structs and main functions have different names;
// the library header is therefore printed once, from here and not from the body generators.
std::string BuildShaderSource(const FfpState& state)
{
    return "#include <metal_stdlib>\nusing namespace metal;\n\n\n/* Vertex Program */\n\n" + GenerateVProgBody(state) +
           "\n\n/* Fragment Shader */\n\n" + GenerateFShaderBody(state);
}
}  // namespace metal
}  // namespace ffp
