// Culling test support: renderers with boxes set by hand (a plain one and
// one that is a component of a game object and hears OnWillRenderObject),
// and the camera object model with the scene, the LOD manager and the
// messages culling sends.
#pragma once

#include <functional>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Scene.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

// A renderer whose world box, layer and type are set directly.
class BoxRenderer : public BaseRenderer
{
public:
    // The box given here stays in m_Box; it reaches m_TransformInfo only when UpdateTransformInfo
    // runs.
    explicit BoxRenderer(const AABB& box = AABB(), int layer = 0, RendererType type = kRendererMesh)
        : BaseRenderer(type), m_Box(box), m_Layer(layer)
    {
    }
    void Render(int, const ChannelAssigns&) override {}
    // Derives the whole transform info from the box: the matrix only translates and the scale is
    // 1, so the local box is the same box moved to the origin. Box (3, 0, 50) with extent 2 gives
    // a translation of (3, 0, 50) and a local extent of 2.
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldAABB = m_Box;
        m_TransformInfo.localAABB = AABB(Vector3f::zero, m_Box.m_Extent);
        m_TransformInfo.worldMatrix.SetTranslate(m_Box.m_Center);
        m_TransformInfo.invScale = 1.0f;
        ++updates;
    }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 0; }
    // With a material count of 0 no index is valid, so every index gets an empty pointer.
    PPtr<Vexel::Material> GetMaterial(int) const override { return PPtr<Vexel::Material>(); }
    void SetBox(const AABB& box)
    {
        m_Box = box;
        // The box changed without the base class knowing; unless it is marked dirty, the world box
        // taken from the old m_Box could stay in use.
        m_BoundsDirty = true;
    }
    void SetLightmapIndex(int index) { SetLightmapIndexIntNoDirty(index); }
    int updates = 0;

private:
    AABB m_Box;
    int m_Layer;
};

// A component renderer: registered in the scene while alive, and told
// OnWillRenderObject through the message system.
class CallbackRenderer : public Vexel::Component, public BoxRenderer
{
    VX_DECLARE_OBJECT(CallbackRenderer, Vexel::Component, 229, false)
public:
    CallbackRenderer(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
    // A handle of -1 means the renderer is not in the scene, and the scene itself may already be
    // cleaned up; in both cases there is nothing to remove.
    ~CallbackRenderer() override
    {
        if (handle >= 0 && Vexel::GetScenePtr() != nullptr)
            Vexel::GetScene().RemoveRenderer(handle);
    }
    // The destructor removes whatever this handle names, so it has to follow each change the scene
    // reports.
    void NotifySceneHandleChange(int newHandle) override { handle = newHandle; }
    // The base class finishes its own work first, because the hook may destroy other renderers in
    // the middle of a culling pass.
    void RendererBecameVisible() override
    {
        BoxRenderer::RendererBecameVisible();
        if (onBecameVisible)
            onBecameVisible(*this);
    }
    // The box is set before the scene learns of the renderer, so the empty default box is not what
    // gets registered. The callback flag lives on the scene's node and can be set only once
    // AddRenderer has returned the handle.
    void Register(const AABB& box)
    {
        SetBox(box);
        handle = Vexel::GetScene().AddRenderer(this);
        Vexel::GetScene().GetRendererNode(handle).wantsWillRenderCallback = true;
    }
    static void OnWillRender(void* receiver, int, MessageData&)
    {
        // With two base classes a cast straight from void* would skip any pointer adjustment, so
        // the pointer goes back to Object* first and then down to this class.
        CallbackRenderer& self = *static_cast<CallbackRenderer*>(static_cast<Object*>(receiver));
        // Counted before the hook runs, since the hook may destroy this very renderer and self
        // must not be touched afterwards.
        ++self.willRenderCalls;
        if (self.onWillRender)
            self.onWillRender(self);
    }
    int handle = -1;
    int willRenderCalls = 0;
    std::function<void(CallbackRenderer&)> onWillRender;
    std::function<void(CallbackRenderer&)> onBecameVisible;
};

class CullingObjectModel : public CameraObjectModel
{
public:
    void Start()
    {
        CameraObjectModel::Start();
        Vexel::Scene::InitializeClass();
        InitializeLODGroupManager();
    }
    // Undoes Start in reverse order. A CallbackRenderer destroyed after the scene is gone relies
    // on the null check in its destructor.
    void Stop()
    {
        CleanupLODGroupManager();
        Vexel::Scene::CleanupClass();
        CameraObjectModel::Stop();
    }
    // A camera at the origin looking along +z (the default transform),
    // square, 90 degrees, near 1, far 100.
    Camera& MakeCullingCamera(const char* name = "camera")
    {
        Camera& camera = MakeCamera(name);
        camera.SetAspect(1.0f);
        camera.SetFov(90.0f);
        camera.SetNear(1.0f);
        camera.SetFar(100.0f);
        return camera;
    }
    // The component joins its game object before it is registered, so the scene does not get a
    // renderer without an owner.
    CallbackRenderer& MakeCallbackRenderer(const char* name, const AABB& box)
    {
        Vexel::GameObject& go = MakeNode(name);
        CallbackRenderer& renderer = *NewObject<CallbackRenderer>();
        go.AddComponentInternal(&renderer);
        renderer.Register(box);
        return renderer;
    }

    using SceneTest::AddRecorder;

protected:
    void RegisterTestClasses() override
    {
        CameraObjectModel::RegisterTestClasses();
        RegisterInitializeClassCallback(CallbackRenderer::kClassID, &CallbackRenderer::RegisterClass, nullptr,
                                        nullptr, nullptr);
    }
    // The kPreCull handler makes a RecordingComponent on a camera log the message, which is how
    // tests see whether culling got as far as sending it.
    void RegisterTestHandlers() override
    {
        CameraObjectModel::RegisterTestHandlers();
        Vexel::GameObject::RegisterMessageHandler(CallbackRenderer::kClassID, kOnWillRenderObject,
                                                  &CallbackRenderer::OnWillRender, 0);
        Vexel::GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kPreCull,
                                                  &RecordingComponent::OnMessage, 0);
    }
};

// The extent is half the size: Box(0, 0, 10, 1) spans 9 to 11 on z.
inline AABB Box(float x, float y, float z, float extent)
{
    return AABB(Vector3f(x, y, z), Vector3f(extent, extent, extent));
}
