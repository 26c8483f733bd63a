// Text meshes over a stand-in text generator: the glyph quads scaled by
// character size and pixel scale, flipped upright, the anchor at the
// origin, alignment offsets, and the hand-over to the mesh renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Vexel::GameObject;

// The font class as the engine registers it, standing in for the font
// system's.
class Font : public NamedObject
{
    VX_DECLARE_OBJECT(Font, NamedObject, 128, false)
public:
    Font(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// Lays any text out as one box of width x height, y growing downwards,
// with the offset of an upper-left anchor (the rectangle's corner).
class BoxGenerator : public TextMeshGenerator, public TextMeshGeneratorSource
{
public:
    BoxGenerator(float w, float h) : width(w), height(h)
    {
        mesh = MakeTestMesh(4, 1u << kShaderChannelVertex);
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        p[0] = Vector3f(0, 0, 0);
        p[1] = Vector3f(w, 0, 0);
        p[2] = Vector3f(w, h, 0);
        p[3] = Vector3f(0, h, 0);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
        mesh->RecalculateBounds();
    }
    float GetTextWidth() const override { return width; }
    float GetTextHeight() const override { return height; }
    const Mesh& GetMesh() const override { return *mesh; }
    Vector2f GetTextOffset(float x, float y, float w, float h) const override
    {
        rectangle = {x, y, w, h};
        return Vector2f(offsetX, offsetY);
    }
    const TextMeshGenerator* Get(const TextMeshGeneratorRequest& request) override
    {
        lastRequest = request;
        return this;
    }
    float GetPixelScale(Object&) override { return pixelScale; }

    float width, height;
    float offsetX = 0.0f, offsetY = 0.0f;
    float pixelScale = 0.1f;
    Mesh* mesh = nullptr;
    mutable std::vector<float> rectangle;
    TextMeshGeneratorRequest lastRequest;
};

class TextMeshTest : public RendererTest
{
protected:
    void RegisterTestClasses() override
    {
        RendererTest::RegisterTestClasses();
        Font::RegisterClass();
    }
    void TearDown() override
    {
        SetTextMeshGeneratorSource(nullptr);
        RendererTest::TearDown();
    }

    static void Span(Mesh& mesh, Vector3f& min, Vector3f& max)
    {
        std::vector<Vector3f> p(mesh.GetVertexCount());
        mesh.ExtractVertexArray(p.data());
        min = max = p.at(0);
        for (const Vector3f& v : p)
        {
            min = Vector3f(std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z));
            max = Vector3f(std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z));
        }
    }
};

TEST_F(TextMeshTest, UpperLeftLineIsScaledAndFlippedBelowTheOrigin)
{
    BoxGenerator generator(10.0f, 2.0f);
    SetTextMeshGeneratorSource(&generator);
    GameObject& go = MakeMeshObject("label");
    TextMesh text(&go);
    Font* font = NewObject<Font>();
    text.font = font;
    text.text = "Stable";
    text.offsetZ = 0.5f;
    text.ApplyToMesh();

    EXPECT_EQ("Stable", generator.lastRequest.text);
    EXPECT_EQ(font, generator.lastRequest.font);
    EXPECT_EQ((std::vector<float>{0, 0, -10, 4}), generator.rectangle);
    Mesh& mesh = text.GetMesh();
    ASSERT_EQ(4u, mesh.GetVertexCount());
    Vector3f min, max;
    Span(mesh, min, max);
    ExpectNear(Vector3f(0, -0.2f, 0.5f), min);
    ExpectNear(Vector3f(1, 0, 0.5f), max);
    EXPECT_EQ(13, mesh.GetHideFlags());
    // The game object's mesh renderer draws it.
    EXPECT_EQ(&mesh, RendererOf(go).GetCachedMesh());
}

TEST_F(TextMeshTest, AlignmentShiftsAndCharacterSizeScales)
{
    BoxGenerator generator(10.0f, 2.0f);
    SetTextMeshGeneratorSource(&generator);
    Font* font = NewObject<Font>();
    struct Case
    {
        int alignment;
        float characterSize;
        float minX, maxX;
    };
    const Case cases[] = {{TextMesh::kAlignLeft, 1.0f, 0.0f, 1.0f},
                          {TextMesh::kAlignCenter, 1.0f, 0.5f, 1.5f},
                          {TextMesh::kAlignRight, 2.0f, 2.0f, 4.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        TextMesh text(nullptr);  // no game object: the mesh is still made
        text.font = font;
        text.alignment = static_cast<int16_t>(c.alignment);
        text.characterSize = c.characterSize;
        text.ApplyToMesh();
        Vector3f min, max;
        Span(text.GetMesh(), min, max);
        EXPECT_NEAR(c.minX, min.x, 1e-5f);
        EXPECT_NEAR(c.maxX, max.x, 1e-5f);
        EXPECT_NEAR(-0.2f * c.characterSize, min.y, 1e-5f);
    }
}

TEST_F(TextMeshTest, WithoutGeneratorOrFontTheMeshStaysEmpty)
{
    // No font of its own: the built-in one is asked for, and is missing
    // from the (empty) built-in resources here.
    BuiltinResourceManager::StaticInitialize();
    InitializeAllResources();
    TextMesh text(nullptr);
    {
        ScopedLogCapture log;
        text.ApplyToMesh();  // no generator installed
    }
    EXPECT_EQ(0u, text.GetMesh().GetVertexCount());

    BoxGenerator generator(10.0f, 2.0f);
    SetTextMeshGeneratorSource(&generator);
    {
        ScopedLogCapture log;
        text.ApplyToMesh();
        EXPECT_EQ(1, log.Count("The resource Arial.ttf could not be loaded from the resource file!"));
    }
    EXPECT_EQ(0u, text.GetMesh().GetVertexCount());
    // Something that is not a font does not count as one.
    text.font = MakeTestMesh(1, 1u << kShaderChannelVertex);
    {
        ScopedLogCapture log;
        text.ApplyToMesh();
    }
    EXPECT_EQ(0u, text.GetMesh().GetVertexCount());
    BuiltinResourceManager::StaticDestroy();
}
} // namespace
