// One camera's render of a frame on both OpenGL ES devices: which of its
// steps run for which flags and in which order (the pre- and post-render
// messages, the render-object callbacks, the image filters, the screen GUI
// and the camera's one-frame renderers), a camera asked to render from
// inside its own render, a standalone render of a disabled camera and the
// state it puts back (also when the camera it puts back is destroyed
// meanwhile), whether the screen itself is the compositing target, and the
// two eyes of a stereo render sharing the one-frame renderers.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Compared with the captured log, so it has to keep the logged wording letter for letter, spelling
// included.
const char* const kReentryWarning =
    "Attempting to render from a camera that is currently rendering. Create a copy "
    "of the camera (Camear.CopyFrom) if you wish to do this.";

// What the render-object callback does besides recording itself.
void (*gOnRenderObject)() = nullptr;

// Records before running the hook, so whatever a nested render records comes after this callback's
// own entry.
void RecordingRenderObject(Behaviour&)
{
    RecordSceneEvent("test", "renderObject");
    if (gOnRenderObject != nullptr)
        gOnRenderObject();
}

// The copy is part of the filter's duty: the camera's picture reaches the destination through it,
// and the tests read that picture back from the screen.
void RecordingFilter(Vexel::Component*, RenderTexture* source, RenderTexture* destination)
{
    RecordSceneEvent("test", "filter");
    ImageFilters::Blit(source, destination);
}

// Records, each time a camera's renderables are walked, how many one-frame
// renderers the camera being rendered holds.
class CountingRenderable : public Renderable
{
public:
    // Stores -1 when no camera is current, which keeps that case apart from a camera holding 0
    // one-frame renderers.
    void RenderRenderable(CullResults&) override
    {
        Camera* camera = GetRenderManager().GetCurrentCamera();
        counts.push_back(camera != nullptr ? static_cast<int>(camera->GetIntermediateRenderers().GetRendererCount())
                                           : -1);
    }
    // One entry per walk, in render order, so a stereo render leaves one for the left eye and then
    // one for the right.
    std::vector<int> counts;
};

// A screen showing both eyes, installed for its life.
class BothEyesScreen : public ScreenManager
{
public:
    // The previous manager is remembered before this one replaces it, and the destructor puts it
    // back. Two of these must therefore end in the reverse order of their creation.
    BothEyesScreen() : m_Previous(GetScreenManagerPtr()) { SetScreenManager(this); }
    ~BothEyesScreen() override { SetScreenManager(m_Previous); }
    bool IsStereoscopic() const override { return true; }

private:
    ScreenManager* m_Previous;
};

// Compares all 16 floats exactly, without a tolerance: a matrix that was saved and put back should
// not differ in any element.
bool SameMatrix(const float* actual, const Matrix4x4f& expected)
{
    return std::equal(actual, actual + 16, expected.GetPtr());
}

// Red is the quad in the middle of the screen and blue the camera's background around it, so the
// two together show both the draw and the clear.
const PixelRGBA kRed = Pixel(255, 0, 0, 255);
const PixelRGBA kBlue = Pixel(0, 0, 255, 255);

// Each test starts with m_Camera looking at one red quad and with recording callbacks in place.
// SceneEventLog gathers what they report, and the tests clear it just before the render they
// judge.
class CameraRenderSequenceTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        // Comes before a test can add a one-frame mesh renderer, and is paired with StaticDestroy
        // in TearDown.
        MeshIntermediateRenderer::StaticInitialize();
        m_Quality = m_Objects->Make<QualitySettings>();
        // The levels must exist before Quality() indexes them with the current level.
        m_Quality->GetQualitySettings().resize(QualitySettings::kDefaultLevelCount);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        // Installed after the base SetUp, because starting the classes installs the script
        // bridge's own call and would replace this one.
        RenderManager::SetInvokeOnRenderObjectFunction(&RecordingRenderObject);
        m_Library->RegisterShader(FindDataFolderShader("Internal-BlitCopy.shader")->text);
        m_Library->RegisterShader(FindDataFolderShader("Internal-GUITexture.shader")->text);
        m_Quad = MakeQuadMesh(1.0f);
        m_Red = MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1));
        MakeRenderer("quad", m_Quad, m_Red, Vector3f(0, 0, 0));
        m_Camera = &MakeRecordedCamera("camera", "s");
    }
    void TearDown() override
    {
        // The hook is a global, so it would otherwise still run in the next test's renders.
        gOnRenderObject = nullptr;
        RenderManager::SetInvokeOnRenderObjectFunction(nullptr);
        // The nodes are linked into the render manager's list and refer to scripts, so they come
        // out before the base TearDown takes the objects down.
        for (ListNode<Behaviour>& node : m_RenderObjectNodes)
            node.RemoveFromList();
        // Null when SetUp returned early; then no quality manager was installed by this fixture.
        if (m_Quality != nullptr)
            SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        RenderSceneTest::TearDown();
        // Last, after the objects are gone, since a camera may still hold one-frame renderers
        // until then.
        MeshIntermediateRenderer::StaticDestroy();
    }

    // A camera at (0, 0, 5) over the red quad, clearing to blue, that hears
    // its pre- and post-render messages as tag, has an image filter and a
    // GUI layer and, when asked, a render-object callback.
    Camera& MakeRecordedCamera(const char* name, const char* tag, bool renderObject = true)
    {
        Camera& camera = MakeCamera(name, Vector3f(0, 0, 5));
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        Vexel::GameObject& go = camera.GetGameObject();
        // The script stands in for user code on the camera: it records the two messages listed in
        // methods under its tag, as in "s:script OnPreRender".
        RecordingScript& script = *m_Objects->Make<RecordingScript>();
        script.tag = tag;
        script.methods = {"OnPreRender", "OnPostRender"};
        go.AddComponentInternal(&script);
        if (renderObject)
        {
            // The node made here is the one that gets linked, so it must stay at its address for
            // as long as it is registered.
            m_RenderObjectNodes.emplace_back(&script);
            GetRenderManager().AddOnRenderObject(m_RenderObjectNodes.back());
        }
        camera.AddImageFilter(ImageFilter(&camera, &RecordingFilter, false, false));
        // GUIHas asks this layer for its hit, so a camera without one would count as never having
        // run its GUI step.
        go.AddComponentInternal(m_Objects->Make<GUILayer>());
        return camera;
    }
    // A new screen-wide GUI element in front of the earlier ones.
    GUITexture& NewElement()
    {
        Vexel::GameObject& go = Vexel::CreateGameObject("element", "Transform", nullptr);
        GUITexture& element = *m_Objects->Make<GUITexture>();
        element.Reset();
        // The element is inactive while it gets its component, place and scale, so that activating
        // it brings in a finished element.
        go.Deactivate(Vexel::kNormalDeactivate);
        go.AddComponentInternal(&element);
        Transform& transform = *go.QueryComponent<Transform>();
        // The depth grows by one per element, 1 for the first, so a hit test at the centre finds
        // the newest instead of one taken in by an earlier render.
        transform.SetLocalPosition(Vector3f(0.5f, 0.5f, static_cast<float>(++m_ElementDepth)));
        transform.SetLocalScale(Vector3f(1, 1, 1));
        go.Activate();
        return element;
    }
    // Whether the camera's GUI step has taken the element in.
    bool GUIHas(Camera& camera, GUITexture& element)
    {
        GUILayer* layer = camera.GetGameObject().QueryComponent<GUILayer>();
        // The elements cover the screen, so the middle of the camera's rectangle is a point where
        // the newest one must be hit.
        const Rectf rect = camera.GetCameraRect(true);
        return layer != nullptr &&
               layer->HitTest(Vector2f(rect.x + rect.width / 2, rect.y + rect.height / 2)) == &element;
    }
    // Drawn at the origin with the scene's own mesh and material, so it changes the renderer count
    // but not the picture. A failed assertion leaves this helper only; the calling test goes on.
    void AddOneFrameQuad(Camera& camera)
    {
        ASSERT_NE(AddMeshIntermediateRenderer(Matrix4x4f::identity, m_Quad, m_Red, 0, false, false, 0, &camera),
                  nullptr);
    }
    // Returns a reference into the current level, so a test can change a setting in place.
    QualitySettings::QualitySetting& Quality() { return m_Quality->GetQualitySettings()[m_Quality->GetCurrentIndex()]; }

    QualitySettings* m_Quality = nullptr;
    Mesh* m_Quad = nullptr;
    Vexel::Material* m_Red = nullptr;
    Camera* m_Camera = nullptr;
    // A list rather than a vector: adding a node must not move the earlier ones, which are linked
    // into the render manager by address.
    std::list<ListNode<Behaviour>> m_RenderObjectNodes;
    int m_ElementDepth = 0;
};

typedef std::vector<std::string> Events;

TEST_P(CameraRenderSequenceTest, TheStepsRunInOrderAndEachFlagLeavesOutItsOwn)
{
    // The quad's own shader serves as the replacement, so the picture stays red and the rows
    // differ only in their steps.
    Shader* replacement = m_Red->GetShader();
    // The replacement flag and results culled with a replacement shader are separate inputs: the
    // flag drops the messages and the GUI, and such results drop the render-object callback as
    // well. A disabled camera still sends its messages and draws, but leaves out the callback,
    // filter and GUI unless the flag overrides it.
    const struct
    {
        const char* what;
        bool enabled;
        int flags;
        bool replacementInResults;
        Events expected;
        bool gui;
        bool keepsOneFrameRenderers;
    } cases[] = {
        {"enabled",
         true,
         kRenderFlagSetTarget,
         false,
         {"s:script OnPreRender", "s:script OnPostRender", "test:renderObject", "test:filter"},
         true,
         false},
        {"replacement render",
         true,
         kRenderFlagSetTarget | kRenderFlagReplacementShader,
         false,
         {"test:renderObject", "test:filter"},
         false,
         false},
        {"results of a replacement shader",
         true,
         kRenderFlagSetTarget | kRenderFlagReplacementShader,
         true,
         {"test:filter"},
         false,
         false},
        {"disabled",
         false,
         kRenderFlagSetTarget,
         false,
         {"s:script OnPreRender", "s:script OnPostRender"},
         false,
         false},
        {"disabled, even if disabled",
         false,
         kRenderFlagSetTarget | kRenderFlagEvenIfDisabled,
         false,
         {"s:script OnPreRender", "s:script OnPostRender", "test:renderObject", "test:filter"},
         true,
         false},
        {"keeping the one-frame renderers",
         true,
         kRenderFlagSetTarget | kRenderFlagKeepIntermediates,
         false,
         {"s:script OnPreRender", "s:script OnPostRender", "test:renderObject", "test:filter"},
         true,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Camera->SetEnabled(c.enabled);
        // Starts from exactly one renderer, so the count after the render can be only 1 (kept) or
        // 0 (cleared).
        m_Camera->GetIntermediateRenderers().Clear(0);
        AddOneFrameQuad(*m_Camera);
        // A new element per row, because one taken in by an earlier render would still be found
        // and hide a skipped GUI step.
        GUITexture& element = NewElement();
        // Culled as a standalone render culls, also when disabled.
        CullResults results;
        m_Camera->StandaloneCull(c.replacementInResults ? replacement : nullptr, "", results);
        SceneEventLog().clear();
        m_Camera->Render(results, c.flags);
        EXPECT_EQ(SceneEventLog(), c.expected);
        EXPECT_EQ(GUIHas(*m_Camera, element), c.gui);
        EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetRendererCount(), c.keepsOneFrameRenderers ? 1u : 0u);
        EXPECT_FALSE(m_Camera->IsRendering());
        // Render leaves its camera as the current one; putting the previous camera back belongs to
        // StandaloneRender, tested further down.
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), m_Camera);
        EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), nullptr);
        // The loop drew also where the filter was left out.
        EXPECT_EQ(Centre(), kRed);
        EXPECT_EQ(ReadBackBuffer(2, 2), kBlue);
    }
    // The last row kept its renderer on purpose, so it is removed here.
    m_Camera->GetIntermediateRenderers().Clear(0);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(CameraRenderSequenceTest, AResultsNotCulledOrAnInvalidCameraRenderNothing)
{
    // The first row hands over results that no cull has filled. The second culls while the camera
    // is still valid, so its render has to notice the bad planes by itself.
    const struct
    {
        const char* what;
        bool cull;
        float nearClip;
    } cases[] = {{"not culled", false, 0.5f}, {"near plane behind the far plane", true, 80.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CullResults results;
        if (c.cull)
            m_Camera->Cull(results);
        // Set after the cull; set earlier, it would put the cull to the test instead of the
        // render.
        m_Camera->SetNear(c.nearClip);
        const float black[4] = {0, 0, 0, 1};
        // Black is neither the background nor the quad, so finding it afterwards shows that not
        // even the clear ran.
        Device().Clear(kGfxClearAll, black, 1.0f, 0);
        SceneEventLog().clear();
        m_Camera->Render(results, kRenderFlagSetTarget);
        EXPECT_TRUE(SceneEventLog().empty());
        EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
        // Undoes the invalid near plane for whatever runs next.
        m_Camera->SetNear(0.5f);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

// What the callback should render next. Each is used once and must be filled again before another
// round.
Camera* gReentered = nullptr;
Camera* gOther = nullptr;

void RenderAgainFromInside()
{
    if (gReentered != nullptr)
    {
        Camera* camera = gReentered;
        // Emptied before rendering: a render started here can call the render-object callback
        // again, and a full slot would then start yet another one.
        gReentered = nullptr;
        CullResults results;
        camera->Cull(results);
        camera->Render(results, kRenderFlagSetTarget);
    }
    if (gOther != nullptr)
    {
        Camera* other = gOther;
        gOther = nullptr;
        CullResults results;
        other->Cull(results);
        other->Render(results, kRenderFlagSetTarget);
    }
}

TEST_P(CameraRenderSequenceTest, ACameraAskedToRenderInsideItsOwnRenderWarnsAndAnotherCameraRenders)
{
    // Made without a callback of its own. The render manager's callbacks run for this camera too,
    // so m_Camera's callback already reports once inside the other camera's render, and a second
    // would add an extra entry.
    Camera& other = MakeRecordedCamera("other", "o", false);
    gOnRenderObject = &RenderAgainFromInside;
    // The second round shows that the warning comes each time and that the refused render left
    // nothing behind to block the next.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        gReentered = m_Camera;
        gOther = &other;
        ScopedLogCapture log;
        CullResults results;
        m_Camera->Cull(results);
        SceneEventLog().clear();
        m_Camera->Render(results, kRenderFlagSetTarget);
        // The refused render shows up as this warning alone and adds no events. In the list below,
        // the first filter entry is the other camera's and the second is m_Camera's, which resumes
        // after the nested render.
        EXPECT_EQ(log.Count(kReentryWarning), 1);
        EXPECT_EQ(log.lines.size(), 1u);
        // The camera's messages once; the other camera's whole render in
        // the middle of its post layers.
        EXPECT_EQ(SceneEventLog(),
                  (Events{"s:script OnPreRender", "s:script OnPostRender", "test:renderObject", "o:script OnPreRender",
                          "o:script OnPostRender", "test:renderObject", "test:filter", "test:filter"}));
        EXPECT_FALSE(m_Camera->IsRendering());
        EXPECT_FALSE(other.IsRendering());
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(CameraRenderSequenceTest, AStandaloneRenderOfADisabledCameraRunsEveryStepAndPutsTheStateBack)
{
    // Takes the part of the camera that was current before the render and should be current again
    // after it.
    Camera& saved = MakeCamera("saved", Vector3f(0, 0, 5));
    RenderTexture* target = m_Objects->Make<RenderTexture>();
    // The size, the viewport and the matrices below all differ from what m_Camera uses, so a state
    // that was not put back cannot look right by chance.
    target->SetWidth(32);
    target->SetHeight(32);
    ASSERT_TRUE(target->Create());
    m_Camera->SetEnabled(false);
    // With kRenderFlagDontRestoreRenderState the state after the render is the rendering camera's
    // own: the screen as target and a viewport over the whole back buffer.
    const struct
    {
        const char* what;
        int flags;
        bool restores;
    } cases[] = {{"script render", kRenderFlagSetTarget, true},
                 {"without the state save", kRenderFlagSetTarget | kRenderFlagDontRestoreRenderState, false}};
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture::SetActive(target);
        Device().SetViewport(1, 2, 20, 24);
        GetRenderManager().SetCurrentCamera(&saved);
        Device().SetProjectionMatrix(projection);
        // A new view matrix puts the world matrix back to identity.
        Device().SetViewMatrix(view.GetPtr());
        Device().SetWorldMatrix(world.GetPtr());
        // Read back and copied, since the device may hold the projection in another form than the
        // one it was given. The comparison below is with this copy, not with projection.
        const Matrix4x4f deviceProjection(Device().GetProjectionMatrix());
        GUITexture& element = NewElement();
        SceneEventLog().clear();
        // The flags do not include kRenderFlagEvenIfDisabled, yet the callback, filter and GUI
        // run: a standalone render adds that by itself, unlike the plain Render of a disabled
        // camera.
        m_Camera->StandaloneRender(c.flags, nullptr, "");
        EXPECT_EQ(SceneEventLog(),
                  (Events{"s:script OnPreRender", "s:script OnPostRender", "test:renderObject", "test:filter"}));
        EXPECT_TRUE(GUIHas(*m_Camera, element));
        int viewport[4];
        Device().GetViewport(viewport);
        if (c.restores)
        {
            EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &saved);
            EXPECT_EQ(RenderTexture::GetActive(), target);
            EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{1, 2, 20, 24}));
            EXPECT_TRUE(SameMatrix(Device().GetWorldMatrix(), world));
            EXPECT_TRUE(SameMatrix(Device().GetViewMatrix(), view));
            EXPECT_TRUE(SameMatrix(Device().GetProjectionMatrix(), deviceProjection));
        }
        else
        {
            EXPECT_EQ(GetRenderManager().GetCurrentCamera(), m_Camera);
            EXPECT_EQ(RenderTexture::GetActive(), nullptr);
            EXPECT_EQ(std::vector<int>(viewport, viewport + 4),
                      (std::vector<int>{0, 0, kBackBufferSize, kBackBufferSize}));
        }
        // The screen shows the camera's picture either way.
        RenderTexture::SetActive(nullptr);
        // Read with the screen active again, because the restoring row has just made the 32 by 32
        // target active.
        EXPECT_EQ(Centre(), kRed);
    }
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(CheckNoGLErrors());
}

// Destroyed by the next render-object callback, once.
Object* gToDestroy = nullptr;

void DestroyFromInside()
{
    Object* victim = gToDestroy;
    // Emptied before the destruction, so a further callback finds nothing and cannot destroy the
    // same object twice.
    gToDestroy = nullptr;
    if (victim != nullptr)
        Vexel::DestroyObjectHighLevel(victim);
}

TEST_P(CameraRenderSequenceTest, AStandaloneRenderWhoseSavedCameraIsDestroyedMeanwhileLeavesNoCamera)
{
    Camera& saved = MakeCamera("saved", Vector3f(0, 0, 5));
    // Kept because the reference is no longer usable after the render; looking the ID up tells
    // whether the object still exists.
    const int savedID = saved.GetInstanceID();
    GetRenderManager().SetCurrentCamera(&saved);
    // Destroying the game object takes its camera component along, which is the camera the render
    // is going to put back.
    gToDestroy = &saved.GetGameObject();
    gOnRenderObject = &DestroyFromInside;
    m_Camera->StandaloneRender(kRenderFlagSetTarget, nullptr, "");
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(savedID), nullptr);
    // Neither the destroyed camera nor m_Camera, which has just rendered, may remain current.
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
    EXPECT_EQ(Centre(), kRed);
    // The camera renders again as before.
    gOnRenderObject = nullptr;
    const float black[4] = {0, 0, 0, 1};
    // Wipes the first picture, so the red centre below has to come from the second render.
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    m_Camera->StandaloneRender(kRenderFlagSetTarget, nullptr, "");
    EXPECT_EQ(Centre(), kRed);
    EXPECT_TRUE(CheckNoGLErrors());
}

// A needed texture or a target texture rules the screen out. Otherwise multisampling with more
// than one sample requires it, whatever the clear flags; failing that, it is used when the camera
// keeps the colour already there, as with a depth-only clear or none.
TEST_P(CameraRenderSequenceTest, TheScreenIsTheCompositingTargetOnlyForABackBufferCameraThatNeedsNoTexture)
{
    ScopedGraphicsCaps caps;
    RenderTexture* target = m_Objects->Make<RenderTexture>();
    target->SetWidth(16);
    target->SetHeight(16);
    // The rows vary one reason at a time. The first two clear depth only, which alone would choose
    // the screen, so the texture must be what decides; the multisampled row clears to a colour,
    // which alone would not.
    const struct
    {
        const char* what;
        bool needsTexture;
        bool targetTexture;
        int antiAliasing;
        bool multiSample;
        CameraClearFlags clear;
        bool screen;
    } cases[] = {
        {"needs a texture", true, false, 0, true, kCameraClearDepth, false},
        {"has a target texture", false, true, 0, true, kCameraClearDepth, false},
        {"multisampled screen", false, false, 2, true, kCameraClearSolidColor, true},
        {"anti-aliasing without multisampling", false, false, 2, false, kCameraClearSolidColor, false},
        {"one sample", false, false, 1, true, kCameraClearSkybox, false},
        {"clears the colour", false, false, 0, true, kCameraClearSolidColor, false},
        {"clears to the sky", false, false, 0, true, kCameraClearSkybox, false},
        {"clears the depth only", false, false, 0, true, kCameraClearDepth, true},
        {"clears nothing", false, false, 0, false, kCameraClearNothing, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set per row, and put back by caps when the test ends.
        gGraphicsCaps.hasMultiSample = c.multiSample;
        Quality().antiAliasing = c.antiAliasing;
        m_Camera->SetTargetTexture(c.targetTexture ? target : nullptr);
        m_Camera->SetClearFlags(c.clear);
        EXPECT_EQ(m_Camera->GetUsesScreenForCompositing(c.needsTexture), c.screen);
    }
    // Lets go of the texture, so the camera does not keep it as its target during teardown.
    m_Camera->SetTargetTexture(nullptr);
}

TEST_P(CameraRenderSequenceTest, TheLeftEyeLeavesTheOneFrameRenderersToTheRightEye)
{
    BothEyesScreen screen;
    // Without stereo there would be one render instead of two, and the counts below would mean
    // nothing.
    ASSERT_TRUE(m_Camera->GetStereoEnabled());
    CountingRenderable counting;
    // Queue 2000 places the walk among the opaque objects, during the eye's drawing and before its
    // one-frame renderers are cleared.
    GetRenderManager().AddCameraRenderable(&counting, 2000);
    AddOneFrameQuad(*m_Camera);
    SceneEventLog().clear();
    m_Camera->RenderStereo(kRenderFlagSetTarget);
    // The render manager holds a pointer to this local object, so it is taken out before the
    // object ends.
    GetRenderManager().RemoveCameraRenderable(&counting);
    // The left eye must not clear the quad, or the second count would be 0. The right eye clears
    // it, which leaves none for the next frame.
    EXPECT_EQ(counting.counts, (std::vector<int>{1, 1}));
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetRendererCount(), 0u);
    // Each eye runs every step.
    EXPECT_EQ(SceneEventLog(),
              (Events{"s:script OnPreRender", "s:script OnPostRender", "test:renderObject", "test:filter",
                      "s:script OnPreRender", "s:script OnPostRender", "test:renderObject", "test:filter"}));
    EXPECT_EQ(Centre(), kRed);
    EXPECT_TRUE(CheckNoGLErrors());
}

// Every test above runs once with parameter 2 and once with 3, the OpenGL ES version of the
// device.
INSTANTIATE_TEST_SUITE_P(Devices, CameraRenderSequenceTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
