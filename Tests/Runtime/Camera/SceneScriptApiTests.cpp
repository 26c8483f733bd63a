// The script classes Renderer, Material, Shader, Camera, Texture2D,
// RenderTexture and Sprite through their registered native functions, on an
// OpenGL ES device: own material copies per renderer, shared materials,
// textures by property, shaders by name, camera settings, the main camera,
// the camera lists and a render on demand into a render texture read back
// pixel by pixel, texture pixels, and what values no script should pass
// (null, destroyed, not a number, huge) do: an exception or nothing, never
// a crash. Every test fails on a GL error.
#include <cmath>
#include <limits>
#include <string>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Renderer.h"
#include "ScriptAPI/VexelEngine/Sprite.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

using VexelEngine::CameraClearFlags_SolidColor;
using VexelEngine::Color;
using VexelEngine::Rect;
using VexelEngine::TextureFormat_RGB24;
using VexelEngine::TextureFormat_RGBA32;
using VexelEngine::Vector2;
using VexelEngine::Vector3;

namespace
{
// Runs call and gives the class and message of the vx::Exception it raised as one string, or a
// fixed marker when it returned normally, so a single comparison checks both. Exceptions of other
// types pass through.
template <class F>
std::string Raised(F call)
{
    try
    {
        call();
    }
    catch (const vx::Exception& raised)
    {
        return raised.GetScriptClass().FullName() + ": " + raised.GetMessage().ToUTF8();
    }
    return "<none>";
}

class SceneScriptApiTest : public ScriptSceneTest
{
protected:
    // Gives the script-side object of an engine object. The tests hold both and set a value
    // through one and read it through the other, which shows that the native functions reach the
    // same object.
    template <class T>
    static vx::Ref<T> Script(Object* object)
    {
        return vx::RefCast<T>(Scripting::ScriptingWrapperFor(object));
    }

    // A unit quad in the xy plane facing +z with texture coordinates
    // (0, 0) at its lower left, (1, 1) at its upper right.
    Mesh* TexturedQuad()
    {
        Mesh* mesh = m_Objects->Make<Mesh>();
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        // The vertex data must have its size and channels before the iterators are made, as they
        // write straight into it. Unlike MakeQuadMesh there are no normals, only positions and
        // texture coordinates.
        mesh->ResizeVertices(4, mask);
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector2f> uv = mesh->GetVertexData().MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        const Vector2f uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int v = 0; v < 4; ++v)
        {
            p[v] = corners[v];
            uv[v] = uvs[v];
        }
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        EXPECT_TRUE(mesh->SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
        mesh->RecalculateBounds();
        return mesh;
    }

    // A renderer with count materials of the unlit shader, named "M0", ...,
    // saving a main texture as the data folder's materials do.
    MeshRenderer& RendererWith(int count, const char* name = "Horse")
    {
        MeshRenderer& renderer = MakeRenderer(name, TexturedQuad(), nullptr, Vector3f(0, 0, 0));
        // MakeRenderer has made one slot with a null material. The count given here replaces that,
        // and with 0 the loop is skipped and the renderer has no slot at all.
        renderer.SetMaterialCount(count);
        for (int i = 0; i < count; ++i)
        {
            Vexel::Material* material = Vexel::Material::CreateMaterial(m_Unlit, 0);
            material->SetName(("M" + std::to_string(i)).c_str());
            // The entry is there but names no texture, so get_mainTexture gives nothing until a
            // test sets one.
            material->GetWritableSavedProperties().m_TexEnvs[Facetry::FastPropertyName("_MainTex")] =
                VexelPropertySheet::VexelTexEnv();
            renderer.SetMaterial(PPtr<Vexel::Material>(material), i);
        }
        return renderer;
    }

};

INSTANTIATE_TEST_SUITE_P(Versions, SceneScriptApiTest, ::testing::Values(2, 3));

TEST_P(SceneScriptApiTest, RenderersGiveEachSlotAnOwnCopyOnceAndKeepSharedMaterialsAsSet)
{
    MeshRenderer& native = RendererWith(2);
    // Taken before get_materials runs, since that call puts the copies into the renderer's slots;
    // afterwards slot 0 no longer gives this material.
    Vexel::Material* shared0 = native.GetMaterial(0);
    vx::Ref<VexelEngine::Renderer> renderer = Script<VexelEngine::Renderer>(&native);
    ASSERT_TRUE(renderer);

    vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> own = renderer->get_materials();
    ASSERT_TRUE(own);
    ASSERT_EQ(2, own->Length());
    EXPECT_EQ("M0 (Instance)", (*own)[0]->get_name().ToUTF8());
    EXPECT_EQ("M1 (Instance)", (*own)[1]->get_name().ToUTF8());
    // Asked again, the same copies; slot 0 is the one material gives.
    vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> again = renderer->get_materials();
    // The references themselves are compared, not just the instance ids: one engine material has
    // to give the same script object each time.
    EXPECT_EQ((*own)[0].Get(), (*again)[0].Get());
    EXPECT_EQ((*own)[1].Get(), (*again)[1].Get());
    EXPECT_EQ((*own)[0].Get(), renderer->get_material().Get());
    EXPECT_NE(shared0, static_cast<Vexel::Material*>(native.GetMaterial(0)));

    // A second renderer of the same materials gets copies of its own.
    MeshRenderer& other = MakeRenderer("Other", TexturedQuad(), shared0, Vector3f(0, 0, 0));
    // other shows shared0 itself, so asking for its material makes a further copy instead of
    // giving the one native has.
    EXPECT_NE((*own)[0].Get(), Script<VexelEngine::Renderer>(&other)->get_material().Get());

    // The shared material goes to slot 0 and the count stays.
    MeshRenderer& three = RendererWith(3, "Three");
    // Setting a shared material makes no copy, so afterwards slot 1 of native and slot 0 of three
    // are the same engine object.
    Script<VexelEngine::Renderer>(&three)->set_sharedMaterial((*own)[1]);
    EXPECT_EQ(3, three.GetMaterialCount());
    EXPECT_EQ(static_cast<Vexel::Material*>(native.GetMaterial(1)), static_cast<Vexel::Material*>(three.GetMaterial(0)));
    MeshRenderer& none = RendererWith(0, "None");
    // Without a slot there is nothing to replace, so one is added even for a null material: the
    // count goes from 0 to 1, where above 3 stayed 3.
    Script<VexelEngine::Renderer>(&none)->set_sharedMaterial(nullptr);
    EXPECT_EQ(1, none.GetMaterialCount());

    // Shared materials by array: the length counts, a null element empties
    // its slot, an empty or null array leaves none.
    vx::Ref<vx::Array<vx::Ref<VexelEngine::Material>>> list = vx::New<vx::Array<vx::Ref<VexelEngine::Material>>>(3);
    (*list)[0] = (*own)[1];
    (*list)[2] = (*own)[0];
    // Element 1 was never set and is null. It still takes a slot, so element 2 lands in slot 2 and
    // does not move up to slot 1.
    Script<VexelEngine::Renderer>(&three)->set_sharedMaterials(list);
    ASSERT_EQ(3, three.GetMaterialCount());
    EXPECT_EQ(nullptr, static_cast<Vexel::Material*>(three.GetMaterial(1)));
    EXPECT_EQ(static_cast<Vexel::Material*>(native.GetMaterial(0)), static_cast<Vexel::Material*>(three.GetMaterial(2)));
    Script<VexelEngine::Renderer>(&three)->set_sharedMaterials(vx::New<vx::Array<vx::Ref<VexelEngine::Material>>>(0));
    EXPECT_EQ(0, three.GetMaterialCount());
    Script<VexelEngine::Renderer>(&native)->set_sharedMaterials(nullptr);
    EXPECT_EQ(0, native.GetMaterialCount());

    // A renderer drawn disabled leaves the scene; sorting order widens signed.
    native.SetSortingOrder(-1);
    // The value must keep its sign on the way to the script's integer; a 16-bit -1 widened without
    // it would read 65535.
    EXPECT_EQ(-1, renderer->get_sortingOrder());
    EXPECT_EQ(0, renderer->get_sortingLayerID());
    renderer->set_enabled(false);
    EXPECT_FALSE(native.GetEnabled());
    EXPECT_FALSE(native.IsInScene());
}

TEST_P(SceneScriptApiTest, MaterialsTakeTexturesAndFloatsByNameAndIgnoreIdsNoNameHas)
{
    EXPECT_EQ(-1, VexelEngine::Shader::PropertyToID(vx::String()));
    const int32_t mainTex = VexelEngine::Shader::PropertyToID(vx::String("_MainTex"));
    // Scripts and engine share one set of ids: the number a script gets is the index the engine's
    // own name lookup gives, and the same name gives it again.
    EXPECT_EQ(Facetry::FastPropertyName("_MainTex").index, mainTex);
    EXPECT_NE(mainTex, VexelEngine::Shader::PropertyToID(vx::String("_Color")));
    EXPECT_EQ(mainTex, VexelEngine::Shader::PropertyToID(vx::String("_MainTex")));
    EXPECT_FALSE(VexelEngine::Shader::Find(vx::String("Unlit/Nothing")));
    EXPECT_FALSE(VexelEngine::Shader::Find(vx::String()));
    vx::Ref<VexelEngine::Shader> unlit = VexelEngine::Shader::Find(vx::String("Unlit/Texture"));
    ASSERT_TRUE(unlit);
    EXPECT_EQ(m_Unlit->GetInstanceID(), unlit->GetInstanceID());

    MeshRenderer& native = RendererWith(1);
    // get_material has already put an own copy into the slot, so what follows changes that copy,
    // named M0 (Instance), and not the material RendererWith made.
    vx::Ref<VexelEngine::Material> material = Script<VexelEngine::Renderer>(&native)->get_material();
    vx::Ref<VexelEngine::Texture2D> coat = VexelEngine::Texture2D::Create(4, 4, TextureFormat_RGB24, false);
    EXPECT_FALSE(material->get_mainTexture());
    material->set_mainTexture(coat);
    EXPECT_EQ(coat.Get(), material->get_mainTexture().Get());
    EXPECT_TRUE(material->HasProperty(vx::String("_MainTex")));
    EXPECT_FALSE(material->HasProperty(vx::String("_Nothing")));
    // A texture the material has no property for is not saved.
    material->SetTexture(vx::String("_Nothing"), coat);
    EXPECT_FALSE(material->GetTexture(vx::String("_Nothing")));
    // Set through the property and cleared through the id: both ways reach the same _MainTex
    // entry, and null is a valid value that empties it.
    material->SetTexture(mainTex, nullptr);
    EXPECT_FALSE(material->get_mainTexture());

    // Ids no name was given, of each kind and out of every table: nothing
    // happens, nothing is found.
    for (int32_t id : {-1, 0x3FFFFFFF, 0x40000000 + 5000, int32_t(0x80000000u + 77), int32_t(0xC0000000u + 999999),
                       std::numeric_limits<int32_t>::max()})
    {
        // Apart from -1 and the largest integer the ids cover the four values of the top two bits,
        // 0x3FFFFFFF having 00 and 0xC0000000 + 999999 having 11. The setters must drop the value
        // and the getters find nothing, with no exception.
        material->SetFloat(id, std::numeric_limits<float>::quiet_NaN());
        material->SetTexture(id, coat);
        EXPECT_FALSE(material->GetTexture(id)) << id;
        EXPECT_FALSE(material->HasProperty(id)) << id;
    }
    material->SetFloat(vx::String("_Cutoff"), std::numeric_limits<float>::infinity());
    material->SetInt(vx::String("_Cutoff"), 3);

    // A copy made by the constructor; a null source raises.
    vx::Ref<VexelEngine::Material> copy = VexelEngine::Material::Create(material);
    // The constructor takes the name over unchanged; the suffix is the source's own, from
    // get_material, and is not added a second time.
    EXPECT_EQ("M0 (Instance)", copy->get_name().ToUTF8());
    EXPECT_NE(copy->GetInstanceID(), material->GetInstanceID());
    EXPECT_THROW(VexelEngine::Material::Create(nullptr), vx::NullReferenceException);

    // Shader null clears it; a destroyed material raises.
    Vexel::Material* copied = static_cast<Vexel::Material*>(Scripting::InstanceIDToEngineObject(copy->GetInstanceID()));
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(m_Unlit, copied->GetShader());
    copy->set_shader(nullptr);
    EXPECT_NE(m_Unlit, copied->GetShader());
    // copied must not be used from here on, but the script reference copy is still held. Its calls
    // have to notice that the engine object is gone and raise.
    Vexel::DestroyObjectHighLevel(copied);
    EXPECT_THROW(copy->SetFloat(mainTex, 1.0f), vx::NullReferenceException);
    EXPECT_THROW(copy->set_mainTexture(coat), vx::NullReferenceException);
}

// A renderer without materials takes one slot with its own copy of the
// default diffuse material; an integer is stored as the float it is.
TEST_P(SceneScriptApiTest, ARendererWithoutMaterialsGetsItsOwnCopyOfTheDefaultDiffuse)
{
    MeshRenderer& bare = RendererWith(0, "Bare");
    vx::Ref<VexelEngine::Material> own = Script<VexelEngine::Renderer>(&bare)->get_material();
    ASSERT_TRUE(own);
    ASSERT_EQ(1, bare.GetMaterialCount());
    Vexel::Material* diffuse = Vexel::Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(nullptr, diffuse);
    EXPECT_EQ(std::string(diffuse->GetName()) + " (Instance)", own->get_name().ToUTF8());
    EXPECT_NE(diffuse->GetInstanceID(), own->GetInstanceID());
    EXPECT_EQ(own->GetInstanceID(), bare.GetMaterial(0).GetInstanceID());
    EXPECT_EQ(own.Get(), Script<VexelEngine::Renderer>(&bare)->get_material().Get());

    own->SetInt(vx::String("_Cutoff"), 3);
    // Read back from the renderer's slot, so this also shows that the script holds the very
    // material the renderer has. The integer 3 becomes 3.0 by value, not by its bits.
    EXPECT_EQ(3.0f, static_cast<Vexel::Material*>(bare.GetMaterial(0))->GetFloat(Facetry::FastPropertyName("_Cutoff")));
}

TEST_P(SceneScriptApiTest, ARendererShowsTheTextureItsOwnMaterialWasGivenAndNoOtherRendererChanges)
{
    // Two horses side by side under one material; the left one's own copy
    // gets a red texture, the right keeps the white default.
    MeshRenderer& left = RendererWith(1, "Left");
    // right must be made before left is asked for its own material: from then on
    // left.GetMaterial(0) is the copy that gets the red texture, and right would turn red too.
    MeshRenderer& right = MakeRenderer("Right", TexturedQuad(), left.GetMaterial(0), Vector3f(0, 0, 0));
    // The camera looks down -z: world +x is the screen's left.
    CameraObjectModel::TransformOf(left.GetGameObject()).SetPosition(Vector3f(0.6f, 0, 0));
    // Both quads are one unit wide, so centres at 0.6 and -0.6 leave a gap of 0.2 between them.
    CameraObjectModel::TransformOf(right.GetGameObject()).SetPosition(Vector3f(-0.6f, 0, 0));
    vx::Ref<VexelEngine::Texture2D> red = VexelEngine::Texture2D::Create(2, 2, TextureFormat_RGB24, false);
    vx::Ref<vx::Array<Color>> pixels = vx::New<vx::Array<Color>>(4);
    for (int i = 0; i < 4; ++i)
        (*pixels)[i] = Color(1, 0, 0, 1);
    red->SetPixels(pixels);
    red->Apply();
    Script<VexelEngine::Renderer>(&left)->get_material()->set_mainTexture(red);

    Camera& camera = MakeCamera("Main", Vector3f(0, 0, 3));
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    RenderFrame();
    ASSERT_TRUE(CheckNoGLErrors());
    const int y = kBackBufferSize / 2;
    // Twelve pixels either side of the centre column are x 20 and x 44 of 64. The camera is turned
    // by 180 degrees, so left at world x 0.6 shows at 20.
    EXPECT_TRUE(ReadBackBuffer(kBackBufferSize / 2 - 12, y).Near(Pixel(255, 0, 0, 255), 2))
        << ReadBackBuffer(kBackBufferSize / 2 - 12, y);
    EXPECT_TRUE(ReadBackBuffer(kBackBufferSize / 2 + 12, y).Near(Pixel(255, 255, 255, 255), 2))
        << ReadBackBuffer(kBackBufferSize / 2 + 12, y);
    EXPECT_TRUE(ReadBackBuffer(1, 1).Near(Pixel(0, 0, 255, 255), 2));
}

TEST_P(SceneScriptApiTest, CamerasTakeTheirSettingsAndRenderIntoARenderTextureOnDemand)
{
    Camera& main = MakeMainCamera("Main", Vector3f(0, 0, 3));
    vx::Ref<VexelEngine::Camera> camera = VexelEngine::Camera::get_main();
    ASSERT_TRUE(camera);
    EXPECT_EQ(main.GetInstanceID(), camera->GetInstanceID());

    camera->set_fieldOfView(25.0f);
    camera->set_nearClipPlane(0.3f);
    camera->set_farClipPlane(1000.0f);
    EXPECT_EQ(25.0f, main.GetFov());
    EXPECT_EQ(0.3f, camera->get_nearClipPlane());
    EXPECT_EQ(1000.0f, camera->get_farClipPlane());
    EXPECT_EQ(CameraClearFlags_SolidColor, camera->get_clearFlags());
    const Rect rect = camera->get_pixelRect();
    EXPECT_EQ(kBackBufferSize, rect.m_Width);
    // Pixels are divided by the rectangle's size, 32 / 64 = 0.5 and 64 / 64 = 1, while z is handed
    // through unchanged.
    const Vector3 viewport = camera->ScreenToViewportPoint(Vector3(kBackBufferSize / 2.0f, kBackBufferSize, 7));
    EXPECT_FLOAT_EQ(0.5f, viewport.x);
    EXPECT_FLOAT_EQ(1.0f, viewport.y);
    EXPECT_EQ(7.0f, viewport.z);
    const VexelEngine::Ray near = camera->ScreenPointToRay(Vector3(10, 20, 0));
    // Only z differs between the two points, 0 against 500, and the rays are expected to agree, so
    // z has no say in them.
    const VexelEngine::Ray far = camera->ScreenPointToRay(Vector3(10, 20, 500));
    EXPECT_EQ(near.m_Origin.x, far.m_Origin.x);
    EXPECT_EQ(near.m_Direction.z, far.m_Direction.z);

    // The finish photo: a red quad rendered into a render texture on demand.
    Vexel::Material* red = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
    MakeRenderer("Quad", MakeQuadMesh(1.0f), red, Vector3f(0, 0, 0));
    vx::Ref<VexelEngine::RenderTexture> photo = VexelEngine::RenderTexture::Create(32, 32, 16);
    EXPECT_EQ(32, photo->get_width());
    camera->set_targetTexture(photo);
    EXPECT_EQ(photo.Get(), camera->get_targetTexture().Get());
    // Off the screen list: after every screen camera.
    Camera& second = MakeCamera("Second", Vector3f(0, 0, 3), Vector3f(0, 180, 0), 4.0f);
    ASSERT_EQ(2, VexelEngine::Camera::get_allCamerasCount());
    // Two places more than needed: the cameras fill the front and the rest stays null. An array
    // with one place is too short for two cameras and raises.
    vx::Ref<vx::Array<vx::Ref<VexelEngine::Camera>>> all = vx::New<vx::Array<vx::Ref<VexelEngine::Camera>>>(4);
    EXPECT_EQ(2, VexelEngine::Camera::GetAllCameras(all));
    // Second comes first although it was made later and has depth 4, because main now has a target
    // texture.
    EXPECT_EQ(second.GetInstanceID(), (*all)[0]->GetInstanceID());
    EXPECT_EQ(main.GetInstanceID(), (*all)[1]->GetInstanceID());
    EXPECT_FALSE((*all)[2]);
    EXPECT_EQ("System.ArgumentException: Passed in array to fill with cameras is to small to hold the number of "
              "cameras. Use Camera.allCamerasCount to get the needed size.",
              Raised([] { VexelEngine::Camera::GetAllCameras(vx::New<vx::Array<vx::Ref<VexelEngine::Camera>>>(1)); }));
    EXPECT_THROW(VexelEngine::Camera::GetAllCameras(nullptr), vx::NullReferenceException);

    camera->Render();
    ASSERT_TRUE(CheckNoGLErrors());
    ::RenderTexture* target = main.GetTargetTexture();
    ASSERT_NE(nullptr, target);
    ::RenderTexture::SetActive(target);
    // At 3 units with a field of view of 25 degrees the view reaches 3 * tan(12.5 degrees) = 0.665
    // to either side of the centre. The quad reaches 0.5, which is 0.75 of that or 12 of 16
    // pixels. So pixel 16, 16 is red and pixel 0, 0 is the cleared black.
    uint8_t centre[4] = {}, corner[4] = {};
    EXPECT_TRUE(Device().CaptureScreenshot(16, 16, 1, 1, centre));
    EXPECT_TRUE(Device().CaptureScreenshot(0, 0, 1, 1, corner));
    EXPECT_TRUE(Pixel(centre[0], centre[1], centre[2], centre[3]).Near(Pixel(255, 0, 0, 255), 2));
    EXPECT_TRUE(Pixel(corner[0], corner[1], corner[2], corner[3]).Near(Pixel(0, 0, 0, 255), 2));
    ::RenderTexture::SetActive(nullptr);
    camera->set_targetTexture(nullptr);
    EXPECT_FALSE(camera->get_targetTexture());

    // Not a number and infinities are stored and render nothing wrong.
    camera->set_fieldOfView(std::numeric_limits<float>::quiet_NaN());
    camera->set_nearClipPlane(std::numeric_limits<float>::infinity());
    camera->set_farClipPlane(-std::numeric_limits<float>::infinity());
    // With the near plane at infinity and the far plane at minus infinity no projection is
    // meaningful. The frame just has to end without a GL error; no pixel is compared.
    RenderFrame();
    EXPECT_TRUE(CheckNoGLErrors());

    // Disabled: no main camera; destroyed: every member raises.
    main.SetEnabled(false);
    // Second is still enabled, but it was not made by MakeMainCamera, so it does not step in as
    // the main camera.
    EXPECT_FALSE(VexelEngine::Camera::get_main());
    Vexel::DestroyObjectHighLevel(&main);
    EXPECT_THROW(camera->set_fieldOfView(30.0f), vx::NullReferenceException);
    EXPECT_THROW(camera->Render(), vx::NullReferenceException);
    EXPECT_THROW(camera->get_pixelRect(), vx::NullReferenceException);
}

// Screen cameras by depth, equal depths in the order they came; an array
// of exactly the count is filled whole. The main camera is the first
// enabled one tagged for it.
TEST_P(SceneScriptApiTest, CamerasAreListedByDepthThenArrivalAndTheMainOneIsTheFirstEnabled)
{
    Camera& first = MakeMainCamera("First", Vector3f(0, 0, 3));
    Camera& second = MakeMainCamera("Second", Vector3f(0, 0, 3));
    // Made last but with the lowest depth, so it has to come first in the list. first and second
    // have the same depth and keep the order in which they were made.
    Camera& back = MakeCamera("Back", Vector3f(0, 0, 3), Vector3f(0, 180, 0), -1.0f);
    ASSERT_EQ(3, VexelEngine::Camera::get_allCamerasCount());
    vx::Ref<vx::Array<vx::Ref<VexelEngine::Camera>>> all = vx::New<vx::Array<vx::Ref<VexelEngine::Camera>>>(3);
    EXPECT_EQ(3, VexelEngine::Camera::GetAllCameras(all));
    ASSERT_TRUE((*all)[0] && (*all)[1] && (*all)[2]);
    EXPECT_EQ(back.GetInstanceID(), (*all)[0]->GetInstanceID());
    EXPECT_EQ(first.GetInstanceID(), (*all)[1]->GetInstanceID());
    EXPECT_EQ(second.GetInstanceID(), (*all)[2]->GetInstanceID());

    // The first of the list is back, which is not tagged, so the main camera is the next one. As
    // each tagged camera is disabled the search moves on, and it ends with none although back is
    // still enabled.
    EXPECT_EQ(first.GetInstanceID(), VexelEngine::Camera::get_main()->GetInstanceID());
    first.SetEnabled(false);
    EXPECT_EQ(second.GetInstanceID(), VexelEngine::Camera::get_main()->GetInstanceID());
    second.SetEnabled(false);
    EXPECT_FALSE(VexelEngine::Camera::get_main());

    // The pixel rectangle's corners are the viewport's.
    vx::Ref<VexelEngine::Camera> camera = Script<VexelEngine::Camera>(&back);
    const Rect rect = camera->get_pixelRect();
    // The rectangle's offset is taken off before dividing by its size, so the lower corner gives 0
    // and the upper 1. z is not part of this and comes back even when negative.
    const Vector3 low = camera->ScreenToViewportPoint(Vector3(rect.m_XMin, rect.m_YMin, -2));
    const Vector3 high =
        camera->ScreenToViewportPoint(Vector3(rect.m_XMin + rect.m_Width, rect.m_YMin + rect.m_Height, 0));
    EXPECT_FLOAT_EQ(0.0f, low.x);
    EXPECT_FLOAT_EQ(0.0f, low.y);
    EXPECT_EQ(-2.0f, low.z);
    EXPECT_FLOAT_EQ(1.0f, high.x);
    EXPECT_FLOAT_EQ(1.0f, high.y);
}

TEST_P(SceneScriptApiTest, TexturesMadeByScriptsKeepTheirPixelsAndRefuseWhatNoTextureHas)
{
    EXPECT_EQ("VexelEngine.VexelException: Failed to create texture because of invalid parameters.",
              Raised([] { VexelEngine::Texture2D::Create(10001, 4, TextureFormat_RGBA32, false); }));
    EXPECT_EQ("VexelEngine.VexelException: Failed to create texture because of invalid parameters.",
              Raised([] { VexelEngine::Texture2D::Create(4, 4, static_cast<VexelEngine::TextureFormat>(999), false); }));
    vx::Ref<VexelEngine::Texture2D> texture = VexelEngine::Texture2D::Create(4, 2, TextureFormat_RGBA32, false);
    EXPECT_EQ(4, texture->get_width());
    EXPECT_EQ(2, texture->get_height());
    vx::Ref<vx::Array<Color>> pixels = vx::New<vx::Array<Color>>(8);
    for (int i = 0; i < 8; ++i)
        (*pixels)[i] = Color(i / 8.0f, 1.0f - i / 8.0f, 0.5f, 1.0f);
    texture->SetPixels(pixels);
    // Colours run row by row, so pixel x, y of a texture 4 wide is element 4 * y + x. This changes
    // element 7, which the loop below leaves out.
    texture->SetPixel(3, 1, Color(1, 1, 1, 0));
    vx::Ref<vx::Array<Color>> back = texture->GetPixels();
    ASSERT_EQ(8, back->Length());
    for (int i = 0; i < 7; ++i)
    {
        // A channel has 8 bits: 1/8 is 31.875 / 255 and is stored as a whole step, so the value
        // read back may be off by up to 1/255.
        EXPECT_NEAR(i / 8.0f, (*back)[i].r, 1.0f / 255) << i;
        EXPECT_NEAR(1.0f - i / 8.0f, (*back)[i].g, 1.0f / 255) << i;
    }
    EXPECT_EQ(0.0f, (*back)[7].a);
    EXPECT_EQ(2, texture->GetPixels(1, 1, 2, 1, 0)->Length());

    // Blocks no texture level holds are refused before any array is made.
    EXPECT_EQ("System.ArgumentException: Texture rectangle is out of bounds",
              Raised([&] { texture->GetPixels(0, 0, 1 << 20, 1 << 20, 0); }));
    // The block before has 2^40 pixels, which is 0 in a 32-bit product, so a check of that product
    // alone would take it for an empty block. Here the negative width gives a product of -8.
    EXPECT_EQ("System.ArgumentException: Texture rectangle is out of bounds",
              Raised([&] { texture->GetPixels(0, 0, -4, 2, 0); }));
    // Inside the size but outside the texture: logged, the colours zero.
    vx::Ref<vx::Array<Color>> outside = texture->GetPixels(3, 1, 2, 2, 0);
    // The block is 2 by 2 and fits the 4 by 2 size, but from 3, 1 it would end at x 5 and y 3. The
    // array still has its 4 elements.
    EXPECT_EQ(4, outside->Length());
    // Null or short arrays and wild mip levels change nothing harmful.
    texture->SetPixels(nullptr);
    texture->SetPixels(vx::New<vx::Array<Color>>(1));
    // The array has the right 8 colours here, so the mip level 40 is the only thing wrong.
    texture->SetPixels(0, 0, 4, 2, pixels, 40);
    texture->GetPixels(-7);
    texture->SetPixel(std::numeric_limits<int32_t>::max(), -5, Color(1, 0, 0, 1));
    texture->GetPixelBilinear(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    texture->ReadPixels(Rect(nan, 1e30f, -1e30f, nan), 0, 0);
    // The calls above compare no results; reaching this line without an exception and without a GL
    // error is the check.
    ASSERT_TRUE(CheckNoGLErrors());
    EXPECT_FALSE(texture->Resize(-1, 4));

    // Encoding needs the pixels, so it has to be done while the texture is still readable; after
    // Apply(false, true) it raises.
    vx::Ref<vx::Array<uint8_t>> png = texture->EncodeToPNG();
    ASSERT_TRUE(png);
    // A PNG file starts with a signature of 8 bytes, 0x89 and then PNG, so more than 8 bytes means
    // that something follows it.
    ASSERT_GT(png->Length(), 8);
    EXPECT_EQ(0x89, (*png)[0]);
    EXPECT_EQ('P', (*png)[1]);

    // No longer readable: every pixel member raises, naming the texture.
    texture->set_name(vx::String("Coat"));
    // The second argument ends the scripts' access to the pixels. The name is set before, because
    // the message expected below quotes it.
    texture->Apply(false, true);
    const std::string unreadable = "VexelEngine.VexelException: Texture 'Coat' is not readable, the texture memory can "
                                   "not be accessed from scripts. You can make the texture readable in the Texture "
                                   "Import Settings.";
    EXPECT_EQ(unreadable, Raised([&] { texture->GetPixels(); }));
    EXPECT_EQ(unreadable, Raised([&] { texture->SetPixel(0, 0, Color()); }));
    EXPECT_EQ(unreadable, Raised([&] { texture->EncodeToPNG(); }));
    // A Texture2D cannot change its width by the property, whereas a render texture can, as
    // set_width(64) below shows.
    EXPECT_EQ("System.Exception: not implemented", Raised([&] { texture->set_width(3); }));

    // Render textures: depth bits to formats, formats no device has refused.
    vx::Ref<VexelEngine::RenderTexture> target = VexelEngine::RenderTexture::Create(16, 8, 24);
    ::RenderTexture* native = static_cast<::RenderTexture*>(Scripting::InstanceIDToEngineObject(target->GetInstanceID()));
    ASSERT_NE(nullptr, native);
    // The bits map to the formats there are: 0 and -3 give none, 1 and 16 give 16 bits, and 24 and
    // the largest integer give 24. A number without a format of its own is not refused.
    const struct
    {
        int bits;
        DepthBufferFormat format;
    } depths[] = {{24, kDepthFormat24}, {16, kDepthFormat16}, {1, kDepthFormat16}, {0, kDepthFormatNone},
                  {-3, kDepthFormatNone}, {std::numeric_limits<int32_t>::max(), kDepthFormat24}};
    for (const auto& depth : depths)
    {
        target->set_depth(depth.bits);
        EXPECT_EQ(depth.format, native->GetDepthFormat()) << depth.bits;
    }
    EXPECT_EQ("System.ArgumentException: Invalid render texture format 99",
              Raised([&] { target->set_format(static_cast<VexelEngine::RenderTextureFormat>(99)); }));
    target->set_width(64);
    EXPECT_EQ(64, target->get_width());
    EXPECT_EQ(8, target->get_height());
}

// The largest size is accepted; mip levels halve down to one pixel; Apply
// without arguments keeps the pixels readable; a render texture's colour
// format starts as the device's default.
TEST_P(SceneScriptApiTest, TextureSizesMipLevelsAndDefaultsAreThoseScriptsAreGiven)
{
    vx::Ref<VexelEngine::Texture2D> widest = VexelEngine::Texture2D::Create(10000, 1, TextureFormat_RGBA32, false);
    EXPECT_EQ(10000, widest->get_width());

    vx::Ref<VexelEngine::Texture2D> strip = VexelEngine::Texture2D::Create(64, 16, TextureFormat_RGBA32, true);
    // Each level halves both sides: 64 and 16 shifted right by 3 are 8 and 2, so level 3 has 16
    // colours.
    EXPECT_EQ(8 * 2, strip->GetPixels(3)->Length());
    strip->Apply();
    EXPECT_EQ(64 * 16, strip->GetPixels()->Length());

    // Level 3 of a 4 x 4 texture does not exist: one colour, zero.
    vx::Ref<VexelEngine::Texture2D> small = VexelEngine::Texture2D::Create(4, 4, TextureFormat_RGBA32, true);
    // White everywhere, so the 0 read below cannot be a pixel of the texture. 4 by 4 has levels
    // with sides 4, 2 and 1, numbered 0 to 2; asking for level 3 gives an array of one element and
    // a logged message.
    vx::Ref<vx::Array<Color>> white = vx::New<vx::Array<Color>>(16);
    for (int i = 0; i < 16; ++i)
        (*white)[i] = Color(1, 1, 1, 1);
    small->SetPixels(white);
    small->Apply();
    vx::Ref<vx::Array<Color>> missing = small->GetPixels(3);
    ASSERT_EQ(1, missing->Length());
    EXPECT_EQ(0.0f, (*missing)[0].r);
    EXPECT_GE(m_Log.Count("Invalid mip level"), 1);

    vx::Ref<VexelEngine::RenderTexture> target = VexelEngine::RenderTexture::Create(256, 256, 16);
    ::RenderTexture* native =
        static_cast<::RenderTexture*>(Scripting::InstanceIDToEngineObject(target->GetInstanceID()));
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(kDepthFormat16, native->GetDepthFormat());
    // Create was given no colour format, so it comes from the device; asking the device here keeps
    // the check right for both GL versions.
    EXPECT_EQ(GetGfxDevice().GetDefaultRTFormat(), native->GetColorFormat());
}

// Scripts name the stored format numbers; the old PVRTC names are the same
// formats and textures made with them have those formats.
TEST_P(SceneScriptApiTest, ScriptTextureFormatsAreTheStoredFormatNumbers)
{
    namespace script = VexelEngine;
    const struct
    {
        script::TextureFormat script;
        ::TextureFormat engine;
    } cases[] = {
        {script::TextureFormat_Alpha8, kTexFormatAlpha8},
        {script::TextureFormat_ARGB4444, kTexFormatARGB4444},
        {script::TextureFormat_RGB24, kTexFormatRGB24},
        {script::TextureFormat_RGBA32, kTexFormatRGBA32},
        {script::TextureFormat_ARGB32, kTexFormatARGB32},
        {script::TextureFormat_RGB565, kTexFormatRGB565},
        {script::TextureFormat_DXT1, kTexFormatDXT1},
        {script::TextureFormat_DXT5, kTexFormatDXT5},
        {script::TextureFormat_RGBA4444, kTexFormatRGBA4444},
        {script::TextureFormat_BGRA32, kTexFormatBGRA32},
        {script::TextureFormat_PVRTC_RGB2, kTexFormatPVRTC_RGB2},
        {script::TextureFormat_PVRTC_RGBA2, kTexFormatPVRTC_RGBA2},
        {script::TextureFormat_PVRTC_RGB4, kTexFormatPVRTC_RGB4},
        {script::TextureFormat_PVRTC_RGBA4, kTexFormatPVRTC_RGBA4},
        {script::TextureFormat_ETC_RGB4, kTexFormatETC_RGB4},
        {script::TextureFormat_ATC_RGB4, kTexFormatATC_RGB4},
        {script::TextureFormat_ATC_RGBA8, kTexFormatATC_RGBA8},
        {script::TextureFormat_ATF_RGB_DXT1, kTexFormatATF_RGB_DXT1},
        {script::TextureFormat_ATF_RGBA_JPG, kTexFormatATF_RGBA_JPG},
        {script::TextureFormat_ATF_RGB_JPG, kTexFormatATF_RGB_JPG},
        {script::TextureFormat_EAC_R, kTexFormatEAC_R},
        {script::TextureFormat_EAC_R_SIGNED, kTexFormatEAC_R_SIGNED},
        {script::TextureFormat_EAC_RG, kTexFormatEAC_RG},
        {script::TextureFormat_EAC_RG_SIGNED, kTexFormatEAC_RG_SIGNED},
        {script::TextureFormat_ETC2_RGB, kTexFormatETC2_RGB},
        {script::TextureFormat_ETC2_RGBA1, kTexFormatETC2_RGBA1},
        {script::TextureFormat_ETC2_RGBA8, kTexFormatETC2_RGBA8},
        {script::TextureFormat_ASTC_RGB_4x4, kTexFormatASTC_RGB_4x4},
        {script::TextureFormat_ASTC_RGB_12x12, kTexFormatASTC_RGB_4x4 + 5},
        {script::TextureFormat_ASTC_RGBA_4x4, kTexFormatASTC_RGBA_4x4},
        {script::TextureFormat_ASTC_RGBA_12x12, kTexFormatASTC_RGBA_12x12},
    };
    for (const auto& c : cases)
    {
        // A plain cast has to give the engine's format, with no mapping in between, so a number
        // changed in one enum needs the same change in the other.
        EXPECT_EQ(static_cast<::TextureFormat>(c.script), c.engine) << c.engine;
        EXPECT_TRUE(IsValidTextureFormat(static_cast<::TextureFormat>(c.script))) << c.engine;
    }
    // Each footprint between the first and the last has its own number.
    EXPECT_EQ(script::TextureFormat_ASTC_RGB_5x5 - script::TextureFormat_ASTC_RGB_4x4, 1);
    // Footprints are numbered by their place in the list, not by their size: from 4x4, 5x5 is +1,
    // 8x8 +3, 10x10 +4 and, in the table above, 12x12 +5.
    EXPECT_EQ(script::TextureFormat_ASTC_RGB_10x10 - script::TextureFormat_ASTC_RGB_4x4, 4);
    EXPECT_EQ(script::TextureFormat_ASTC_RGBA_8x8 - script::TextureFormat_ASTC_RGBA_4x4, 3);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The old names are marked deprecated. The warning is switched off for this array alone, so
    // that a use of them elsewhere in the file is still reported.
    const script::TextureFormat old[4] = {script::TextureFormat_PVRTC_2BPP_RGB, script::TextureFormat_PVRTC_2BPP_RGBA,
                                          script::TextureFormat_PVRTC_4BPP_RGB, script::TextureFormat_PVRTC_4BPP_RGBA};
#pragma GCC diagnostic pop
    const script::TextureFormat current[4] = {script::TextureFormat_PVRTC_RGB2, script::TextureFormat_PVRTC_RGBA2,
                                              script::TextureFormat_PVRTC_RGB4, script::TextureFormat_PVRTC_RGBA4};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(old[i], current[i]);
        vx::Ref<script::Texture2D> texture = script::Texture2D::Create(16, 16, old[i], false);
        // The cast gives null when the id belongs to another kind of object, which the next check
        // turns into a failure instead of a crash.
        auto* native = dynamic_cast<::Texture2D*>(Object::IDToPointerNoThreadCheck(texture->GetInstanceID()));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetTextureFormat(), static_cast<::TextureFormat>(current[i]));
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(SceneScriptApiTest, SpritesGiveTheirRectanglesAndRefuseATightlyPackedTextureRect)
{
    Sprite* native = m_Objects->Make<Sprite>();
    native->SetRect(Rectf(1, 2, 30, 40));
    native->SetBorder(Vector4f(2, 3, 4, 5));
    vx::Ref<VexelEngine::Sprite> sprite = Script<VexelEngine::Sprite>(native);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(30.0f, sprite->get_rect().m_Width);
    EXPECT_EQ(5.0f, sprite->get_border().w);
    // The smallest size is what the borders take up: 2 + 4 = 6 across from x and z, 3 + 5 = 8 up
    // from y and w.
    const Vector2 size = VexelEngine::Sprites::DataUtility::GetMinSize(sprite);
    EXPECT_EQ(6.0f, size.x);
    EXPECT_EQ(8.0f, size.y);
    EXPECT_FALSE(sprite->get_texture());
    // Written straight into the engine's render data, which get_textureRect looks at before it
    // answers. After this the sprite counts as not rectangle-packed, so there is no rectangle to
    // give.
    native->GetRenderDataForPlayMode().settingsRaw = 1;
    EXPECT_EQ("VexelEngine.VexelException: Sprite is not rectangle-packed. TextureRect is invalid.",
              Raised([&] { sprite->get_textureRect(); }));
    EXPECT_THROW(VexelEngine::Sprites::DataUtility::GetPadding(nullptr), vx::NullReferenceException);
}
}  // namespace
