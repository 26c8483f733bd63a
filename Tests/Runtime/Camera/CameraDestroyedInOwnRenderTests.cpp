// A camera destroyed at once by a callback of its own render: a camera
// renderable, an OnRenderObject callback, an image filter, in each render
// path, through the player's camera pass and a standalone render. The
// render ends cleanly first: no temporary buffer left taken, the screen
// active again, the next camera and the next frame drawn as before.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"

namespace
{
enum class Callback
{
    kOpaqueRenderable,
    kTransparentRenderable,
    kRenderObject,
    kImageFilter,
};

enum class Victim
{
    kCamera,
    kGameObject,
    kParent,
};

struct DestroyCase
{
    const char* what;
    Callback callback;
    int renderPath;
    Victim victim;
};

Object* gVictim = nullptr;
bool* gCalled = nullptr;

void DestroyVictim()
{
    if (gCalled != nullptr)
        *gCalled = true;
    Object* victim = gVictim;
    gVictim = nullptr;
    if (victim != nullptr)
        Vexel::DestroyObjectHighLevel(victim);
}

void DestroyingRenderObject(Behaviour&)
{
    DestroyVictim();
}

void DestroyingFilter(Vexel::Component*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(source, destination);
    DestroyVictim();
}

const ColorRGBAf kVictimBackground(0, 0, 1, 1);
const ColorRGBAf kSurvivorBackground(0, 1, 0, 1);

class CameraDestroyedInOwnRenderTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(GetRenderBufferManagerPtr(), nullptr);
        RenderManager::SetInvokeOnRenderObjectFunction(&DestroyingRenderObject);
    }
    // A fresh object model per case: an engine restart in one process
    // between them.
    void Restart()
    {
        StopObjects();
        StartObjects();
        // The script bridge installs its own render-object call when the
        // classes start.
        RenderManager::SetInvokeOnRenderObjectFunction(&DestroyingRenderObject);
        m_Quad = MakeQuadMesh(1.0f);
        m_Opaque = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
    }
    void TearDown() override
    {
        RenderManager::SetInvokeOnRenderObjectFunction(nullptr);
        gVictim = nullptr;
        RenderSceneTest::TearDown();
    }

    // The victim camera fills the screen with its background and a red quad
    // in the middle; the survivor draws after it into the left half.
    Camera& MakeScene(int renderPath, Camera*& survivor)
    {
        MakeRenderer("quad", m_Quad, m_Opaque, Vector3f(0, 0, 0));
        Camera& victim = MakeCamera("victim", Vector3f(0, 0, 5));
        victim.SetBackgroundColor(kVictimBackground);
        victim.SetRenderingPath(renderPath);
        survivor = &MakeCamera("survivor", Vector3f(0, 0, 5), Vector3f(0, 180, 0), 1.0f);
        survivor->SetBackgroundColor(kSurvivorBackground);
        survivor->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
        return victim;
    }

    Object* VictimOf(Camera& camera, Victim kind)
    {
        switch (kind)
        {
            case Victim::kCamera: return &camera;
            case Victim::kGameObject: return &camera.GetGameObject();
            case Victim::kParent:
            {
                Vexel::GameObject& rig = Vexel::CreateGameObject("rig", "Transform", nullptr);
                Transform& rigTransform = *rig.QueryComponent<Transform>();
                EXPECT_TRUE(CameraObjectModel::TransformOfCamera(camera).SetParent(&rigTransform,
                                                                                   Transform::kWorldPositionStays));
                return &rig;
            }
        }
        return nullptr;
    }

    std::vector<PixelRGBA> RunCase(const DestroyCase& c, bool standalone, bool destroy);

    Vexel::Material* m_Opaque = nullptr;
    Mesh* m_Quad = nullptr;
};

// One frame of the case's scene from a cleared screen, with the victim
// destroyed by the callback or, for the reference, the same callbacks
// destroying nothing. Gives the screen's middle row.
std::vector<PixelRGBA> CameraDestroyedInOwnRenderTest::RunCase(const DestroyCase& c, bool standalone, bool destroy)
{
    Restart();
    RenderTexture::SetActive(nullptr);
    Device().SetViewport(0, 0, kBackBufferSize, kBackBufferSize);
    const float black[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    Camera* survivor = nullptr;
    Camera& camera = MakeScene(c.renderPath, survivor);
    const int cameraID = camera.GetInstanceID();
    const int survivorID = survivor->GetInstanceID();
    Object* victim = VictimOf(camera, c.victim);
    const int victimID = victim->GetInstanceID();
    DestroyingRenderable renderable;
    ListNode<Behaviour> renderObjectNode(survivor);
    bool called = false;
    switch (c.callback)
    {
        case Callback::kOpaqueRenderable:
        case Callback::kTransparentRenderable:
            renderable.victim = destroy ? victim : nullptr;
            GetRenderManager().AddCameraRenderable(&renderable,
                                                   c.callback == Callback::kOpaqueRenderable ? 2000 : 3000);
            break;
        case Callback::kRenderObject: GetRenderManager().AddOnRenderObject(renderObjectNode); break;
        case Callback::kImageFilter: camera.AddImageFilter(ImageFilter(&camera, &DestroyingFilter, false, false)); break;
    }
    gVictim = destroy && renderable.victim == nullptr ? victim : nullptr;
    gCalled = &called;

    if (standalone)
        camera.StandaloneRender(kRenderFlagSetTarget, nullptr, "");
    else
        RenderFrame();
    GetRenderManager().RemoveCameraRenderable(&renderable);
    renderObjectNode.RemoveFromList();
    gCalled = nullptr;
    const std::vector<PixelRGBA> row = ReadBackBuffer(0, kBackBufferSize / 2, kBackBufferSize, 1);

    EXPECT_TRUE(called || c.callback == Callback::kOpaqueRenderable || c.callback == Callback::kTransparentRenderable);
    EXPECT_EQ(renderable.victim, nullptr);
    EXPECT_EQ(gVictim, nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(victimID) == nullptr, destroy);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(cameraID) == nullptr, destroy);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    // The next frame draws the survivor over the whole screen.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(survivorID), survivor);
    if (Object::IDToPointerNoThreadCheck(survivorID) == survivor)
    {
        if (!destroy)
            camera.SetEnabled(false);
        survivor->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        RenderFrame();
        EXPECT_TRUE(ReadBackBuffer(kBackBufferSize - 4, kBackBufferSize / 2).Near(Pixel(0, 255, 0, 255), 2));
        EXPECT_TRUE(Centre().Near(Pixel(255, 0, 0, 255), 2));
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    }
    EXPECT_TRUE(CheckNoGLErrors());
    return row;
}

TEST_P(CameraDestroyedInOwnRenderTest, TheRenderEndsCleanlyAndTheCameraIsGone)
{
    const DestroyCase cases[] = {
        {"opaque renderable, forward, camera", Callback::kOpaqueRenderable, kRenderPathForward, Victim::kCamera},
        {"opaque renderable, forward, game object", Callback::kOpaqueRenderable, kRenderPathForward,
         Victim::kGameObject},
        {"opaque renderable, forward, parent", Callback::kOpaqueRenderable, kRenderPathForward, Victim::kParent},
        {"opaque renderable, vertex lit", Callback::kOpaqueRenderable, kRenderPathVertex, Victim::kGameObject},
        {"transparent renderable, forward", Callback::kTransparentRenderable, kRenderPathForward, Victim::kCamera},
        {"transparent renderable, vertex lit", Callback::kTransparentRenderable, kRenderPathVertex,
         Victim::kCamera},
        {"transparent renderable, pre-pass", Callback::kTransparentRenderable, kRenderPathPrePass,
         Victim::kGameObject},
        {"render object, forward", Callback::kRenderObject, kRenderPathForward, Victim::kCamera},
        {"render object, pre-pass", Callback::kRenderObject, kRenderPathPrePass, Victim::kParent},
        {"image filter, forward, camera", Callback::kImageFilter, kRenderPathForward, Victim::kCamera},
        {"image filter, vertex lit, game object", Callback::kImageFilter, kRenderPathVertex, Victim::kGameObject},
        {"image filter, pre-pass, parent", Callback::kImageFilter, kRenderPathPrePass, Victim::kParent},
    };
    for (const bool standalone : {false, true})
    {
        for (const DestroyCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (standalone ? ", standalone render" : ", camera pass"));
            const std::vector<PixelRGBA> kept = RunCase(c, standalone, false);
            const std::vector<PixelRGBA> destroyed = RunCase(c, standalone, true);
            // The camera finished its picture before it went.
            EXPECT_EQ(destroyed, kept);
        }
    }
    // The picture is the victim's where it draws straight to the screen.
    const std::vector<PixelRGBA> row = RunCase(cases[0], false, true);
    ASSERT_EQ(row.size(), size_t(kBackBufferSize));
    EXPECT_TRUE(row[kBackBufferSize - 4].Near(Pixel(0, 0, 255, 255), 2));
    EXPECT_TRUE(row[kBackBufferSize / 2].Near(Pixel(255, 0, 0, 255), 2));
    EXPECT_TRUE(row[4].Near(Pixel(0, 255, 0, 255), 2));
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraDestroyedInOwnRenderTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
