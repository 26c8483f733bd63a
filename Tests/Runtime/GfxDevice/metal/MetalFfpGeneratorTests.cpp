// The fixed-function programs' generated Metal source for a table of
// states: the whole fragment text of one state, and the lines each state
// must and must not produce.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/FfpShaderGeneratorMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Two-argument combiner words: source a (16-17), operand a (18-23),
// source b (0-1), operand b (2-7), operation (8-14), scale (24-31).
uint32_t FfpWord(int operation, int sourceA, int operandA, int sourceB, int operandB, int scale = 1)
{
    // Nothing masks the arguments, so each must fit its field: an operation above 127 would spill
    // into bit 15, which selects the three-argument form. As an example, FfpWord(1, 1, 0, 3, 0)
    // gives 0x01010103.
    return static_cast<uint32_t>(scale) << 24 | static_cast<uint32_t>(operandA) << 18 |
           static_cast<uint32_t>(sourceA) << 16 | static_cast<uint32_t>(operation) << 8 |
           static_cast<uint32_t>(operandB) << 2 | static_cast<uint32_t>(sourceB);
}
// Operation 1 multiplies. Source 1 is the unit's texture and source 3 the vertex colour, and
// operand 0 takes both as they are.
const uint32_t kTextureTimesColor = FfpWord(1, 1, 0, 3, 0);
// Operation 0 passes source a through, and source 0 is the previous result, so this word needs no
// texture.
const uint32_t kPrevious = FfpWord(0, 0, 0, 0, 0);

// Starts from zero so that a test spells out just the fields it depends on; stages, lights, fog
// and alpha test stay off until set.
FfpState FfpBase()
{
    FfpState state;
    std::memset(static_cast<void*>(&state), 0, sizeof(state));
    return state;
}

// Runs the generator for unit 0, which is why an expected line names textureEnvColor0. The
// channels value picks the left side: 0 writes color, 1 writes color.rgb and 2 writes color.a.
std::string CombinerLine(uint32_t word, int channels)
{
    std::string out;
    ffp::metal::AddTextureCombinerBody(out, 0, word, channels);
    return out;
}
}  // namespace

TEST(MetalFfpGenerator, TheFragmentTextOfOneTexturedUnit)
{
    FfpState state = FfpBase();
    state.stageCount = 1;
    // Equal colour and alpha words merge into one assignment to all four channels, so the expected
    // text has a single color line for the unit.
    state.colorCombiners[0] = kTextureTimesColor;
    state.alphaCombiners[0] = kTextureTimesColor;
    std::string expected =
        "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n\tfloat2 texcoord0;\n};\n"
        "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n"
        "struct ffpMtlFShaderUniform\n{\n";
    // Eight colours are declared though one unit is active. With alphaTestReference they make nine
    // float4 members, matching the nine fragment rows of the uniform table; leaving out unused
    // ones would move alphaTestReference from its offset of 128.
    for (int i = 0; i < 8; ++i)
        expected += "\tfloat4\ttextureEnvColor" + std::to_string(i) + ";\n";
    expected +=
        "\tfloat4\talphaTestReference;\n};\n"
        "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n"
        "\tffpMtlFShaderInput mtl_i [[stage_in]],\n"
        "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
        "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n"
        ")\n{\n"
        "\tffpMtlFShaderOutput mtl_o;\n"
        "    float4 color = mtl_i.v_color;\n"
        "    {\n        /* Combiner 0 */\n"
        "\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"
        "\t\tfloat4 prev = mtl_i.v_color;\n"
        "\t\t(void)prev;\n"
        "        color = (texture).rgba * (mtl_i.v_color).rgba;\n"
        "    }\n"
        "\tmtl_o.fragData0 = color;\n"
        "\treturn mtl_o;\n};\n";
    EXPECT_EQ(ffp::metal::GenerateFShaderBody(state), expected);
}

TEST(MetalFfpGenerator, CombinerLinesForATableOfOperations)
{
    struct Row
    {
        uint32_t word;
        int channels;
        const char* line;
    };
    // Operand 0 keeps a source's own channels, 1 spreads its alpha and 2 subtracts it from one. A
    // scale of 1 adds no factor, while 2 appends float(2.0). In the last two rows bit 15 switches
    // to the three-argument form and 3 << 8 names the vertex colour as third source, giving
    // 0x01018300 for the lerp; bit 13 turns that into a * c + b.
    const Row rows[] = {
        {FfpWord(0, 2, 0, 0, 0), 0, "        color = (mtl_u.textureEnvColor0).rgba;\n"},
        {FfpWord(1, 1, 1, 0, 0), 1, "        color.rgb = (texture).aaa * (prev).rgb;\n"},
        {FfpWord(2, 1, 0, 0, 2), 2, "        color.a = ((texture).a + (float4(1.0) - prev).a);\n"},
        {FfpWord(3, 1, 0, 3, 0), 1, "        color.rgb = ((texture).rgb + (mtl_i.v_color).rgb - float3(0.5));\n"},
        {FfpWord(4, 1, 0, 3, 0, 2), 0, "        color = ((texture).rgba - (mtl_i.v_color).rgba) * float(2.0);\n"},
        {FfpWord(7, 1, 0, 0, 0), 0,
         "        color = float4(4.0 * dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5)));\n"},
        {FfpWord(6, 1, 0, 0, 0), 1,
         "        color.rgb = float3(4.0* dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5)));\n"},
        // Three-argument form: lerp by the third source's alpha.
        {FfpWord(0, 1, 0, 0, 0) | 0x8000 | (3u << 8), 0,
         "        color = mix((prev).rgba, (texture).rgba, (mtl_i.v_color).aaaa);\n"},
        {FfpWord(0, 1, 0, 0, 0) | 0x8000 | (3u << 8) | (1u << 13), 1,
         "        color.rgb = ((texture).rgb * (mtl_i.v_color).aaa + (prev).rgb);\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CombinerLine(row.word, row.channels), row.line) << std::hex << row.word;

    // An unknown operation must still leave a valid statement, so the channel falls back to 1.0
    // and the error is logged once.
    ScopedLogCapture log;
    EXPECT_EQ(CombinerLine(FfpWord(12, 1, 0, 0, 0), 2), "        color.a = float(1.0);\n");
    EXPECT_EQ(log.Count("Error: Unknown combiner operation 12\n"), 1);
}

TEST(MetalFfpGenerator, GeneratedSourceForATableOfStates)
{
    // The texts are plain substrings searched for in the vertex and fragment source together, so
    // an absent text must not occur in either program.
    struct Row
    {
        const char* name;
        FfpState state;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    std::vector<Row> rows;
    {
        FfpState s = FfpBase();
        // Without a colour material the ambient term and alpha come from material uniforms, so no
        // vertex colour may be declared. Without lights nothing needs the eye position either.
        s.ffpFlags = kFfpLighting;
        rows.push_back({"lighting, colour material 0, no lights", s,
                        {"\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n",
                         "    float alpha = mtl_u.mat_diffuse.a;\n", "    mtl_o.v_color = float4(color, alpha);\n"},
                        {"float4 color [[attribute(", "vertexColor", "eyePosition  ="}});
    }
    {
        FfpState s = FfpBase();
        // This colour material brings in the vertex colour, which takes attribute 1 and pushes the
        // normal to 2. Attribute numbers depend on which inputs a state uses: the next state has
        // neither, and its texcoord1 gets 1.
        s.ffpFlags = kFfpLighting | kFfpColorMaterialAmbientDiffuse | ffp::metal::kFfpMetalNormals;
        s.lightCount = 2;
        // Each light has four bits, so the value is 0x21: light 0 reads 1 and light 1 reads 2.
        s.lightTypes = 1 | (2 << 4);  // directional, point
        rows.push_back({"two lights, ambient and diffuse from the vertex colour", s,
                        {"\tfloat4 color [[attribute(1)]];\n", "\tfloat3 normal [[attribute(2)]];\n",
                         "\tfloat4 vertexColor = mtl_i.color;\n", "\tmat.diffuse = vertexColor;\n",
                         "\tcolor += computeDirLight(light0, eyeNormal, mat);\n",
                         "\tcolor += computePointLight(light1, eyePosition, eyeNormal, mat);\n",
                         "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n",
                         "\tlight1.spotDirection = mtl_u.light1SpotDirection.xyz;\n"},
                        {"computeSpotLight(light"}});
    }
    {
        FfpState s = FfpBase();
        s.ffpFlags = kFfpConstantColor;
        s.stageCount = 2;
        // Unit 0 therefore gets no coordinate and no sample, yet its texture argument stays
        // declared. Unit 1 keeps its own name, texcoord1, although its attribute number closes up
        // over the gap.
        s.colorCombiners[0] = s.alphaCombiners[0] = kPrevious;  // never reads its texture
        s.colorCombiners[1] = s.alphaCombiners[1] = kTextureTimesColor;
        // Two bits per unit put those of unit 1 at bits 2 and 3, so the value is 12. The
        // projection divide is expected in the vertex program, which passes on just xy.
        s.texCoordFlags = 3 << 2;  // unit 1: matrix, projected
        // The vertex program computes the fog factor and also weights the fog colour by one minus
        // it, leaving the fragment a multiply and an add. With a factor of 0.25 a pixel keeps a
        // quarter of its colour and gains three quarters of the fog colour.
        s.fogMode = 2;
        // The generated condition is the opposite of the test: passing on greater means discarding
        // on less than or equal.
        s.alphaTest = 5;
        rows.push_back({"unused unit, projected unit, exponential fog, alpha test greater", s,
                        {"\tfloat4 vertexColor = mtl_u.ff_color;\n", "\tfloat3 texcoord1 [[attribute(1)]];\n",
                         "    float4 tmpTexCoord1 = mtl_u.matrix_texture1 * float4(mtl_i.texcoord1, 1);\n",
                         "    mtl_o.texcoord1 = tmpTexCoord1.xy / tmpTexCoord1.w;\n",
                         "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n"
                         "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n",
                         "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n",
                         "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n",
                         "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n",
                         "    if(color.a <= mtl_u.alphaTestReference.a)\n        discard_fragment();\n"},
                        {"texcoord0", "tex0.sample"}});
    }
    {
        FfpState s = FfpBase();
        s.stageCount = 1;
        s.colorCombiners[0] = s.alphaCombiners[0] = kTextureTimesColor;
        // A cube map on unit 0 needs a direction, so the coordinate widens to float3 and the
        // lookup uses xyz.
        s.cubeMapStages = 1;
        // The reflect line reads texcoord0 as its normal and then overwrites it, so that vector
        // has to be stored there first.
        s.texGen[0] = 4;
        // Nothing can pass, so the discard stands without a comparison.
        s.alphaTest = 1;
        rows.push_back({"cube reflection, alpha test never", s,
                        {"\tfloat3 texcoord0;\n", "\ttexturecube<float> tex0 [[texture(0)]]",
                         "\tmtl_o.texcoord0 = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord0);\n",
                         "\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xyz);\n",
                         "        discard_fragment();\n"},
                        {"if(color.a"}});
    }
    {
        FfpState s = FfpBase();
        s.stageCount = 1;
        s.colorCombiners[0] = s.alphaCombiners[0] = kTextureTimesColor;
        // Here the full float4 reaches the fragment program and is divided by w there, unlike the
        // projected unit above, which is divided per vertex.
        s.texGen[0] = 2;
        // Linear fog is fogParams.z * screen_pos.z + fogParams.w, clamped. With -0.1 and 1.5, a
        // screen_pos.z of 10 gives 0.5.
        s.fogMode = 1;
        s.alphaTest = 8;  // always: no test
        rows.push_back({"object generation, linear fog", s,
                        {"\tfloat4 texcoord0;\n",
                         "    mtl_o.texcoord0 = mtl_u.matrix_texture0 * float4(mtl_i.texcoord0, 1);\n",
                         "\tfloat2 texCoord0 = mtl_i.texcoord0.xy / mtl_i.texcoord0.w;\n",
                         "tex0.sample(smp0, texCoord0.xy)",
                         "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n"},
                        {"discard_fragment"}});
    }
    for (const Row& row : rows)
    {
        const std::string source = ffp::metal::BuildShaderSource(row.state);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(source.rfind("#include <metal_stdlib>\nusing namespace metal;\n\n\n/* Vertex Program */\n\n", 0), 0u);
        EXPECT_NE(source.find("\n\n/* Fragment Shader */\n\n"), std::string::npos);
        for (const std::string& text : row.present)
            EXPECT_NE(source.find(text), std::string::npos) << row.name << ": missing " << text;
        for (const std::string& text : row.absent)
            EXPECT_EQ(source.find(text), std::string::npos) << row.name << ": unexpected " << text;
    }
}

TEST(MetalFfpGenerator, TheUniformTablesHoldEveryBuiltInOnce)
{
    int vertexCount = 0;
    int fragmentCount = 0;
    const ffp::metal::UniformRow* vertex = ffp::metal::VProgUniformRows(vertexCount);
    const ffp::metal::UniformRow* fragment = ffp::metal::FShaderUniformRows(fragmentCount);
    // These stop the test on a mismatch because rows 3 and 8 are read by index below.
    ASSERT_EQ(vertexCount, 53);
    ASSERT_EQ(fragmentCount, 9);
    int matrices = 0;
    int bytes = 0;
    for (int i = 0; i < vertexCount; ++i)
    {
        matrices += vertex[i].size == 64 ? 1 : 0;
        bytes += vertex[i].size;
    }
    // Twelve 64-byte matrices and 41 rows of 16 bytes make the 53 rows, 768 + 656 = 1424 bytes in
    // total.
    EXPECT_EQ(matrices, 12);
    EXPECT_EQ(bytes, 12 * 64 + 41 * 16);
    // Row order decides the buffer offsets, so these pinned rows catch an insertion or swap that
    // leaves the totals unchanged.
    EXPECT_STREQ(vertex[3].name, "normalMatrix");
    EXPECT_EQ(vertex[3].builtin, 14);
    EXPECT_STREQ(fragment[8].name, "alphaTestReference");
    EXPECT_EQ(fragment[8].builtin, 115);
}

TEST(MetalFfpGenerator, TheParameterTablesPlaceEveryRowAtItsOffsetInOneNamedBuffer)
{
    GpuProgramParameters vertex;
    GpuProgramParameters fragment;
    ffp::metal::FillProgramParams(vertex, fragment);
    const struct
    {
        const GpuProgramParameters* params;
        const char* buffer;
        const ffp::metal::UniformRow* (*rows)(int&);
        int size;
    } tables[] = {{&vertex, "ffpMtlVProgUniform", ffp::metal::VProgUniformRows, 12 * 64 + 41 * 16},
                  {&fragment, "ffpMtlFShaderUniform", ffp::metal::FShaderUniformRows, 9 * 16}};
    for (const auto& table : tables)
    {
        EXPECT_EQ(table.params->GetStatus(), GpuProgramParameters::kStatusReady) << table.buffer;
        // Must hold before element 0 is taken.
        ASSERT_EQ(table.params->GetConstantBuffers().size(), 1u) << table.buffer;
        const GpuProgramParameters::ConstantBuffer& cb = table.params->GetConstantBuffers()[0];
        EXPECT_EQ(cb.m_Name, Facetry::FastPropertyName(table.buffer));
        EXPECT_EQ(cb.m_Size, table.size) << table.buffer;
        // A value listed here would lie outside the named buffer.
        EXPECT_TRUE(table.params->GetValueParams().empty()) << table.buffer;
        int count = 0;
        const ffp::metal::UniformRow* rows = table.rows(count);
        // Rows are packed in table order without gaps, so a row's offset is the sum of the sizes
        // before it. Fragment row 8 lands at 8 * 16 = 128 and ends at the buffer size, 144.
        int offset = 0;
        int placed = 0;
        for (int i = 0; i < count; ++i)
        {
            const bool matrix = rows[i].size == 64;
            if (matrix)
            {
                // Every matrix is one the device computes per draw: it is
                // kept in the built-in table under its own index, where the
                // draw writes it, and is no value of the table.
                const BuiltinShaderParamIndices::MatrixParamData& m =
                    table.params->GetBuiltinParams().mat[rows[i].builtin];
                EXPECT_EQ(m.location, offset) << rows[i].name;
                // A matrix refers to its buffer by name index, whereas the vector lookup below
                // reports a position in the buffer list.
                EXPECT_EQ(m.cbID, cb.m_Name.index) << rows[i].name;
                EXPECT_EQ(m.rows, 4) << rows[i].name;
                EXPECT_EQ(table.params->FindParam(
                              Facetry::FastPropertyName(GetShaderInstanceMatrixParamName(rows[i].builtin))),
                          nullptr)
                    << rows[i].name;
                // A failed EXPECT does not end the loop, so a matrix counts as placed only when
                // its offset matches.
                placed += m.location == offset ? 1 : 0;
            }
            else
            {
                // Starting at -1 keeps a lookup that never sets the index from passing as buffer
                // 0.
                int cbIndex = -1;
                const GpuProgramParameters::ValueParameter* param = table.params->FindParam(
                    Facetry::FastPropertyName(GetBuiltinVectorParamName(rows[i].builtin)), &cbIndex);
                ASSERT_NE(param, nullptr) << rows[i].name;
                EXPECT_EQ(param->m_Index, offset) << rows[i].name;
                EXPECT_EQ(cbIndex, 0) << rows[i].name;
                EXPECT_EQ(param->m_RowCount, 1) << rows[i].name;
                EXPECT_EQ(param->m_ColCount, 4) << rows[i].name;
                // The name itself carries the built-in index, which must agree with the row's.
                EXPECT_TRUE(param->m_Name.IsBuiltinVector()) << rows[i].name;
                EXPECT_EQ(param->m_Name.BuiltinIndex(), rows[i].builtin) << rows[i].name;
                ++placed;
            }
            offset += rows[i].size;
        }
        EXPECT_EQ(placed, count) << table.buffer;
    }
}

TEST(MetalFfpGenerator, TheGeneratedSourceCompilesWithBothEntryPoints)
{
    // Creating the library takes no device argument, so the global device is set first; it is
    // released at the end to keep it out of later tests.
    metal::g_Device = std::make_shared<mtlshim::Device>();
    FfpState state = FfpBase();
    state.ffpFlags = kFfpLighting | ffp::metal::kFfpMetalNormals | kFfpSeparateSpecular;
    state.lightCount = 1;
    state.stageCount = 1;
    state.colorCombiners[0] = state.alphaCombiners[0] = kTextureTimesColor;
    std::shared_ptr<mtlshim::Library> library = CreateMTLLibraryFromSource(ffp::metal::BuildShaderSource(state));
    ASSERT_NE(library, nullptr);
    // The entry point names must match the generated functions exactly, since the lookup is by
    // string.
    EXPECT_NE(CreateMetalShaderFromLibrary(GpuProgramMetal::kProgramVertex, *library, "ffpMtlVProgMain"), nullptr);
    EXPECT_NE(CreateMetalShaderFromLibrary(GpuProgramMetal::kProgramFragment, *library, "ffpMtlFShaderMain"), nullptr);
    metal::g_Device.reset();
}
