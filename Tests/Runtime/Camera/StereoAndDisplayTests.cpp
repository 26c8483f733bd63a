// Cameras on a stereoscopic screen and on a secondary display, and the
// warnings of a camera asking for high dynamic range: which eyes are drawn
// with which matrices (on a recording device), the sky of a stereo camera,
// and a stereo frame drawn on OpenGL ES, each eye's image read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/DisplayEntryPoints.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A screen that says whether it shows both eyes, installed for its life.
class StereoScreen : public ScreenManager
{
public:
    // Takes the place of the current screen manager and keeps the old pointer, which the
    // destructor puts back. Nested screens therefore have to end in reverse order of their making,
    // as block scope gives; otherwise an ended screen could be put back.
    StereoScreen() : m_Previous(GetScreenManagerPtr()) { SetScreenManager(this); }
    ~StereoScreen() override { SetScreenManager(m_Previous); }
    bool IsStereoscopic() const override { return stereo; }
    // Tests flip this while the screen is installed; the camera reads it through IsStereoscopic,
    // so a change shows at the next query with no new installation.
    bool stereo = true;

private:
    ScreenManager* m_Previous;
};

// The fields a scene gives a camera that no setter reaches, loaded as a
// scene loads them: through the stored form, then the awake.
struct StoredCameraFields
{
    // A caller that gives just the first fields resets the rest to these values: {1} loads display
    // 1 with HDR off, convergence 10 and separation 0.022, whatever the camera held before.
    uint32_t targetDisplay = 0;
    bool hdr = false;
    float convergence = 10.0f;
    float separation = 0.022f;
};

// Writes the camera out, overwrites the last 16 bytes and reads the result back, so every other
// stored field returns with the value it had. It depends on the order in which Camera transfers
// its fields: one added at the end, or a change of size there, moves the tail and the patch lands
// on the wrong bytes.
void LoadCameraFields(Camera& camera, const StoredCameraFields& fields)
{
    MemoryBinaryWrite writer;
    camera.Transfer(writer);
    std::vector<uint8_t> bytes = writer.buffer;
    // The stored form ends: target display (4 bytes), HDR and occlusion
    // culling (a byte each, aligned to 4), convergence, separation.
    uint8_t* tail = bytes.data() + bytes.size() - 16;
    // The 16 bytes are 4 for the display, 4 for the two flags with padding, and 4 for each float,
    // at offsets 0, 4, 8 and 12. Offset 5, the occlusion culling flag, is left as it was written.
    std::memcpy(tail, &fields.targetDisplay, 4);
    tail[4] = fields.hdr ? 1 : 0;
    std::memcpy(tail + 8, &fields.convergence, 4);
    std::memcpy(tail + 12, &fields.separation, 4);
    MemoryBinaryRead reader(bytes);
    camera.Transfer(reader);
    // The awake has to follow the read, since it is the step that lets the camera act on the new
    // values; a bare Transfer would only fill in the fields.
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// The eyes, matrices, display targets and draws a device is given, in
// order.
class EyeRecordingDevice : public RecordingGfxDevice
{
public:
    // Only the world, view and projection events carry a meaningful matrix; the others leave it
    // default-constructed and are told apart by name.
    struct Event
    {
        std::string what;
        Matrix4x4f matrix;
    };
    void SetStereoTarget(StereoscopicEye eye) override { events.push_back({"eye " + std::to_string(eye), {}}); }
    int SetDisplayTarget(uint32_t display) override
    {
        events.push_back({"display " + std::to_string(display), {}});
        return 0;
    }
    // Only immediate mode ends up here, so "draw" marks the end of an immediate batch and not
    // draws made through vertex buffers.
    void ImmediateEnd() override { events.push_back({"draw", {}}); }
    void BeginFrame() override
    {
        // The override does not call the base, so it has to keep the inside-frame flag itself; the
        // standalone render test reads it back through IsInsideFrame.
        m_InsideFrame = true;
        events.push_back({"begin frame", {}});
    }
    void EndFrame() override
    {
        m_InsideFrame = false;
        events.push_back({"end frame", {}});
    }
    bool IsValidState() override { return valid; }
    void SetViewport(int x, int y, int width, int height) override
    {
        // The base still gets the call, so the state it records stays right; the added event lets
        // a test see that a render got as far as setting its viewport.
        RecordingGfxDevice::SetViewport(x, y, width, height);
        events.push_back({"viewport", {}});
    }
    bool valid = true;
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Event& event : events)
            names.push_back(event.what);
        return names;
    }
    // The first matrix of the kind set after the event at index from.
    const Matrix4x4f* FirstAfter(size_t from, const std::string& kind) const
    {
        // The search starts one past from, so the event at from never matches itself. If from is
        // events.size(), which IndexOf returns for a missing event, the loop does not run and the
        // result is null. The pointer returned leads into events and is dead once another event is
        // pushed or the list is cleared.
        for (size_t i = from + 1; i < events.size(); ++i)
            if (events[i].what == kind)
                return &events[i].matrix;
        return nullptr;
    }
    size_t IndexOf(const std::string& what) const
    {
        // Gives the first match, or events.size() if there is none. Callers test presence with
        // "less than size" and absence with "equal to size", so the size has to be read from the
        // same, unchanged list.
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].what == what)
                return i;
        return events.size();
    }
    std::vector<Event> events;

protected:
    void DoSetWorldMatrix(const float* matrix) override
    {
        RecordingGfxDevice::DoSetWorldMatrix(matrix);
        events.push_back({"world", Matrix4x4f(matrix)});
    }
    void DoSetViewMatrix(const float* matrix) override
    {
        RecordingGfxDevice::DoSetViewMatrix(matrix);
        events.push_back({"view", Matrix4x4f(matrix)});
    }
    void DoSetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        RecordingGfxDevice::DoSetProjectionMatrix(matrix);
        events.push_back({"projection", matrix});
    }
};

void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* what)
{
    // The tolerance is absolute and applies to each of the 16 elements in storage order, so a
    // failure names the flat index and not a row and column.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.GetPtr()[i], expected.GetPtr()[i], 1e-5f) << what << " element " << i;
}

// The eye's matrices as a stereo render makes them from the camera's.
void EyeMatrices(const Camera& camera, float separation, float convergence, int eye, Matrix4x4f& view,
                 Matrix4x4f& projection)
{
    // Maps eye 0 to -1 and eye 1 to +1. With a separation of 0.5 the x translation of the view
    // changes by -0.25 for eye 0 and by +0.25 for eye 1.
    const float side = static_cast<float>(2 * eye - 1);
    view = camera.GetWorldToCameraMatrix();
    view.Get(0, 3) += side * separation * 0.5f;
    projection = camera.GetProjectionMatrix();
    // GetFov is in degrees and spans the full vertical angle, hence the half and the conversion to
    // radians. With separation 0.5 and convergence 4 the projection element changes by 0.0625 /
    // (tangent * aspect), with opposite signs for the two eyes.
    const float tangent = std::tan(camera.GetFov() * 0.5f * 3.14159265358979f / 180.0f);
    projection.Get(0, 2) -= side * separation / (2.0f * convergence * tangent * camera.GetAspect());
}

// Runs a camera against a device that records events instead of drawing. The object model, quality
// settings and shader library are set up around it, and each test reads the device's event list to
// see what a render did. The list grows over the whole test, so a test that renders more than once
// clears it in between.
class StereoCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Objects.Start();
        m_Quality = m_Objects.Make<QualitySettings>();
        // Quality() indexes this list with the current level, so the levels have to exist before
        // anything asks for the settings.
        m_Quality->GetQualitySettings().resize(QualitySettings::kDefaultLevelCount);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
        m_Caps = std::make_unique<ScopedGraphicsCaps>();
        m_Device = std::make_unique<EyeRecordingDevice>();
        m_Library = std::make_unique<ShaderLibraryScope>();
        // Needs the object model started, because the shader is installed through its persistent
        // manager, and the library scope made just before.
        ShaderLibraryScope::InstallErrorShader(m_Objects.persistentManager, TestErrorShaderText());
        m_Camera = &m_Objects.MakeCamera("camera");
        CameraObjectModel::TransformOfCamera(*m_Camera).SetPosition(Vector3f(1, 2, 5));
        m_Camera->SetClearFlags(kCameraClearSolidColor);
    }
    void TearDown() override
    {
        // The library goes while the objects and the device still exist. The manager slot is
        // emptied before the object model that made the settings stops, so it does not keep a
        // pointer to them, and the device goes after the objects that may still use it.
        m_Library.reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        m_Objects.Stop();
        m_Device.reset();
        m_Caps.reset();
    }
    QualitySettings::QualitySetting& Quality() { return m_Quality->GetQualitySettings()[m_Quality->GetCurrentIndex()]; }

    CameraObjectModel m_Objects;
    QualitySettings* m_Quality = nullptr;
    std::unique_ptr<ScopedGraphicsCaps> m_Caps;
    std::unique_ptr<EyeRecordingDevice> m_Device;
    std::unique_ptr<ShaderLibraryScope> m_Library;
    Camera* m_Camera = nullptr;
};

TEST_F(StereoCameraTest, StereoIsTheScreensAndNeverARenderTexturesAndGivesItsParameters)
{
    // No StereoScreen is installed yet, so this is the answer of the fixture's own screen.
    EXPECT_FALSE(m_Camera->GetStereoEnabled());
    StereoScreen screen;
    EXPECT_TRUE(m_Camera->GetStereoEnabled());
    screen.stereo = false;
    EXPECT_FALSE(m_Camera->GetStereoEnabled());
    screen.stereo = true;
    RenderTexture* target = m_Objects.Make<RenderTexture>();
    m_Camera->SetTargetTexture(target);
    EXPECT_FALSE(m_Camera->GetStereoEnabled());
    // The target has to be taken off again, or the camera would keep rendering to the texture for
    // the rest of the test.
    m_Camera->SetTargetTexture(nullptr);

    LoadCameraFields(*m_Camera, {0, false, 4.0f, 0.5f});
    m_Camera->SetFov(50.0f);
    const StereoProjectionParams params = m_Camera->GetStereoProjectionParams();
    EXPECT_EQ(params.position, Vector3f(1, 2, 5));
    const Matrix4x4f& view = m_Camera->GetWorldToCameraMatrix();
    EXPECT_EQ(params.right, Vector3f(view.Get(0, 0), view.Get(1, 0), view.Get(2, 0)));
    EXPECT_EQ(params.separation, 0.5f);
    EXPECT_EQ(params.convergence, 4.0f);
    EXPECT_EQ(params.nearPlane, m_Camera->GetNear());
    EXPECT_EQ(params.farPlane, m_Camera->GetFar());
    EXPECT_EQ(params.fieldOfView, 50.0f);
    EXPECT_EQ(params.aspect, m_Camera->GetAspect());
}

TEST_F(StereoCameraTest, EachEyeRendersWithItsOwnMatricesAndTheCamerasComeBack)
{
    LoadCameraFields(*m_Camera, {0, false, 4.0f, 0.5f});
    // Copies, not references: they are compared after the stereo render, when a reference would
    // show whatever the camera holds by then.
    const Matrix4x4f monoView = m_Camera->GetWorldToCameraMatrix();
    const Matrix4x4f monoProjection = m_Camera->GetProjectionMatrix();
    {
        // Not stereoscopic: one render, no eye chosen.
        GetRenderManager().RenderCameras();
        EXPECT_EQ(m_Device->IndexOf("eye 0"), m_Device->events.size());
        // Without this the events of the mono render would stay in front, and the lookups below
        // would search a mixed list.
        m_Device->events.clear();
    }
    StereoScreen screen;
    GetRenderManager().RenderCameras();
    std::vector<std::string> eyes;
    for (const std::string& name : m_Device->Names())
        if (name.rfind("eye", 0) == 0)
            eyes.push_back(name);
    // The third entry is the device being set back to eye 0 once both eyes are done, so later
    // drawing does not go on into eye 1.
    EXPECT_EQ(eyes, (std::vector<std::string>{"eye 0", "eye 1", "eye 0"}));
    for (int eye = 0; eye < 2; ++eye)
    {
        Matrix4x4f view, projection;
        // Reads the camera after the render, so the expectation is right only if the camera has
        // its own matrices back; the checks after the loop confirm that.
        EyeMatrices(*m_Camera, 0.5f, 4.0f, eye, view, projection);
        // Finds the first event of that name. For eye 0 this is the one that opens its render and
        // not the closing reset, so the matrices found after it belong to that eye.
        const size_t from = m_Device->IndexOf("eye " + std::to_string(eye));
        const Matrix4x4f* drawnView = m_Device->FirstAfter(from, "view");
        const Matrix4x4f* drawnProjection = m_Device->FirstAfter(from, "projection");
        ASSERT_NE(drawnView, nullptr) << eye;
        ASSERT_NE(drawnProjection, nullptr) << eye;
        ExpectNear(*drawnView, view, eye == 0 ? "left view" : "right view");
        ExpectNear(*drawnProjection, projection, eye == 0 ? "left projection" : "right projection");
    }
    // The eyes differ from each other and from the camera, which has its
    // own matrices again, still following its transform and settings.
    ExpectNear(m_Camera->GetWorldToCameraMatrix(), monoView, "view after");
    ExpectNear(m_Camera->GetProjectionMatrix(), monoProjection, "projection after");
    // A camera left with fixed matrices would still pass the two checks above. Moving it from x 1
    // to x 3 has to change the view translation, and a new field of view has to change the
    // vertical scale, element (1, 1).
    CameraObjectModel::TransformOfCamera(*m_Camera).SetPosition(Vector3f(3, 2, 5));
    EXPECT_NE(m_Camera->GetWorldToCameraMatrix().Get(0, 3), monoView.Get(0, 3));
    m_Camera->SetFov(30.0f);
    EXPECT_NE(m_Camera->GetProjectionMatrix().Get(1, 1), monoProjection.Get(1, 1));
}

TEST_F(StereoCameraTest, ADisabledStereoCameraIsNeitherCulledNorRendered)
{
    StereoScreen screen;
    m_Camera->SetEnabled(false);
    GetRenderManager().RenderCameras();
    // The index equals the size when the event is missing, so no eye was ever selected.
    EXPECT_EQ(m_Device->IndexOf("eye 0"), m_Device->events.size());
}

TEST_F(StereoCameraTest, TheSkyOfAStereoCameraKeepsTheEyesProjection)
{
    // A single pass makes the sky draw its whole cube in immediate mode, which is what gives this
    // device its "draw" event; a shader of six passes would go through the dynamic buffer and give
    // none.
    Shader* shader = ShaderLibraryScope::MakeShader("Shader \"Test/Sky\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
    Vexel::Material* sky = Vexel::Material::CreateMaterial(shader, 0);
    m_Camera->SetFar(1000.0f);
    for (const bool stereo : {false, true})
    {
        StereoScreen screen;
        screen.stereo = stereo;
        m_Device->events.clear();
        Skybox::RenderSkybox(sky, *m_Camera);
        // The assertion that follows also ensures that the list is not empty, which the access to
        // events[0] relies on.
        const size_t draw = m_Device->IndexOf("draw");
        ASSERT_LT(draw, m_Device->events.size()) << stereo;
        std::vector<std::string> before;
        for (size_t i = 0; i < draw; ++i)
            before.push_back(m_Device->events[i].what);
        const Matrix4x4f& world = m_Device->events[0].matrix;
        ASSERT_EQ(m_Device->events[0].what, "world");
        // The cube is centred on the camera, so moving the camera never brings it nearer to a side
        // of the sky.
        EXPECT_EQ(world.GetPosition(), Vector3f(1, 2, 5));
        if (stereo)
        {
            // Only the world matrix: the cube's corners at 0.99 of the far
            // distance.
            EXPECT_EQ(before, std::vector<std::string>{"world"});
            // A cube corner lies at scale times the square root of 3 from the centre. With a far
            // distance of 1000 that gives 0.99 * 1000 / 1.73205 = 571.58, which keeps even the
            // corners in front of the far plane of the eye's projection.
            EXPECT_NEAR(world.Get(0, 0), 571.58f, 0.01f);
        }
        else
        {
            EXPECT_EQ(before, (std::vector<std::string>{"world", "projection"}));
            // This cube reaches far beyond the camera's far distance of 1000, so it would be
            // clipped under the camera's own projection; that is why a projection is set before
            // the draw.
            EXPECT_NEAR(world.Get(0, 0), 10000.0f, 0.01f);
        }
    }
}

// The sky's draws as the device sees them: immediate vertices between
// begin and end, and the chunks of the dynamic buffer with their vertices.
class SkyRecordingDevice : public EyeRecordingDevice
{
public:
    struct Draw
    {
        bool chunk = false;
        std::vector<float> vertices;  // x, y, z (and u, v for a chunk)
    };
    DynamicVBO& GetDynamicVBO() override { return m_Chunks; }
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        EXPECT_EQ(kPrimitiveQuads, type);
        m_Open = Draw();
    }
    // Kept until the next vertex, since immediate mode takes the coordinate first and the position
    // after it.
    void ImmediateTexCoordAll(float x, float y, float z) override { m_TexCoord = Vector3f(x, y, z); }
    void ImmediateVertex(float x, float y, float z) override
    {
        // Each position is its own three-dimensional texture coordinate.
        EXPECT_EQ(m_TexCoord, Vector3f(x, y, z));
        m_Open.vertices.insert(m_Open.vertices.end(), {x, y, z});
    }
    // Replaces the parent's version without calling it, so this device logs no "draw" event; its
    // tests look at draws instead.
    void ImmediateEnd() override { draws.push_back(m_Open); }
    std::vector<Draw> draws;
    bool refuseChunks = false;

private:
    class Chunks : public DynamicVBO
    {
    public:
        explicit Chunks(SkyRecordingDevice& owner) : m_Owner(owner) {}
        bool GetChunk(uint32_t mask, uint32_t vertices, uint32_t indices, RenderMode mode, void** outVertices,
                      void** outIndices) override
        {
            EXPECT_EQ(9u, mask);
            EXPECT_EQ(4u, vertices);
            EXPECT_EQ(0u, indices);
            EXPECT_EQ(kDrawQuads, mode);
            if (m_Owner.refuseChunks)
                return false;
            // Room for 4 vertices of 5 floats: x, y, z, u and v. Filling with zeros first keeps
            // the values of the previous face from passing for this one's.
            m_Data.assign(20, 0.0f);
            *outVertices = m_Data.data();
            *outIndices = nullptr;
            return true;
        }
        // The data stays in m_Data after the release, because the draw comes later and reads it
        // from there.
        void ReleaseChunk(uint32_t vertices, uint32_t indices) override
        {
            EXPECT_EQ(4u, vertices);
            EXPECT_EQ(0u, indices);
        }
        void DrawChunk(const ChannelAssigns&) override
        {
            Draw draw;
            draw.chunk = true;
            // A copy, since the next GetChunk overwrites the same buffer.
            draw.vertices = m_Data;
            m_Owner.draws.push_back(draw);
        }

    private:
        SkyRecordingDevice& m_Owner;
        std::vector<float> m_Data;
    };
    // Made while the device itself is still under construction, which works because the
    // constructor only binds the reference and reads nothing through it.
    Chunks m_Chunks{*this};
    Draw m_Open;
    Vector3f m_TexCoord;
};

TEST_F(StereoCameraTest, TheSkyIsSixFacesForSixPassesAndTheWholeCubeForAnyOtherCount)
{
    // The fixture's device has to end before the local one is made, so that only one recording
    // device exists at a time. From here on m_Device is null and the test has to use device; the
    // reset in TearDown then does nothing.
    m_Device.reset();
    SkyRecordingDevice device;
    // The pass count is part of the shader's name, so the shaders of the different cases do not
    // share one.
    const auto passes = [](int count) {
        std::string text = "Shader \"Test/Sky" + std::to_string(count) + "\" { SubShader { ";
        for (int i = 0; i < count; ++i)
            text += "Pass { Color (1, 1, 1, 1) } ";
        return text + "} }";
    };
    m_Camera->SetNear(0.3f);
    m_Camera->SetFar(1000.0f);
    for (const int count : {1, 2, 6})
    {
        Vexel::Material* sky = Vexel::Material::CreateMaterial(ShaderLibraryScope::MakeShader(passes(count)), 0);
        device.draws.clear();
        Skybox::RenderSkybox(sky, *m_Camera);
        if (count == 6)
        {
            // One quad of the table per pass, position and coordinate.
            ASSERT_EQ(6u, device.draws.size());
            for (const SkyRecordingDevice::Draw& draw : device.draws)
                EXPECT_TRUE(draw.chunk);
            // Each vertex takes five numbers. The first pass draws the face at y = 1 and the sixth
            // the face at y = -1, both starting at the corner with x = -1 and z = 1, so a change
            // in the order of the faces shows up here.
            EXPECT_EQ((std::vector<float>{-1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, -1, 1, 1, 0, -1, -1, 1, 0, 0}),
                      device.draws[0].vertices);
            EXPECT_EQ((std::vector<float>{-1, -1, 1, 0, 1, 1, -1, 1, 1, 1, 1, -1, -1, 1, 0, -1, -1, -1, 0, 0}),
                      device.draws[5].vertices);
        }
        else
        {
            // The whole cube, 24 corners, once per pass.
            ASSERT_EQ(size_t(count), device.draws.size());
            for (const SkyRecordingDevice::Draw& draw : device.draws)
            {
                // 24 corners of 3 floats each. Floats 12 to 14 are the fifth corner, the first one
                // of the second quad, so the check below catches a changed face order. The size is
                // asserted first because the iterators would run past the end of a shorter list.
                ASSERT_EQ(72u, draw.vertices.size());
                EXPECT_FALSE(draw.chunk);
                EXPECT_EQ((std::vector<float>{1, 1, -1}),
                          std::vector<float>(draw.vertices.begin() + 12, draw.vertices.begin() + 15));
            }
        }
    }
    // Faces whose chunks cannot be had are skipped; a null material draws
    // nothing.
    device.refuseChunks = true;
    device.draws.clear();
    // Six passes are needed here, because only that path asks for chunks and can be refused.
    Skybox::RenderSkybox(Vexel::Material::CreateMaterial(ShaderLibraryScope::MakeShader(passes(6)), 0), *m_Camera);
    EXPECT_TRUE(device.draws.empty());
    Skybox::RenderSkybox(nullptr, *m_Camera);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(StereoCameraTest, TheSkyProjectionHasItsFarPlaneAtInfinity)
{
    m_Camera->SetNear(0.3f);
    m_Camera->SetFar(1000.0f);
    for (const bool orthographic : {false, true})
    {
        m_Camera->SetOrthographic(orthographic);
        Matrix4x4f projection;
        Skybox::CalculateSkyboxProjection(*m_Camera, projection);
        // The three elements are those of a projection whose far plane has gone to infinity,
        // pulled in by one millionth: -(1 - 0.000001), -1 and -(2 - 0.000001) * near. The near
        // distance used is 0.003 and not the camera's own 0.3.
        EXPECT_FLOAT_EQ(-0.99999899f, projection.Get(2, 2)) << orthographic;
        EXPECT_FLOAT_EQ(-1.0f, projection.Get(3, 2)) << orthographic;
        EXPECT_FLOAT_EQ(-1.99999905f * 0.003f, projection.Get(2, 3)) << orthographic;
        if (orthographic)
        {
            // An orthographic camera gets no scale of its own: x and y stay as in the identity,
            // whatever the camera's size, and only the depth elements are replaced.
            Matrix4x4f expected = Matrix4x4f::identity;
            expected.Get(2, 2) = -0.999999f;
            expected.Get(3, 2) = -1.0f;
            expected.Get(2, 3) = -1.999999f * 0.003f;
            ExpectNear(projection, expected, "orthographic");
        }
        else
        {
            Matrix4x4f camera;
            // The horizontal and vertical scale have to match the camera's, or the sky would show
            // a different field of view from the scene.
            m_Camera->GetSkyboxProjectionMatrix(0.003f, camera);
            EXPECT_FLOAT_EQ(camera.Get(0, 0), projection.Get(0, 0));
            EXPECT_FLOAT_EQ(camera.Get(1, 1), projection.Get(1, 1));
        }
        // Any distance past the near plane stays just inside the far one.
        if (!orthographic)
            for (const float distance : {0.01f, 10.0f, 1e6f})
            {
                // The camera looks along -z, so a point at a distance has z = -distance. Depth
                // then comes to about 0.999999 - 0.006 / distance: 0.4 at 0.01, and at 1e6 still
                // just under 1, where a point on the far plane could be lost to rounding.
                const float z = projection.Get(2, 2) * -distance + projection.Get(2, 3);
                const float w = projection.Get(3, 2) * -distance + projection.Get(3, 3);
                EXPECT_LT(z / w, 1.0f) << distance;
                EXPECT_GT(z / w, -1.0f) << distance;
            }
    }
}

// Only its address matters: it gives the table below a device pointer that is not null.
int gDisplayDeviceMarker = 0;

// Reports two displays of 64 by 64, of which only index 1 has a device. The lambdas capture
// nothing, which is what lets them convert to the plain function pointers the table holds.
const DisplayManagerEntryPoints kTwoDisplaysWithDevice = {
    [] { return 2; },
    [](void*) { return true; },
    [](void*, int* width, int* height) { *width = *height = 64; },
    [](void*, void** color, void** depth) { *color = *depth = nullptr; },
    [](void*, int, int) {},
    [](int index) -> void* { return index == 1 ? &gDisplayDeviceMarker : nullptr; },
};

TEST_F(StereoCameraTest, ACameraOnADisplayWithADeviceDrawsThere)
{
    struct Case
    {
        uint32_t targetDisplay;
        bool table;
        bool drawsThere;
    };
    // Display 0 has no device in the table, display 2 is past the count of two, and in the last
    // case there is no table at all, so only the first case reaches a secondary display.
    const Case cases[] = {{1, true, true}, {0, true, false}, {2, true, false}, {1, false, false}};
    for (const Case& c : cases)
    {
        SetDisplayManagerEntryPoints(c.table ? &kTwoDisplaysWithDevice : nullptr);
        LoadCameraFields(*m_Camera, {c.targetDisplay});
        EXPECT_EQ(m_Camera->GetTargetDisplay(), c.targetDisplay);
        m_Device->events.clear();
        // Called directly and not through a frame, so that only the choice of the target is
        // exercised; the flag asks for the target to be set.
        m_Camera->SetupRender(kRenderFlagSetTarget);
        const bool drew = m_Device->IndexOf("display " + std::to_string(c.targetDisplay)) < m_Device->events.size();
        EXPECT_EQ(drew, c.drawsThere) << c.targetDisplay << " " << c.table;
    }
    // The table is global and would be seen by later tests. The loop uses only EXPECT checks,
    // which do not return early, so this line is reached even after a failure.
    SetDisplayManagerEntryPoints(nullptr);
}

// A camera that joins the cameras keeps rendering only to a display that is
// connected; the main display always is.
TEST_F(StereoCameraTest, ACameraForADisplayThatIsNotConnectedTurnsItselfOff)
{
    struct Case
    {
        uint32_t targetDisplay;
        bool table;
        bool staysOn;
    };
    // With two displays connected, 1 is valid and 2 is not. Without a table just the main display
    // is left, so 0 stays on and 1 goes off.
    const Case cases[] = {{1, true, true}, {2, true, false}, {0, false, true}, {1, false, false}};
    for (const Case& c : cases)
    {
        SetDisplayManagerEntryPoints(c.table ? &kTwoDisplaysWithDevice : nullptr);
        // The load happens while the camera is off, so that the SetEnabled(true) below makes it
        // join the cameras with the new display already in place.
        m_Camera->SetEnabled(false);
        LoadCameraFields(*m_Camera, {c.targetDisplay});
        m_Camera->SetEnabled(true);
        EXPECT_EQ(m_Camera->GetEnabled(), c.staysOn) << c.targetDisplay << " " << c.table;
    }
    SetDisplayManagerEntryPoints(nullptr);
}

TEST_F(StereoCameraTest, AHighRangeCameraIsWarnedWhereItWillNotHaveIt)
{
    const char* const kAntiAliasing =
        "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render "
        "without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.";
    const char* const kFormat =
        "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.";
    struct Case
    {
        bool hdr;
        int antiAliasing;
        int renderingPath;
        bool formatSupported;
        int antiAliasingWarnings, formatWarnings;
    };
    // The two warnings are independent: the fifth case gives both at once. The third has the
    // antialiasing of the second but another path and gives none, and the last shows that a camera
    // without HDR is not warned, however bad the rest is.
    const Case cases[] = {
        {true, 0, 1, true, 0, 0},  {true, 2, 1, true, 1, 0},  {true, 2, 0, true, 0, 0},
        {true, 0, 1, false, 0, 1}, {true, 4, 1, false, 1, 1}, {false, 4, 1, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The level, the path and the format support have to be in place before the fields are
        // loaded, because the warnings are given during that load.
        Quality().antiAliasing = c.antiAliasing;
        m_Camera->SetRenderingPath(c.renderingPath);
        gGraphicsCaps.supportsRenderTextureFormat[m_Device->GetDefaultHDRRTFormat()] = c.formatSupported;
        // Made after the setters and anew for each case, so the counts cover this load alone.
        ScopedLogCapture log;
        LoadCameraFields(*m_Camera, {0, c.hdr});
        EXPECT_EQ(log.Count(kAntiAliasing), c.antiAliasingWarnings) << c.antiAliasing << " " << c.renderingPath;
        EXPECT_EQ(log.Count(kFormat), c.formatWarnings) << c.formatSupported;
    }
}

// High dynamic range is used where it was asked for, the device renders
// into its format, and multisampling is off or the path is the pre-pass.
TEST_F(StereoCameraTest, AHighRangeCameraUsesItOnlyWhereTheFormatAndTheAntiAliasingAllow)
{
    // The pre-pass cases need the device to offer that path; without it the camera could not be
    // expected to take it.
    gGraphicsCaps.hasPrePassRenderLoop = true;
    struct Case
    {
        bool hdr;
        bool formatSupported;
        int antiAliasing;
        int renderingPath;
        bool uses;
    };
    // Each refused case differs from an accepted one in a single condition: the request, the
    // format or the antialiasing. The last one shows that the pre-pass path lifts the antialiasing
    // limit but not the need for the format.
    const Case cases[] = {
        {true, true, 0, kRenderPathForward, true},   {false, true, 0, kRenderPathForward, false},
        {true, false, 0, kRenderPathForward, false}, {true, true, 2, kRenderPathForward, false},
        {true, true, 2, kRenderPathPrePass, true},   {true, false, 2, kRenderPathPrePass, false},
    };
    for (const Case& c : cases)
    {
        Quality().antiAliasing = c.antiAliasing;
        m_Camera->SetRenderingPath(c.renderingPath);
        gGraphicsCaps.supportsRenderTextureFormat[m_Device->GetDefaultHDRRTFormat()] = c.formatSupported;
        ScopedLogCapture log;
        LoadCameraFields(*m_Camera, {0, c.hdr});
        EXPECT_EQ(m_Camera->CalculateUsingHDR(), c.uses) << c.hdr << c.formatSupported << c.antiAliasing;
        // GetUsingHDR gives what the last setup stored, while CalculateUsingHDR works it out on
        // the spot, so the setup has to run before the two can be compared.
        m_Camera->SetupRender(kRenderFlagNone);
        EXPECT_EQ(m_Camera->GetUsingHDR(), c.uses);
    }
}

// A standalone render begins a frame only outside one, ends only the frame
// it began, and draws nothing while the device is in no state to.
TEST_F(StereoCameraTest, AStandaloneRenderEndsTheFrameItBeganAndSkipsAnInvalidDevice)
{
    struct Case
    {
        bool insideFrame;
        bool valid;
        std::vector<std::string> frames;
        bool renders;
    };
    // An invalid device skips the rendering and not the frame: in the third case the frame is
    // still begun and ended, so the calls stay paired.
    const Case cases[] = {
        {false, true, {"begin frame", "end frame"}, true},
        {true, true, {}, true},
        {false, false, {"begin frame", "end frame"}, false},
        {true, false, {}, false},
    };
    for (const Case& c : cases)
    {
        if (c.insideFrame)
            m_Device->BeginFrame();
        m_Device->valid = c.valid;
        // Comes after the BeginFrame above, so that the test's own "begin frame" is not counted as
        // one made by the render.
        m_Device->events.clear();
        // Cleared so that the check below proves the render made this camera the current one, and
        // does not find it left over from the case before.
        GetRenderManager().SetCurrentCamera(nullptr);
        m_Camera->StandaloneRender(kRenderFlagSetTarget | kRenderFlagDontRestoreRenderState, nullptr, "");
        std::vector<std::string> frames;
        for (const std::string& name : m_Device->Names())
            if (name.find("frame") != std::string::npos)
                frames.push_back(name);
        EXPECT_EQ(frames, c.frames) << c.insideFrame << c.valid;
        // A render sets the camera's viewport; the current camera is this
        // one either way.
        EXPECT_EQ(m_Device->IndexOf("viewport") < m_Device->events.size(), c.renders) << c.insideFrame << c.valid;
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), m_Camera);
        EXPECT_EQ(m_Device->IsInsideFrame(), c.insideFrame);
        if (c.insideFrame)
            m_Device->EndFrame();
    }
    m_Device->valid = true;
}

// --- a stereo frame on OpenGL ES ---

struct EyeImage
{
    // Taken while the eye is being rendered, so it holds that eye's matrices; after the frame the
    // camera has its own again.
    Matrix4x4f worldToClip;
    std::vector<uint8_t> row;  // the middle row, RGBA
};
// The filter is a plain function with no place for test data, so it leaves its images here, in the
// order the eyes are drawn. The vector outlives a test, so a test has to clear it before use.
std::vector<EyeImage> gEyeImages;

// A final filter that reads the eye's image before passing it on.
void ReadEyeFilter(Vexel::Component* component, RenderTexture* source, RenderTexture* destination)
{
    // The cast holds because the filter is registered with the camera itself as its component.
    Camera& camera = *static_cast<Camera*>(component);
    EyeImage image;
    image.worldToClip = camera.GetWorldToClipMatrix();
    image.row.resize(GLESDeviceFixture::kBackBufferSize * 4);
    // The capture reads from the active target, so the source has to be made active first. The
    // destination becomes active again before the blit, which keeps the image moving on to the
    // screen.
    RenderTexture::SetActive(source);
    GetGfxDevice().CaptureScreenshot(0, GLESDeviceFixture::kBackBufferSize / 2, GLESDeviceFixture::kBackBufferSize, 1,
                                     image.row.data());
    gEyeImages.push_back(image);
    RenderTexture::SetActive(destination);
    ImageFilters::Blit(source, destination);
}

// The columns of a row that are green.
std::vector<int> GreenColumns(const std::vector<uint8_t>& row)
{
    std::vector<int> columns;
    // A pixel takes four bytes, so column x starts at byte x * 4. Green has to be above 200 and
    // red below 50, which leaves out a white or yellow background; blue is not looked at.
    for (size_t x = 0; x * 4 < row.size(); ++x)
        if (row[x * 4 + 1] > 200 && row[x * 4] < 50)
            columns.push_back(static_cast<int>(x));
    return columns;
}

// The pixel column where the world point lands.
float ColumnOf(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    const float x = worldToClip.Get(0, 0) * point.x + worldToClip.Get(0, 1) * point.y +
                    worldToClip.Get(0, 2) * point.z + worldToClip.Get(0, 3);
    const float w = worldToClip.Get(3, 0) * point.x + worldToClip.Get(3, 1) * point.y +
                    worldToClip.Get(3, 2) * point.z + worldToClip.Get(3, 3);
    // Maps the clip range of -1 to 1 onto 0 to the buffer's width, so a point in the centre gives
    // half the width. The point has to lie in front of the camera, where w is not zero.
    return (x / w + 1.0f) * 0.5f * GLESDeviceFixture::kBackBufferSize;
}

class StereoFrameTest : public RenderSceneTest
{
protected:
    // The back buffer's middle row, RGBA.
    std::vector<uint8_t> MiddleRow()
    {
        std::vector<uint8_t> row;
        // Flattened to the byte layout the filter captures, so that GreenColumns works on both and
        // their results can be compared directly.
        for (const PixelRGBA& p : ReadBackBuffer(0, kBackBufferSize / 2, kBackBufferSize, 1))
            row.insert(row.end(), {p.r, p.g, p.b, p.a});
        return row;
    }
};

TEST_P(StereoFrameTest, EachEyeSeesTheSceneFromItsSideAndTheScreenShowsTheLast)
{
    Mesh* quad = MakeQuadMesh(1.0f);
    MakeRenderer("quad", quad, MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(0, 1, 0, 1)), Vector3f::zero);
    Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
    RenderFrame();
    const std::vector<int> mono = GreenColumns(MiddleRow());
    ASSERT_FALSE(mono.empty());

    // The separation of 2 moves the view by 1 to either side, the full width of the quad, at a
    // distance of 5. With the convergence at 100 the change of the projection is small beside
    // that, so each eye's shift is easy to measure.
    LoadCameraFields(camera, {0, false, 100.0f, 2.0f});
    camera.AddImageFilter(ImageFilter(&camera, &ReadEyeFilter, false, false));
    // Images of an earlier run would otherwise stay in front, since the test runs once for each
    // device version.
    gEyeImages.clear();
    StereoScreen screen;
    RenderFrame();
    // One image per eye, pushed in drawing order, so the index is the eye. It has to be an
    // assertion because the loop indexes the vector.
    ASSERT_EQ(gEyeImages.size(), 2u);
    int shifts[2] = {};
    for (int eye = 0; eye < 2; ++eye)
    {
        const std::vector<int> green = GreenColumns(gEyeImages[eye].row);
        ASSERT_FALSE(green.empty()) << eye;
        // The quad lies where that eye's matrices put it, a side away from
        // where the camera alone sees it.
        const float a = ColumnOf(gEyeImages[eye].worldToClip, Vector3f(-0.5f, 0, 0));
        const float b = ColumnOf(gEyeImages[eye].worldToClip, Vector3f(0.5f, 0, 0));
        EXPECT_NEAR(green.front(), std::min(a, b), 1.0f) << eye;
        // A column index names the left edge of its pixel, so the right edge of the last green one
        // is its index plus 1. The minimum and maximum spare the test from assuming which end of
        // the quad lands on the left.
        EXPECT_NEAR(green.back() + 1, std::max(a, b), 1.0f) << eye;
        shifts[eye] = green.front() - mono.front();
        EXPECT_GT(std::abs(shifts[eye]), 5) << eye;
    }
    // The product is negative only if one eye moves the quad to the left and the other to the
    // right of where the camera alone has it.
    EXPECT_LT(shifts[0] * shifts[1], 0) << "the eyes see the quad on opposite sides";
    // Drawn straight to the screen, both eyes land on the one back buffer
    // here: it holds the right eye's image.
    camera.RemoveImageFilter(ImageFilter(&camera, &ReadEyeFilter, false, false));
    // The stereo screen is still installed, so this draws both eyes again, now without the filter;
    // the images compared below are those kept from the frame before.
    RenderFrame();
    EXPECT_EQ(GreenColumns(MiddleRow()), GreenColumns(gEyeImages[1].row));
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, StereoFrameTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
