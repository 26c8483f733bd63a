// Curve bindings of renderers: material slots, material properties through
// the renderer's property block, and blend-shape weights by channel name.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Filters_RendererAnimationBindingTests
{
namespace
{
using namespace VexelEngine::Animation;
using Vexel::GameObject;

// Exercises the three curve-binding handlers of renderers: material slots, material properties and
// blend-shape weights. A handler works in steps: GenerateBinding turns an attribute text into a
// GenericBinding without seeing a renderer, BindValue resolves that against one renderer into a
// BoundCurve, and the get and set calls go through the BoundCurve. The tests store the renderer in
// targetObject after BindValue and before they read or write a value. Names travel as hashes, so a
// binding can be well formed and still match nothing on the renderer.
class RendererBindingTest : public RendererTest
{
};

TEST_F(RendererBindingTest, AttributeTextsTheHandlersAccept)
{
    struct Case
    {
        IAnimationBinding* (*handler)();
        const char* text;
        bool references;
        bool accepted;
        // Not read for rejected texts or blend shapes. For a material property the kind sits in
        // bits 30 and 31 and the component in bits 28 and 29: "_Color.g" is kind 1, component 1,
        // and "_Offset.w" is kind 0, component 3.
        uint32_t topBits;  // kind and component of a material property, or the slot index
    };
    // The rejected rows each break one rule: a negative index, missing brackets, another prefix or
    // letter case, a component that is not a single known letter, or the wrong references flag.
    // Slots hold object references and need the flag true; the other two handlers bind floats and
    // need it false.
    const Case cases[] = {
        {&GetRendererAnimationBinding, "m_Materials.Array.data[2]", true, true, 2},
        {&GetRendererAnimationBinding, "m_Materials.Array.data[0]", true, true, 0},
        {&GetRendererAnimationBinding, "m_Materials.Array.data[-1]", true, false, 0},
        {&GetRendererAnimationBinding, "m_Materials.Array.data[2]", false, false, 0},
        {&GetRendererAnimationBinding, "m_Materials.Array.data2", true, false, 0},
        {&GetRendererAnimationBinding, "m_Shaders.Array.data[2]", true, false, 0},
        {&GetRendererMaterialAnimationBinding, "material._Glossiness", false, true, 2u << 30},
        {&GetRendererMaterialAnimationBinding, "material._Color.g", false, true, (1u << 30) | (1u << 28)},
        {&GetRendererMaterialAnimationBinding, "material._Offset.w", false, true, 3u << 28},
        {&GetRendererMaterialAnimationBinding, "material._Color.q", false, false, 0},
        {&GetRendererMaterialAnimationBinding, "material._Color.rg", false, false, 0},
        {&GetRendererMaterialAnimationBinding, "material._Color.", false, false, 0},
        {&GetRendererMaterialAnimationBinding, "material._Color.r", true, false, 0},
        {&GetRendererMaterialAnimationBinding, "materials._Color.r", false, false, 0},
        {&GetBlendshapePropertyBinding, "blendShape.smile", false, true, 0},
        {&GetBlendshapePropertyBinding, "blendShape.smile", true, false, 0},
        {&GetBlendshapePropertyBinding, "blendshape.smile", false, false, 0},
    };
    for (const Case& c : cases)
    {
        // All rows share the same assertions, so the trace is what names the failing text.
        SCOPED_TRACE(c.text);
        GenericBinding binding;
        IAnimationBinding* handler = c.handler();
        ASSERT_NE(nullptr, handler);
        EXPECT_EQ(c.accepted, handler->GenerateBinding(c.text, c.references, binding));
        if (!c.accepted)
            continue;
        // The handler decides how the attribute is compared. A slot is the whole value and a blend
        // shape is the whole name hash, while a material property is masked to its top four bits,
        // leaving its lower 28 bits unchecked.
        if (c.handler == &GetRendererAnimationBinding)
            EXPECT_EQ(c.topBits, binding.attribute);
        else if (c.handler == &GetRendererMaterialAnimationBinding)
            EXPECT_EQ(c.topBits, binding.attribute & 0xF0000000u);
        else
            EXPECT_EQ(BlendShapeNameHash("smile"), binding.attribute);
    }
}

// Comparing pointers shows that the cache and the getters give out the same handler object.
TEST_F(RendererBindingTest, TheAnimationCacheFindsEachHandlerByClassAndType)
{
    // The renderer classes are up: their handlers are in the cache under
    // the class and binding type stored curves name.
    const GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    EXPECT_EQ(GetRendererAnimationBinding(),
              cache.FindIAnimationBinding(Renderer::kClassID, kBindRendererMaterialSlot));
    EXPECT_EQ(GetRendererMaterialAnimationBinding(),
              cache.FindIAnimationBinding(Renderer::kClassID, kBindRendererMaterialProperty));
    EXPECT_EQ(GetBlendshapePropertyBinding(),
              cache.FindIAnimationBinding(SkinnedMeshRenderer::kClassID, kBindBlendShapeWeight));
    // Two null pointers would also pass the comparison above, so this handler is checked for
    // existence too.
    EXPECT_NE(nullptr, GetRendererMaterialAnimationBinding());
}

// Needs no fixture, since hashing touches no engine objects. Bindings carry this hash in place of
// the name, so another hash function would stop stored curves from finding their channels.
TEST(RendererBindings, BlendShapeNamesHashWithTheStandardCrc)
{
    EXPECT_EQ(0u, BlendShapeNameHash(""));
    // The nine digits are the customary check input of CRC-32, and this is its published result.
    EXPECT_EQ(0xCBF43926u, BlendShapeNameHash("123456789"));
}

TEST_F(RendererBindingTest, MaterialSlotsReadAndWriteWithinTheCount)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    // With two slots, index 1 is the last valid one and index 5 lies past the end.
    renderer.SetMaterialCount(2);
    IAnimationBinding& handler = *GetRendererAnimationBinding();
    GenericBinding binding;
    ASSERT_TRUE(handler.GenerateBinding("m_Materials.Array.data[1]", true, binding));
    BoundCurve bound;
    bound.targetObject = &renderer;
    EXPECT_EQ(21, handler.BindValue(renderer, binding, bound));
    bound.targetObject = &renderer;
    // The slot takes an instance ID, so 4242 can be written without creating a material that has
    // it.
    handler.SetPPtrValue(bound, 4242);
    EXPECT_EQ(4242, handler.GetPPtrValue(bound));
    EXPECT_EQ(4242, renderer.GetMaterial(1).GetInstanceID());

    // Slot 5 still parses, because the text is judged without a renderer. The count matters only
    // when the value is read or written.
    ASSERT_TRUE(handler.GenerateBinding("m_Materials.Array.data[5]", true, binding));
    handler.BindValue(renderer, binding, bound);
    bound.targetObject = &renderer;
    handler.SetPPtrValue(bound, 99);  // past the count: nothing
    EXPECT_EQ(0, handler.GetPPtrValue(bound));
    // The ignored write must not grow the slot list either.
    EXPECT_EQ(2, renderer.GetMaterialCount());
}

TEST_F(RendererBindingTest, MaterialPropertiesGoToThePropertyBlock)
{
    GameObject& go = MakeMeshObject("r");
    MeshRenderer& renderer = RendererOf(go);
    IAnimationBinding& handler = *GetRendererMaterialAnimationBinding();
    // The shaders have interned these names.
    for (const char* name : {"_Glossiness", "_Color", "_Offset"})
        Facetry::FastPropertyName interned(name);
    struct Case
    {
        const char* text;
        float value;
    };
    // One row for each kind of property: a plain float without a component, a colour component and
    // a vector component.
    const Case cases[] = {{"material._Glossiness", 0.25f}, {"material._Color.b", 0.5f}, {"material._Offset.y", -3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        GenericBinding binding;
        ASSERT_TRUE(handler.GenerateBinding(c.text, false, binding));
        BoundCurve bound;
        EXPECT_EQ(kBindFloatValue, handler.BindValue(renderer, binding, bound));
        bound.targetObject = &renderer;
        // A property that has not been written yet reads as zero.
        EXPECT_EQ(0.0f, handler.GetFloatValue(bound));
        // Taken before the write, so that the later comparison shows the handler refreshing the
        // hash along with the block.
        const uint32_t hashBefore = renderer.GetCustomPropertiesHash();
        handler.SetFloatValue(bound, c.value);
        EXPECT_EQ(c.value, handler.GetFloatValue(bound));
        EXPECT_NE(hashBefore, renderer.GetCustomPropertiesHash());
        EXPECT_NE(nullptr, renderer.GetCustomProperties());
    }
    // A second component of the colour keeps the first.
    GenericBinding red;
    // The loop above has already left 0.5 in the blue component of _Color, so this write meets an
    // existing entry.
    ASSERT_TRUE(handler.GenerateBinding("material._Color.r", false, red));
    BoundCurve redBound;
    handler.BindValue(renderer, red, redBound);
    redBound.targetObject = &renderer;
    handler.SetFloatValue(redBound, 0.75f);
    GenericBinding blue;
    ASSERT_TRUE(handler.GenerateBinding("material._Color.b", false, blue));
    BoundCurve blueBound;
    handler.BindValue(renderer, blue, blueBound);
    blueBound.targetObject = &renderer;
    EXPECT_EQ(0.5f, handler.GetFloatValue(blueBound));
    EXPECT_EQ(0.75f, handler.GetFloatValue(redBound));
    // Glossiness, colour and offset make three entries; writing red reused the colour's entry.
    EXPECT_EQ(3u, renderer.GetCustomProperties()->GetPropertiesBegin().size());

    // A name no shader knows is not written.
    GenericBinding unknown;
    // Parsing succeeds for an unknown name, since the text is well formed. It is the later write
    // that finds no name for the hash.
    ASSERT_TRUE(handler.GenerateBinding("material._NeverInterned", false, unknown));
    BoundCurve unknownBound;
    handler.BindValue(renderer, unknown, unknownBound);
    unknownBound.targetObject = &renderer;
    handler.SetFloatValue(unknownBound, 1.0f);
    EXPECT_EQ(0.0f, handler.GetFloatValue(unknownBound));
    EXPECT_EQ(3u, renderer.GetCustomProperties()->GetPropertiesBegin().size());
}

TEST_F(RendererBindingTest, BlendShapeWeightsByChannelName)
{
    GameObject& go = Vexel::CreateGameObject("s", "Transform", "SkinnedMeshRenderer", nullptr);
    SkinnedMeshRenderer& renderer = *go.QueryComponent<SkinnedMeshRenderer>();
    Mesh* mesh = MakeSkinnedTestQuad();
    for (const char* name : {"blink", "smile"})
    {
        BlendShapeChannel channel;
        channel.name = name;
        // The channels are pushed straight into the mesh data, so the hash that BindValue matches
        // against has to be filled in here. The order of pushing makes "blink" channel 0 and
        // "smile" channel 1.
        channel.nameHash = BlendShapeNameHash(name);
        mesh->GetBlendShapeData().channels.push_back(channel);
    }
    IAnimationBinding& handler = *GetBlendshapePropertyBinding();
    GenericBinding binding;
    ASSERT_TRUE(handler.GenerateBinding("blendShape.smile", false, binding));
    BoundCurve bound;
    EXPECT_EQ(kUnbound, handler.BindValue(renderer, binding, bound));  // no mesh yet
    renderer.SetMesh(mesh);
    // Binding again after SetMesh is what resolves the name; the earlier attempt had no channels
    // to search.
    ASSERT_EQ(kBindFloatValue, handler.BindValue(renderer, binding, bound));
    bound.targetObject = &renderer;
    // The bound value is the channel's index, which the get, set and path calls then use.
    EXPECT_EQ(1u, bound.boundValue);
    handler.SetFloatValue(bound, 60.0f);
    EXPECT_EQ(60.0f, renderer.GetBlendShapeWeight(1));
    EXPECT_EQ(60.0f, handler.GetFloatValue(bound));
    EXPECT_EQ("m_BlendShapeWeights.Array.data[1]", handler.CurveAttributeToSerializedPath(bound));
    // The reverse direction: index 0 is looked up in the mesh's channels and gives back the name.
    EXPECT_EQ("blendShape.blink", handler.SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[0]"));
    // Only indices 0 and 1 exist, so index 2 yields an empty text, as does the path of another
    // property below.
    EXPECT_EQ("", handler.SerializedPropertyPathToCurveAttribute(renderer, "m_BlendShapeWeights.Array.data[2]"));
    EXPECT_EQ("", handler.SerializedPropertyPathToCurveAttribute(renderer, "m_Materials.Array.data[0]"));

    // A well-formed name that no channel of the mesh carries parses but stays unbound.
    ASSERT_TRUE(handler.GenerateBinding("blendShape.frown", false, binding));
    EXPECT_EQ(kUnbound, handler.BindValue(renderer, binding, bound));
}
} // namespace
}  // namespace file_Runtime_Filters_RendererAnimationBindingTests
