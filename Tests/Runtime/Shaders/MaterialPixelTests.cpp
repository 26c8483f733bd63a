// Materials drawing on both OpenGL ES devices, read back from the driver:
// colours and textures through the properties, tiling and offset, program
// variants chosen by keywords, fallbacks, every data-folder shader
// building and drawing each of its passes, and the camera depth shader's
// packed colour read back as the depth.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

using Facetry::FastPropertyName;
using Vexel::Material;

namespace
{
// Opaque black is the clear colour before drawing. Where a test expects another colour, a pass
// that draws nothing leaves black behind and fails.
const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The object model outside a test of its own, for a fixture whose base is
// the device fixture.
class ObjectModelHost : public ObjectModelTest
{
public:
    using ObjectModelTest::persistentManager;
    // Opens the protected SetUp to the device fixture, which can't call it from outside the class.
    // The procedural material class is initialised after SetUp, when the object model is up.
    void Start()
    {
        SetUp();
        ProceduralMaterial::InitializeClass();
    }
    void Stop() { TearDown(); }
    // TestBody is pure virtual in the gtest base class, so without this empty body the host could
    // not be instantiated. It isn't run as a test.
    void TestBody() override {}

protected:
    void RegisterTestClasses() override { RegisterProceduralMaterialClasses(); }
};

// A program "vp" with one variant per device version and keyword set: the
// fragment colour of each variant is the expression given (a vec4 in
// terms of the uniforms it declares).
struct Variant
{
    const char* keywords;  // "" or one quoted keyword list, as in the text
    const char* color;
};

// Writes a gles and a gles3 SubProgram for each variant, so the same shader text serves both
// devices. The uniforms string is placed before the stage blocks, which makes its declarations
// visible to the vertex and the fragment stage alike.
std::string ProgramText(const std::vector<Variant>& variants, const char* uniforms = "")
{
    std::string text = "Program \"vp\" {\n";
    for (const Variant& variant : variants)
    {
        // A variant without keywords gets no Keywords block at all. The list must bring its own
        // quotes, as in "\"PX_BLUE\" \"PX_GREEN\"".
        const std::string keywords =
            variant.keywords[0] != 0 ? std::string("Keywords { ") + variant.keywords + " } " : std::string();
        // Both stages live in one source text and are told apart by the VERTEX and FRAGMENT
        // defines, so each block needs its own main.
        text += "SubProgram \"gles \" { " + keywords +
                "\"!!GLES\n"
                "uniform highp mat4 glstate_matrix_mvp;\n" +
                uniforms +
                "\n#ifdef VERTEX\n"
                "attribute highp vec4 _glesVertex;\n"
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                "#endif\n"
                "#ifdef FRAGMENT\n"
                "void main() { gl_FragColor = " +
                variant.color +
                "; }\n"
                "#endif\n\" }\n";
        // The version 3 text differs because GLSL ES 3.00 has no attribute keyword and no
        // gl_FragColor: it uses in and a declared output. The #version directive has to come
        // before any other GLSL statement.
        text += "SubProgram \"gles3 \" { " + keywords +
                "\"!!GLES3\n#version 300 es\n"
                "uniform highp mat4 glstate_matrix_mvp;\n" +
                uniforms +
                "\n#ifdef VERTEX\n"
                "in highp vec4 _glesVertex;\n"
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                "#endif\n"
                "#ifdef FRAGMENT\n"
                "out lowp vec4 fragColor;\n"
                "void main() { fragColor = " +
                variant.color +
                "; }\n"
                "#endif\n\" }\n";
    }
    return text + "}\n";
}

class MaterialPixelTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure is
        // checked here before anything touches a device that may not exist.
        if (HasFatalFailure())
            return;
        // The object model comes first, since the shader library registers its shaders in it, and
        // the frame is opened last.
        m_Objects = std::make_unique<ObjectModelHost>();
        m_Objects->Start();
        m_Library = std::make_unique<ShaderLibraryScope>();
        m_Library->InstallErrorShader(m_Objects->persistentManager,
                                      FindDataFolderShader("Internal-ErrorShader.shader")->text);
        Device().BeginFrame();
        SetUp2D();
        Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
    }
    void TearDown() override
    {
        // Null when SetUp stopped early; then there is no frame to end and just the device fixture
        // is taken down. Otherwise the steps run in the reverse order of SetUp: frame, library,
        // object model, device.
        if (m_Objects != nullptr)
        {
            Device().EndFrame();
            m_Library.reset();
            m_Objects->Stop();
        }
        GLESDeviceTest::TearDown();
    }

    Material* MaterialFor(const std::string& text)
    {
        // Each call registers the text anew and makes a fresh material, so property values set in
        // one case don't leak into the next.
        Shader* shader = m_Library->RegisterShader(text);
        return Material::CreateMaterial(shader, 0);
    }
    // A pass of the material over the whole back buffer, as a renderer
    // draws a mesh: of positions, white vertex colours and texture
    // coordinates 0..1 across it, the channels the pass reads.
    void DrawWith(Material& material, int pass = 0)
    {
        const ChannelAssigns* channels = material.SetPass(pass);
        if (channels == nullptr)
            return;
        // Positions are put in whatever the pass reads; colours and texture coordinates join if
        // the pass's source map asks for them. The vertex bytes below have to follow this same
        // mask.
        const uint32_t mask = (1u << kShaderChannelVertex) |
                              (channels->GetSourceMap() & ((1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0)));
        // In strip order these corners form two triangles that share the edge from (0, 1) to (1,
        // 0) and together cover the unit square.
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        std::vector<uint8_t> data;
        for (const float* corner : corners)
        {
            // The vertices are interleaved in channel order: 12 bytes of position, then 4 of
            // colour, then 8 of texture coordinates. With all three channels that is 24 bytes a
            // vertex and 96 for the quad. A different order or a gap would make the device read
            // the wrong channel.
            const float position[3] = {corner[0], corner[1], 0.0f};
            Append(data, position, sizeof(position));
            if ((mask & (1u << kShaderChannelColor)) != 0)
            {
                const uint8_t white[4] = {255, 255, 255, 255};
                Append(data, white, sizeof(white));
            }
            // The corner serves as the texture coordinate too, so u grows with x across the
            // buffer: column 16 of 64 samples at about a quarter.
            if ((mask & (1u << kShaderChannelTexCoord0)) != 0)
                Append(data, corner, 2 * sizeof(float));
        }
        DynamicVBO& chunk = Device().GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // Four vertices and no indices, as the strip is drawn in vertex order. A failure here
        // leaves DrawWith but not the calling test, which goes on to its read-back.
        ASSERT_TRUE(chunk.GetChunk(mask, 4, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
        std::memcpy(vertices, data.data(), data.size());
        // The chunk is closed with the number of vertices really written before it is drawn; the
        // copied data must be complete by then.
        chunk.ReleaseChunk(4, 0);
        chunk.DrawChunk(*channels);
    }
    static void Append(std::vector<uint8_t>& data, const void* bytes, size_t size)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        data.insert(data.end(), begin, begin + size);
    }
    // A device texture bound to the material's texture property.
    void BindTexture(Material& material, const char* name, int width, int height, const std::vector<PixelRGBA>& pixels)
    {
        const TextureID texture = CreateTexture(width, height, pixels);
        // The sheet receives the device texture directly, without a Texture2D object behind it.
        // The reciprocals are the texel size: 0.5 by 1 for a texture of 2 by 1.
        material.GetWritableProperties()->SetRectTextureID(FastPropertyName(name), texture, width, height,
                                                           1.0f / width, 1.0f / height, 1.0f, 1.0f);
    }

    std::unique_ptr<ObjectModelHost> m_Objects;
    std::unique_ptr<ShaderLibraryScope> m_Library;
};

const PixelRGBA kRed = Pixel(255, 0, 0, 255);
const PixelRGBA kBlue = Pixel(0, 0, 255, 255);

TEST_P(MaterialPixelTest, AColourPropertyReachesTheFixedFunctionPass)
{
    struct Case
    {
        bool set;
        float r, g, b;
        PixelRGBA expected;
    };
    const Case cases[] = {
        {false, 0, 0, 0, Pixel(255, 255, 0, 255)},  // the shader's default
        {true, 0, 1, 0, Pixel(0, 255, 0, 255)},
        {true, 0.5f, 0, 1, Pixel(128, 0, 255, 255)},
    };
    for (const Case& test : cases)
    {
        Material* material = MaterialFor(
            "Shader \"Pixel/Flat\" { Properties { _Color (\"C\", Color) = (1, 1, 0, 1) } "
            "SubShader { Pass { Lighting Off Color [_Color] } } }");
        if (test.set)
            material->SetColor(FastPropertyName("_Color"), ColorRGBAf(test.r, test.g, test.b, 1.0f));
        DrawWith(*material);
        // A channel of 0.5 is 127.5 out of 255, which a driver may round either way, hence the
        // tolerance of one step.
        EXPECT_TRUE(ReadBackBuffer(32, 32).Near(test.expected, 1)) << ReadBackBuffer(32, 32) << " " << test.r;
    }
}

// The scenes' diffuse shader is lit: without lights it shows its tinted
// texture in the ambient light alone, doubled (the render settings hand the
// ambient light over halved).
TEST_P(MaterialPixelTest, TheDiffuseShaderLightsItsTintedTextureWithTheAmbientLight)
{
    const DataFolderShader* diffuse = FindDataFolderShader("Normal-Diffuse.shader");
    ASSERT_NE(diffuse, nullptr);
    Material* material = MaterialFor(diffuse->text);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    BindTexture(*material, "_MainTex", 1, 1, {Pixel(255, 128, 0, 255)});
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
    ASSERT_EQ(material->GetPassCount(), 1);
    // Ambient is doubled, then multiplied by texture and tint. At 0.25 red gives 255 * 1 * 0.5,
    // about 128, and green 128 * 0.5 * 0.5 = 32. At 0.5 the doubled light is 1, so the tinted
    // texture appears as it is: 255 and 64. Blue is 0 in the texture and stays 0.
    const struct
    {
        float ambient;
        PixelRGBA expected;
    } cases[] = {{0.25f, Pixel(128, 32, 0, 255)}, {0.5f, Pixel(255, 64, 0, 255)}, {0.0f, Pixel(0, 0, 0, 255)}};
    for (const auto& test : cases)
    {
        const float ambient[4] = {test.ambient, test.ambient, test.ambient, 1.0f};
        Device().SetAmbient(ambient);
        DrawWith(*material);
        EXPECT_TRUE(ReadBackBuffer(10, 50).Near(test.expected, 2)) << ReadBackBuffer(10, 50) << " at " << test.ambient;
    }
}

// A material read from data holds its texture as a saved reference: the
// property sheet built from it draws with that texture, not the default.
TEST_P(MaterialPixelTest, ASavedTextureIsDrawnOnceTheSheetIsBuilt)
{
    const DataFolderShader* unlit = FindDataFolderShader("Unlit-Texture.shader");
    ASSERT_NE(unlit, nullptr);
    Material* material = MaterialFor(unlit->text);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(2, 1, kTexFormatRGBA32, 0, 1));
    // Two RGBA texels of four bytes, red on the left and blue on the right, which fill the 2 by 1
    // image exactly.
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::memcpy(texture->GetRawImageData(), texels, sizeof(texels));
    texture->GetSettings().m_FilterMode = 0;
    // Uploads the pixels, so it has to come after the copy into the image data.
    texture->UpdateImageData();
    // Written straight into the saved properties, past the setters, as loading from data would
    // leave it. The live property sheet knows nothing of it yet.
    material->GetWritableSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = texture;
    // Drops the current sheet so that the next draw builds one from the saved values. Without this
    // the draw could go on with a sheet that lacks the texture.
    material->ClearProperties();
    DrawWith(*material);
    EXPECT_EQ(ReadBackBuffer(16, 32), kRed) << ReadBackBuffer(16, 32);
    EXPECT_EQ(ReadBackBuffer(48, 32), kBlue) << ReadBackBuffer(48, 32);
    // The texture was produced by hand in this test and is deleted by hand. The lock has to be
    // held around the deletion and released again afterwards.
    LockObjectCreation();
    delete_object_internal(texture);
    UnlockObjectCreation();
}

// A renderer's copy of a procedural material is a clone that draws with its
// source's textures until its first rebuild; the first generated upload
// into each of its own textures puts that texture in place of the source's
// in the copy's sheet, and the source draws on with its own.
TEST_P(MaterialPixelTest, AProceduralCopyDrawsItsOwnGeneratedTextureOnceUploaded)
{
    const DataFolderShader* unlit = FindDataFolderShader("Unlit-Texture.shader");
    ASSERT_NE(unlit, nullptr);
    Shader* shader = m_Library->RegisterShader(unlit->text);
    ASSERT_TRUE(shader->IsSupported());
    auto produce = [](int classID) { return Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault); };
    // Uploads one texel with a single mip level. The pixel is a local array, so its address is
    // good for the length of the call and no longer.
    auto upload = [](ProceduralTexture& texture, PixelRGBA color) {
        uint8_t texel[4] = {color.r, color.g, color.b, color.a};
        SubstanceTexture_ out;
        out.buffer = texel;
        out.level0Width = out.level0Height = 1;
        out.mipmapCount = 1;
        texture.UploadSubstanceTexture(out);
    };
    auto* package = static_cast<SubstanceArchive*>(produce(SubstanceArchive::kClassID));
    const uint8_t bytes[] = {'P', 'K', 'G'};
    package->SetBufferData(bytes, sizeof(bytes));
    auto* generated = static_cast<ProceduralTexture*>(produce(ProceduralTexture::kClassID));
    generated->Reset();
    // The format is chosen before AwakeFromLoad, and the assertion after it checks that it became
    // RGBA32, because the upload helper supplies exactly four bytes for its texel.
    generated->SetSubstanceFormat(1);
    generated->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(generated->GetRuntimeFormat(), kTexFormatRGBA32);
    upload(*generated, kBlue);
    auto* source = static_cast<ProceduralMaterial*>(produce(ProceduralMaterial::kClassID));
    source->Reset();
    source->SetName("Marble");
    // Shader, loading behaviour, package and texture list are all in place before AwakeFromLoad,
    // after which the material must not report itself broken.
    source->SetShader(shader);
    source->SetLoadingBehavior(ProceduralMaterial::kLoadingDoNothing);
    source->SetSubstancePackage(package);
    source->GetTextureReferences().push_back(PPtr<ProceduralTexture>(generated));
    source->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_FALSE(source->IsBroken());
    source->SetTexture(FastPropertyName("_MainTex"), generated);
    DrawWith(*source);
    EXPECT_EQ(ReadBackBuffer(32, 32), kBlue) << ReadBackBuffer(32, 32);

    auto* owner = static_cast<Vexel::GameObject*>(produce(Vexel::GameObject::kClassID));
    Material* copy = Material::GetInstantiatedMaterial(source, owner, true);
    ASSERT_NE(copy, nullptr);
    // The call returns a plain Material pointer, so the class is checked before the static_cast
    // below, which would not notice a wrong type.
    ASSERT_EQ(copy->GetClassID(), ProceduralMaterial::kClassID);
    auto& clone = static_cast<ProceduralMaterial&>(*copy);
    // The source has just painted the buffer blue. Without this clear, a copy that drew nothing
    // would pass the blue check as well.
    Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
    DrawWith(clone);
    EXPECT_EQ(ReadBackBuffer(32, 32), kBlue) << "the copy shares its source's texture";

    // After this the copy has one texture of its own, matching the single reference of its source.
    // It must be a different object, or the red upload would change the source too.
    clone.RebuildTextures();
    ASSERT_EQ(clone.GetTextures().size(), 1u);
    ProceduralTexture* own = clone.GetTextures()[0];
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, generated);
    upload(*own, kRed);
    // The first upload clears the flag and swaps the copy's _MainTex from the source's texture to
    // its own; the next line checks that swap.
    EXPECT_EQ(own->GetRuntimeFlags() & ProceduralTexture::kFlagCloneBindsSource, 0);
    EXPECT_EQ(clone.GetTexture(FastPropertyName("_MainTex")), own);
    Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
    DrawWith(clone);
    EXPECT_EQ(ReadBackBuffer(32, 32), kRed) << ReadBackBuffer(32, 32);
    // Drawn over the copy's red without a clear in between: blue can come from nothing but this
    // draw.
    DrawWith(*source);
    EXPECT_EQ(ReadBackBuffer(32, 32), kBlue) << "the source keeps its own";
    EXPECT_TRUE(CheckNoGLErrors());
}

// A texture of two texels, red then blue, through the data folder's
// program shader: which one lands at a point follows the tiling and offset.
struct Placement
{
    // The sampled coordinate is u = x / 64 * scaleX + offsetX, leaving out the half pixel. Below
    // 0.5 it falls on the red texel, above it on the blue one. For scale 0.5 at column 48 that is
    // 0.75 * 0.5 = 0.375, red; for scale -1 and offset 1 at column 16 it is 1 - 0.25 = 0.75, blue.
    float scaleX, offsetX;
    int x;  // sampled column of the 64 wide back buffer
    PixelRGBA expected;
};

TEST_P(MaterialPixelTest, TilingAndOffsetMoveTheTexture)
{
    const Placement cases[] = {
        {1.0f, 0.0f, 16, kRed},    // u 0.25
        {1.0f, 0.0f, 48, kBlue},   // u 0.75
        {1.0f, 0.5f, 16, kBlue},   // u 0.75
        {0.5f, 0.0f, 48, kRed},    // u 0.375
        {0.5f, 0.5f, 16, kBlue},   // u 0.625
        {-1.0f, 1.0f, 16, kBlue},  // u 0.75, mirrored
    };
    const DataFolderShader* unlit = FindDataFolderShader("Unlit-Texture.shader");
    ASSERT_NE(unlit, nullptr);
    for (const Placement& test : cases)
    {
        // A new material for each case, so scale and offset start from their defaults.
        Material* material = MaterialFor(unlit->text);
        ASSERT_TRUE(material->GetShader()->IsSupported());
        BindTexture(*material, "_MainTex", 2, 1, {kRed, kBlue});
        material->SetTextureScale(FastPropertyName("_MainTex"), Vector2f(test.scaleX, 1.0f));
        material->SetTextureOffset(FastPropertyName("_MainTex"), Vector2f(test.offsetX, 0.0f));
        DrawWith(*material);
        EXPECT_EQ(ReadBackBuffer(test.x, 32), test.expected)
            << "scale " << test.scaleX << " offset " << test.offsetX << " at " << test.x;
    }
}

TEST_P(MaterialPixelTest, KeywordsPickTheBestMatchingVariant)
{
    const std::string text = "Shader \"Pixel/Variants\" { SubShader { Pass { " +
                             ProgramText({{"", "vec4(1.0, 0.0, 0.0, 1.0)"},
                                          {"\"PX_BLUE\"", "vec4(0.0, 0.0, 1.0, 1.0)"},
                                          {"\"PX_BLUE\" \"PX_GREEN\"", "vec4(0.0, 1.0, 1.0, 1.0)"}}) +
                             " } } }";
    struct Case
    {
        std::vector<std::string> keywords;
        PixelRGBA expected;
    };
    // The third case lists the keywords in another order than the variant does, which must not
    // matter. With PX_GREEN alone, the pair variant would bring an unwanted PX_BLUE, so the plain
    // variant wins although it lacks PX_GREEN. PX_OTHER is in no variant, and the plain one is
    // again the closest.
    const Case cases[] = {
        {{}, kRed},
        {{"PX_BLUE"}, kBlue},
        {{"PX_GREEN", "PX_BLUE"}, Pixel(0, 255, 255, 255)},
        // An extra keyword of a variant costs more than a missing one.
        {{"PX_GREEN"}, kRed},
        {{"PX_OTHER"}, kRed},
    };
    Material* material = MaterialFor(text);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    for (const Case& test : cases)
    {
        // Replaces the whole keyword set of the one shared material. If keywords piled up, PX_BLUE
        // would still be on in the fourth case and the result would be cyan instead of red.
        material->SetShaderKeywords(test.keywords);
        DrawWith(*material);
        EXPECT_EQ(ReadBackBuffer(32, 32), test.expected) << test.keywords.size();
    }
}

TEST_P(MaterialPixelTest, AProgramValueComesFromTheMaterial)
{
    // The uniform is tied to the property by its name, _Tint. The first draw shows the default
    // from the Properties block, green.
    Material* material = MaterialFor("Shader \"Pixel/Tint\" { Properties { _Tint (\"T\", Color) = (0, 1, 0, 1) } "
                                     "SubShader { Pass { " +
                                     ProgramText({{"", "_Tint"}}, "uniform lowp vec4 _Tint;") + " } } }");
    ASSERT_TRUE(material->GetShader()->IsSupported());
    DrawWith(*material);
    EXPECT_EQ(ReadBackBuffer(32, 32), Pixel(0, 255, 0, 255));
    // Changed after a first draw with the same material, so the new value has to reach a program
    // that is already in use.
    material->SetColor(FastPropertyName("_Tint"), ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
    DrawWith(*material);
    EXPECT_EQ(ReadBackBuffer(32, 32), Pixel(255, 0, 255, 255));
}

TEST_P(MaterialPixelTest, AShaderNoDeviceCanRunDrawsWithItsFallback)
{
    // Registered before the shader that names it, so that the fallback can be found when that
    // shader is built.
    m_Library->RegisterShader("Shader \"Pixel/Green\" { SubShader { Pass { Lighting Off Color (0, 1, 0, 1) } } }");
    // Programs only for devices this build never makes.
    Material* material = MaterialFor(
        "Shader \"Pixel/Elsewhere\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0 a\" } } "
        "Program \"fp\" { SubProgram \"d3d9 \" { \"ps_2_0 b\" } } } } Fallback \"Pixel/Green\" }");
    // The shader's own programs can't run here, so it counts as supported through its fallback.
    EXPECT_TRUE(material->GetShader()->IsSupported());
    DrawWith(*material);
    EXPECT_EQ(ReadBackBuffer(32, 32), Pixel(0, 255, 0, 255));
}

TEST_P(MaterialPixelTest, EveryDataFolderShaderBuildsAndEveryPassDraws)
{
    // All registered first, so that fallbacks and borrowed passes resolve.
    std::vector<Shader*> shaders;
    // Fills the list in table order, so shaders[i] belongs to kDataFolderShaders[i]; the loop
    // below and the index at the end rely on that.
    for (size_t i = 0; i < kDataFolderShaderCount; ++i)
        shaders.push_back(m_Library->RegisterShader(kDataFolderShaders[i].text));
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        const char* path = kDataFolderShaders[i].path;
        Shader* shader = shaders[i];
        ASSERT_TRUE(shader->IsSupported()) << path;
        Material* material = Material::CreateMaterial(shader, 0);
        // A material without passes would skip the inner loop and pass without having drawn
        // anything.
        ASSERT_GT(material->GetPassCount(), 0) << path;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
            DrawWith(*material, pass);
            // The colours differ from shader to shader, so this loop checks for driver errors and
            // leaves the pixels alone.
            EXPECT_TRUE(CheckNoGLErrors()) << path << " pass " << pass;
        }
    }
    // The error shader is flat magenta wherever it draws.
    const DataFolderShader* error = FindDataFolderShader("Internal-ErrorShader.shader");
    ASSERT_NE(error, nullptr);
    Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
    // The found entry points into kDataFolderShaders, so subtracting the start of the table gives
    // its index, which is also its place in shaders.
    DrawWith(*Material::CreateMaterial(shaders[error - kDataFolderShaders], 0));
    EXPECT_EQ(ReadBackBuffer(32, 32), Pixel(255, 0, 255, 255));
}

TEST_P(MaterialPixelTest, TheCameraDepthShaderPacksTheDepthIntoTheColour)
{
    const DataFolderShader* source = FindDataFolderShader("Camera-DepthTexture.shader");
    ASSERT_NE(source, nullptr);
    Material* material = MaterialFor(source->text);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    // The empty string is the default for a missing tag, so a lost tag fails the comparison.
    EXPECT_STREQ(material->GetTag("RenderType", false, "").c_str(), "Opaque");
    for (const float z : {0.0f, -0.3f, 0.45f})
    {
        // Moves the flat quad along z through the world matrix; its vertices keep z = 0.
        Matrix4x4f world;
        world.SetTranslate(Vector3f(0.0f, 0.0f, z));
        Device().SetWorldMatrix(world.GetPtr());
        Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
        DrawWith(*material);
        ASSERT_TRUE(CheckNoGLErrors());
        // The quad is flat: every pixel has the depth of its centre.
        const float* p = Device().GetProjectionMatrix();
        // The quad's centre (0.5, 0.5, z, 1) taken through the third and fourth rows of the
        // column-major projection, then z divided by w. The view matrix isn't part of this, so it
        // has to be the identity for the result to match.
        const float ndc = (p[2] * 0.5f + p[6] * 0.5f + p[10] * z + p[14]) / (p[3] * 0.5f + p[7] * 0.5f + p[11] * z + p[15]);
        const PixelRGBA pixel = ReadBackBuffer(32, 32);
        // Each channel holds a finer digit in base 255: the divisors are 255, its square 65025,
        // its cube 16581375 and its fourth power 4228250625. Red 128 and green 51 would give
        // 0.50196 + 0.00078, about 0.5027.
        const double unpacked = pixel.r / 255.0 + pixel.g / 65025.0 + pixel.b / 16581375.0 + pixel.a / 4228250625.0;
        // Normalised depth runs from -1 to 1 and the packed value from 0 to 1, so an ndc of 0
        // should read back as 0.5. The tolerance is one step of the red channel.
        EXPECT_NEAR(unpacked, ndc * 0.5 + 0.5, 1.0 / 255.0) << "z " << z << " " << pixel;
    }
}

// Runs every test of the fixture twice, once with the OpenGL ES 2 device and once with the ES 3
// one, so an expected colour has to hold on both.
INSTANTIATE_TEST_SUITE_P(Versions, MaterialPixelTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
