// Renderers, their game objects, materials and meshes destroyed at once by
// a callback in the middle of a camera's render (a camera renderable
// between the opaque and transparent queues, an image filter after the
// opaque queue): the render goes on with what it collected, which is
// destroyed when the render ends. The sanitizer build checks that nothing
// freed is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"

// Its own namespace: the other render-destruction tests of the program,
// batched with it, name their cases alike.
namespace file_Runtime_Camera_ObjectsDestroyedDuringRenderTests
{
enum class Callback
{
    kRenderable,
    kAfterOpaqueFilter,
};

enum class Victim
{
    kRendererObject,
    kRenderer,
    kMaterial,
    kMesh,
};

struct DestroyCase
{
    const char* what;
    Callback callback;
    int renderPath;
    Victim victim;
};

// The victim and whether it was still there right after its destruction
// was asked for, inside the render.
Object* gVictim = nullptr;
int gVictimID = 0;
bool gAliveAfterRequest = false;

void DestroyVictim()
{
    Object* victim = gVictim;
    gVictim = nullptr;
    if (victim == nullptr)
        return;
    Vexel::DestroyObjectHighLevel(victim);
    gAliveAfterRequest = Object::IDToPointerNoThreadCheck(gVictimID) != nullptr;
}

class DestroyingMidRenderable : public Renderable
{
public:
    void RenderRenderable(CullResults&) override { DestroyVictim(); }
};

void DestroyingFilter(Vexel::Component*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(source, destination);
    DestroyVictim();
}

class ObjectsDestroyedDuringRenderTest : public RenderSceneTest
{
protected:
    // The forward and vertex-lit loops draw the test shaders straight to
    // the screen; the pre-pass and filtered renders go through their own
    // targets, where only the equal pictures are compared.
    static bool DrawsPlainly(const DestroyCase& c)
    {
        return c.callback == Callback::kRenderable && c.renderPath != kRenderPathPrePass;
    }

    void Restart()
    {
        StopObjects();
        StartObjects();
    }

    // A red opaque quad behind a half-transparent green one; the victim
    // belongs to the green one, drawn after the callback.
    std::vector<PixelRGBA> RunCase(const DestroyCase& c, bool destroy)
    {
        Restart();
        RenderTexture::SetActive(nullptr);
        Device().SetViewport(0, 0, kBackBufferSize, kBackBufferSize);
        Mesh* back = MakeQuadMesh(3.0f);
        Mesh* front = MakeQuadMesh(1.0f);
        Vexel::Material* opaque = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
        Vexel::Material* transparent = MaterialFromText(TransparentColorShaderText(), ColorRGBAf(0, 1, 0, 0.5f));
        MakeRenderer("back", back, opaque, Vector3f(0, 0, 0));
        MeshRenderer& frontRenderer = MakeRenderer("front", front, transparent, Vector3f(0, 0, 1));
        Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
        camera.SetRenderingPath(c.renderPath);
        Object* victim = nullptr;
        switch (c.victim)
        {
            case Victim::kRendererObject: victim = &frontRenderer.GetGameObject(); break;
            case Victim::kRenderer: victim = &frontRenderer; break;
            case Victim::kMaterial: victim = transparent; break;
            case Victim::kMesh: victim = front; break;
        }
        gVictimID = victim->GetInstanceID();
        gVictim = destroy ? victim : nullptr;
        gAliveAfterRequest = false;
        DestroyingMidRenderable renderable;
        if (c.callback == Callback::kRenderable)
            GetRenderManager().AddCameraRenderable(&renderable, 2500);
        else
            camera.AddImageFilter(ImageFilter(&camera, &DestroyingFilter, false, true));

        RenderFrame();
        GetRenderManager().RemoveCameraRenderable(&renderable);
        EXPECT_EQ(gVictim, nullptr);
        EXPECT_EQ(gAliveAfterRequest, destroy);
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(gVictimID) == nullptr, destroy);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
        EXPECT_TRUE(CheckNoGLErrors());
        const std::vector<PixelRGBA> row = ReadBackBuffer(0, kBackBufferSize / 2, kBackBufferSize, 1);

        // The next frame draws without the victim.
        RenderFrame();
        EXPECT_TRUE(CheckNoGLErrors());
        if (DrawsPlainly(c))
        {
            EXPECT_TRUE(ReadBackBuffer(kBackBufferSize / 2 - 12, kBackBufferSize / 2).Near(Pixel(255, 0, 0, 255), 2));
        }
        return row;
    }
};

TEST_P(ObjectsDestroyedDuringRenderTest, TheRenderDrawsWhatItCollectedAndTheObjectGoesAfterwards)
{
    const DestroyCase cases[] = {
        {"renderable, forward, game object", Callback::kRenderable, kRenderPathForward, Victim::kRendererObject},
        {"renderable, forward, renderer", Callback::kRenderable, kRenderPathForward, Victim::kRenderer},
        {"renderable, forward, material", Callback::kRenderable, kRenderPathForward, Victim::kMaterial},
        {"renderable, forward, mesh", Callback::kRenderable, kRenderPathForward, Victim::kMesh},
        {"renderable, vertex lit, material", Callback::kRenderable, kRenderPathVertex, Victim::kMaterial},
        {"renderable, pre-pass, game object", Callback::kRenderable, kRenderPathPrePass, Victim::kRendererObject},
        {"after-opaque filter, forward, game object", Callback::kAfterOpaqueFilter, kRenderPathForward,
         Victim::kRendererObject},
        {"after-opaque filter, forward, material", Callback::kAfterOpaqueFilter, kRenderPathForward,
         Victim::kMaterial},
        {"after-opaque filter, pre-pass, renderer", Callback::kAfterOpaqueFilter, kRenderPathPrePass,
         Victim::kRenderer},
    };
    for (const DestroyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<PixelRGBA> kept = RunCase(c, false);
        const std::vector<PixelRGBA> destroyed = RunCase(c, true);
        EXPECT_EQ(destroyed, kept);
        // The green quad was drawn over the red one in the middle.
        ASSERT_EQ(destroyed.size(), size_t(kBackBufferSize));
        if (DrawsPlainly(c))
        {
            EXPECT_GT(destroyed[kBackBufferSize / 2].g, 100);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ObjectsDestroyedDuringRenderTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace file_Runtime_Camera_ObjectsDestroyedDuringRenderTests
