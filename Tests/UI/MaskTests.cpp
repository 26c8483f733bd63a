// Masks and maskable graphics at the material level: the stencil values of
// nested masks, the shared stencil copies and their reference counts, the
// mask graphic's colour-mask copy, the raycast filter, over the engine's
// rect transforms, canvases and canvas renderers and materials of a real
// shader that declares the stencil properties.
#include <string>

#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/UI/NativeGraphicHost.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/Mask.h"

namespace UIEventTests
{
namespace
{
constexpr const char* kStencilShaderText =
    "Shader \"UI/Stencilled\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} "
    "_Stencil (\"Stencil ID\", Float) = 0 _StencilComp (\"Stencil Comparison\", Float) = 8 "
    "_ColorMask (\"Color Mask\", Float) = 15 } SubShader { Pass { Color (1, 1, 1, 1) } } }";
constexpr const char* kPlainShaderText =
    "Shader \"UI/Plain\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass { Color (1, 1, 1, 1) } } }";

class UIMaskTest : public UINativeGraphicTest
{
protected:
    void SetUp() override
    {
        UINativeGraphicTest::SetUp();
        device = std::make_unique<RecordingGfxDevice>();
        library = std::make_unique<ShaderLibraryScope>();
        ShaderLibraryScope::InstallErrorShader(persistentManager, TestErrorShaderText());
        stencilled = NewMaterial(kStencilShaderText, "Base");
        plain = NewMaterial(kPlainShaderText, "Plain");
    }
    void TearDown() override
    {
        stencilled = plain = nullptr;
        UINativeGraphicTest::TearDown();
        library.reset();
        device.reset();
    }

    vx::Ref<VE::Material> NewMaterial(const char* shaderText, const char* name)
    {
        Vexel::Material* native = Vexel::Material::CreateMaterial(ShaderLibraryScope::MakeShader(shaderText), 0);
        vx::Ref<VE::Material> m = vx::RefCast<VE::Material>(Scripting::ScriptingWrapperFor(native));
        m->set_name(vx::String(name));
        return m;
    }
    static float Property(const vx::Ref<VE::Material>& m, const char* name)
    {
        auto* native = static_cast<Vexel::Material*>(
            static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(m))));
        return native->GetFloat(Facetry::FastPropertyName(name));
    }
    // An image under parent with the given material, its rectangle (0, 0)
    // to (100, 100) from a pivot at the world's origin (on the overlay
    // canvas: the screen's pixels); a mask on it when asked.
    vx::Ref<UIC::Image> Layer(const char* name, const vx::Ref<VE::GameObject>& parent, bool mask,
                              GraphicHost* host = nullptr)
    {
        GraphicHost made;
        vx::Ref<VE::GameObject> go = HostObject(name, made, parent);
        made.SetRect(VE::Rect(0.0f, 0.0f, 100.0f, 100.0f));
        go->get_transform()->set_position(VE::Vector3(0.0f, 0.0f, 0.0f));
        if (host)
            *host = made;
        vx::Ref<UIC::Image> image = go->AddComponent<UIC::Image>();
        image->set_material(stencilled);
        if (mask)
            go->AddComponent<UIC::Mask>();
        return image;
    }
    std::unique_ptr<RecordingGfxDevice> device;
    std::unique_ptr<ShaderLibraryScope> library;
    vx::Ref<VE::Material> stencilled, plain;
};

TEST_F(UIMaskTest, NestedMasksGiveOneStencilBitALevel)
{
    // Ten levels of masks, each with an image; the stencil value, the name
    // and the comparison of the material each level's child draws with.
    std::vector<vx::Ref<UIC::Image>> levels;
    vx::Ref<VE::GameObject> parent = canvasObject;
    for (int i = 0; i < 11; ++i)
    {
        const std::string name = "L" + std::to_string(i);
        levels.push_back(Layer(name.c_str(), parent, i < 10));
        parent = levels.back()->get_gameObject();
    }
    Render();
    struct Row
    {
        int level;
        int stencil;
        const char* name;
    };
    const Row rows[] = {
        {0, 0, "Base"},  // no mask above: the plain material
        {1, 1, "Stencil 1 (Base)"},
        {2, 3, "Stencil 3 (Base)"},
        {3, 7, "Stencil 7 (Base)"},
        {8, 255, "Stencil 255 (Base)"},
        {9, 255, "Stencil 255 (Base)"},   // held at 8 levels
        {10, 255, "Stencil 255 (Base)"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.level);
        vx::Ref<UIC::Image> image = levels[size_t(r.level)];
        EXPECT_EQ(std::min(r.level, 8), image->GetStencilForGraphic());
        vx::Ref<VE::Material> m = image->get_material();
        EXPECT_EQ(r.name, m->get_name().ToUTF8());
        EXPECT_EQ(float(r.stencil), Property(m, "_Stencil"));
        EXPECT_EQ(r.level == 0 ? 8.0f : 3.0f, Property(m, "_StencilComp"));  // equal under a mask
    }
    // The deepest levels share one copy.
    EXPECT_EQ(levels[9]->get_material().Get(), levels[10]->get_material().Get());

    // A disabled mask still includes its children, at one level less.
    levels[1]->get_gameObject()->GetComponent<UIC::Mask>()->set_enabled(false);
    Render();
    EXPECT_EQ("Stencil 1 (Base)", levels[1]->get_material()->get_name().ToUTF8());  // the mask on L0 still counts
    EXPECT_EQ("Stencil 1 (Base)", levels[2]->get_material()->get_name().ToUTF8());
    EXPECT_EQ("Stencil 3 (Base)", levels[3]->get_material()->get_name().ToUTF8());
}

TEST_F(UIMaskTest, StencilCopiesAreSharedAndCounted)
{
    vx::Ref<UIC::Image> mask = Layer("Mask", canvasObject, true);
    GraphicHost hostA, hostB;
    vx::Ref<UIC::Image> a = Layer("A", mask->get_gameObject(), false, &hostA);
    vx::Ref<UIC::Image> b = Layer("B", mask->get_gameObject(), false, &hostB);
    Render();
    ASSERT_TRUE(VE::Object::op_Implicit(hostA.Material()));
    const vx::Ref<VE::Material> shared = hostA.Material();
    EXPECT_EQ(shared.Get(), hostB.Material().Get());
    EXPECT_EQ("Stencil 1 (Base)", shared->get_name().ToUTF8());

    // A re-render of an unchanged graphic takes the same copy back.
    a->SetMaterialDirty();
    Render();
    EXPECT_EQ(shared.Get(), hostA.Material().Get());
    // One holder gone: the copy stays in the cache for the other.
    b->set_enabled(false);
    b->set_enabled(true);
    Render();
    EXPECT_EQ(shared.Get(), hostB.Material().Get());
    // Both gone: the entry leaves the cache (its copy is destroyed), so the
    // next holder gets a fresh copy.
    a->set_enabled(false);
    b->set_enabled(false);
    a->set_enabled(true);
    Render();
    ASSERT_TRUE(VE::Object::op_Implicit(hostA.Material()));
    EXPECT_NE(shared.Get(), hostA.Material().Get());
    EXPECT_EQ("Stencil 1 (Base)", hostA.Material()->get_name().ToUTF8());

    // Not maskable: the plain material, its copy given back (the only
    // holder, so the next copy is fresh again).
    const vx::Ref<VE::Material> held = hostA.Material();
    a->set_maskable(false);
    Render();
    EXPECT_EQ(stencilled.Get(), hostA.Material().Get());
    b->set_enabled(true);
    Render();
    EXPECT_NE(held.Get(), hostB.Material().Get());
    a->set_maskable(true);
    Render();
    EXPECT_EQ("Stencil 1 (Base)", hostA.Material()->get_name().ToUTF8());
}

TEST_F(UIMaskTest, AMaskRenderersBeginAndEndCopiesWriteAndTestOneStencilBitALevel)
{
    constexpr const char* kFullStencilShaderText =
        "Shader \"UI/FullStencil\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} "
        "_Stencil (\"Stencil ID\", Float) = 0 _StencilOp (\"Stencil Operation\", Float) = 0 "
        "_StencilReadMask (\"Stencil Read Mask\", Float) = 255 _StencilWriteMask (\"Stencil Write Mask\", Float) = 255 "
        "_ColorMask (\"Color Mask\", Float) = 15 } SubShader { Pass { Color (1, 1, 1, 1) } } }";
    struct Case
    {
        float stencil;
        float reference, writeMask, beginReadMask, endReadMask;
    };
    // The reference is (s + 1) | s, the write mask s + 1; the begin copy
    // tests what the masks above wrote, the end copy its own bit too.
    const Case cases[] = {{0, 1, 1, 0, 1}, {1, 3, 2, 1, 3}, {3, 7, 4, 3, 7}};
    GraphicHost host;
    HostObject("Mask", host);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stencil);
        Vexel::Material& base =
            *Vexel::Material::CreateMaterial(ShaderLibraryScope::MakeShader(kFullStencilShaderText), 0);
        base.SetFloat(Facetry::FastPropertyName("_Stencil"), c.stencil);
        host.renderer->SetMaterial(&base, nullptr);
        host.renderer->SetIsMask(true);
        auto* begin =
            dynamic_cast<Vexel::Material*>(Object::IDToPointerNoThreadCheck(host.renderer->GetMaskMaterialID(0)));
        auto* end =
            dynamic_cast<Vexel::Material*>(Object::IDToPointerNoThreadCheck(host.renderer->GetMaskMaterialID(1)));
        ASSERT_NE(nullptr, begin);
        ASSERT_NE(nullptr, end);
        const auto value = [](Vexel::Material& m, const char* name) {
            return m.GetFloat(Facetry::FastPropertyName(name));
        };
        EXPECT_EQ(c.reference, value(*begin, "_Stencil"));
        EXPECT_EQ(c.reference, value(*end, "_Stencil"));
        EXPECT_EQ(c.writeMask, value(*begin, "_StencilWriteMask"));
        EXPECT_EQ(c.writeMask, value(*end, "_StencilWriteMask"));
        EXPECT_EQ(c.beginReadMask, value(*begin, "_StencilReadMask"));
        EXPECT_EQ(c.endReadMask, value(*end, "_StencilReadMask"));
        EXPECT_EQ(2.0f, value(*begin, "_StencilOp"));
        EXPECT_EQ(1.0f, value(*end, "_StencilOp"));
        EXPECT_EQ(0.0f, value(*end, "_ColorMask"));
        EXPECT_EQ(15.0f, value(*begin, "_ColorMask"));
        EXPECT_EQ(c.stencil, value(base, "_Stencil"));  // the base is left alone
        // No longer a mask: both copies go.
        const int beginID = host.renderer->GetMaskMaterialID(0);
        host.renderer->SetIsMask(false);
        EXPECT_EQ(0, host.renderer->GetMaskMaterialID(0));
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(beginID));
    }
}

TEST_F(UIMaskTest, MaterialsWithoutStencilPropertiesDrawPlain)
{
    vx::Ref<UIC::Image> mask = Layer("Mask", canvasObject, true);
    vx::Ref<UIC::Image> child = Layer("Child", mask->get_gameObject(), false);
    child->set_material(plain);
    log.lines.clear();
    EXPECT_EQ(plain.Get(), child->get_material().Get());
    EXPECT_EQ(1, log.Count("Material Plain doesn't have stencil properties"));
    EXPECT_EQ(plain.Get(), child->get_material().Get());
    EXPECT_EQ(2, log.Count("Material Plain doesn't have stencil properties"));  // asked again, warned again
    EXPECT_FALSE(UIC::StencilMaterial::Add(stencilled, 0));
    EXPECT_FALSE(UIC::StencilMaterial::Add(nullptr, 1));
    UIC::StencilMaterial::Remove(stencilled);  // not a copy: nothing
    UIC::StencilMaterial::Remove(nullptr);
    EXPECT_TRUE(VE::Object::op_Implicit(stencilled));
}

TEST_F(UIMaskTest, TheMaskGraphicDrawsVisiblyOrOnlyIntoTheStencil)
{
    GraphicHost host;
    vx::Ref<UIC::Image> image = Layer("Mask", canvasObject, true, &host);
    vx::Ref<UIC::Mask> mask = image->get_gameObject()->GetComponent<UIC::Mask>();
    GraphicHost childHost;
    vx::Ref<UIC::Image> child = Layer("Child", image->get_gameObject(), false, &childHost);
    Render();
    EXPECT_TRUE(host.renderer->GetIsMask());
    EXPECT_TRUE(mask->MaskEnabled());
    ASSERT_TRUE(VE::Object::op_Implicit(host.Material()));
    EXPECT_EQ("Mask  (Base)", host.Material()->get_name().ToUTF8());
    EXPECT_EQ(15.0f, Property(host.Material(), "_ColorMask"));
    const vx::Ref<VE::Material> first = host.Material();

    mask->set_showMaskGraphic(false);
    Render();
    EXPECT_EQ(0.0f, Property(host.Material(), "_ColorMask"));
    EXPECT_NE(first.Get(), host.Material().Get());  // a new copy each material update
    EXPECT_EQ("Stencil 1 (Base)", childHost.Material()->get_name().ToUTF8());  // still clipped

    // Disabled: mode off, copy destroyed, the child one level up.
    mask->set_enabled(false);
    Render();
    EXPECT_FALSE(host.renderer->GetIsMask());
    EXPECT_EQ(stencilled.Get(), host.Material().Get());
    EXPECT_EQ(stencilled.Get(), childHost.Material().Get());  // a disabled mask: stencil 0, plain

    // The filter answers by the rectangle, enabled or not.
    EXPECT_TRUE(mask->IsRaycastLocationValid(VE::Vector2(50.0f, 50.0f), nullptr));
    EXPECT_FALSE(mask->IsRaycastLocationValid(VE::Vector2(150.0f, 50.0f), nullptr));
    mask->set_enabled(true);
    EXPECT_FALSE(mask->IsRaycastLocationValid(VE::Vector2(-1.0f, 50.0f), nullptr));

    // Without a colour mask property: warned, the copy used as it is.
    image->set_material(plain);
    log.lines.clear();
    Render();
    EXPECT_EQ("Mask  (Plain)", host.Material()->get_name().ToUTF8());
    EXPECT_EQ(1, log.Count("doesn't have color mask"));
}

TEST_F(UIMaskTest, AMaskTellsTheGraphicsBelowButNotItsOwn)
{
    vx::Ref<UIC::Image> outer = Layer("Outer", canvasObject, false);
    vx::Ref<UIC::Image> inner = Layer("Inner", outer->get_gameObject(), false);
    Render();
    EXPECT_EQ(stencilled.Get(), inner->get_material().Get());
    // A mask added later: the graphic below recounts, its own does not mask itself.
    outer->get_gameObject()->AddComponent<UIC::Mask>();
    Render();
    EXPECT_EQ("Stencil 1 (Base)", inner->get_material()->get_name().ToUTF8());
    EXPECT_EQ(0, outer->GetStencilForGraphic());
    // Moved out from under the mask: counted again after the parent change.
    inner->get_transform()->SetParent(canvasObject->get_transform());
    Render();
    EXPECT_EQ(stencilled.Get(), inner->get_material().Get());
}
}  // namespace
}  // namespace UIEventTests
