// The camera benchmarks' headless scene set-up (see CameraSceneSetup.h).
#include "Benchmarks/Support/CameraSceneSetup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/ThreadedDeviceScope.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

// Builds from the bottom up and stops at the first step that fails, with m_Error set and m_Device
// still null. The destructor goes by that null pointer to tell whether there is anything to take
// down.
CameraSceneSetup::CameraSceneSetup(int version, int width, int height, bool threaded)
    : m_Version(version), m_Context(version)
{
    // The back buffer is tried only once the context is valid, so a valid context in this branch
    // means that the buffer was what failed.
    if (!m_Context.IsValid() || !m_BackBuffer.Create(width, height))
    {
        m_Error = m_Context.IsValid() ? "the back buffer is not complete" : m_Context.Error();
        return;
    }
    // The caps are global, so they go back to their defaults before this device is made and
    // nothing carries over from an earlier set-up.
    gGraphicsCaps = GraphicsCaps();
    m_Device = CreateRealGfxDevice(version == 3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20, true);
    if (m_Device == nullptr)
    {
        m_Error = "no device";
        return;
    }
    SetGfxDevice(m_Device);
    m_BackBuffer.Report(version);
    gGraphicsCaps.SharedCapsPostInitialize();
    // The threaded device goes over the real one before the shader library exists, so the error
    // shader is installed with the frame's own device current.
    if (threaded)
        m_Threaded = std::make_unique<ThreadedDeviceScope>();

    StartObjectModel(m_Loader, m_Scripting, nullptr);
    // The message tables, as engine start-up builds them.
    Vexel::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Vexel::GameObject::InitializeMessageHandlers();
    ComponentRequirements::StaticInitialize();
    InitComponentRequirements();
    m_Library = std::make_unique<ShaderLibraryScope>();
    m_Library->InstallErrorShader(m_Loader, FindDataFolderShader("Internal-ErrorShader.shader")->text);
    RenderManager::InitializeClass();
    GetRenderManager().SetWindowRect(Rectf(0, 0, float(width), float(height)));
    // The destructor takes these settings out of the manager context but does not delete them
    // itself.
    m_Settings = static_cast<RenderSettings*>(
        Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Settings->Reset();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
}

CameraSceneSetup::~CameraSceneSetup()
{
    if (m_Device == nullptr)
        return;
    // The context lets go of the settings before the object model stops, so it never points at an
    // object that is being taken down.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    m_Library.reset();
    StopObjectModel();
    RenderManager::CleanupClass();
    ComponentRequirements::StaticDestroy();
    // The threaded device stands on the real one, so it has to end before the real one is deleted.
    m_Threaded.reset();
    delete m_Device;
    SetGfxDevice(nullptr);
    // The GL context is a member and is destroyed only after this body, so it still exists while
    // the buffer is released.
    m_BackBuffer.Destroy(m_Version);
}

Mesh* MakeBenchmarkBox(const Vector3f& extent)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVertices(24, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));
    StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector3f> n = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    uint16_t indices[36];
    for (int face = 0; face < 6; ++face)
    {
        // Faces run +x, -x, +y, -y, +z, -z. Face 3 has axis 1 and sign -1: its normal is (0, -1,
        // 0), u is +z and v is -x. Giving v the sign keeps u cross v equal to the normal, so all
        // six faces wind the same way seen from outside.
        const int axis = face / 2;
        const float sign = face % 2 ? -1.0f : 1.0f;
        Vector3f normal = Vector3f::zero, u = Vector3f::zero, v = Vector3f::zero;
        (&normal.x)[axis] = sign;
        (&u.x)[(axis + 1) % 3] = 1.0f;
        (&v.x)[(axis + 2) % 3] = sign;
        const Vector3f corners[4] = {normal - u - v, normal + u - v, normal + u + v, normal - u + v};
        for (int k = 0; k < 4; ++k)
        {
            // Only the positions are scaled; the normals stay unit length. With extent (1, 2, 3),
            // the first corner of face 0 goes from (1, -1, -1) to (1, -2, -3).
            p[face * 4 + k] = Scale(corners[k], extent);
            n[face * 4 + k] = normal;
        }
        const uint16_t base = static_cast<uint16_t>(face * 4);
        // Two triangles share the diagonal from the first corner to the third: face 1 has base 4
        // and gives 4, 5, 6 and 4, 6, 7.
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)};
        for (int k = 0; k < 6; ++k)
            indices[face * 6 + k] = quad[k];
    }
    mesh->SetIndicesComplex(indices, 36, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
    mesh->RecalculateBounds();
    return mesh;
}
