// Halo records and their drawing: one strip of 21 vertices per halo in one
// dynamic-buffer chunk, one pass set-up and one draw per camera.
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/MaterialHelpers.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Keeps a list of halo records and, once per camera, turns the ones that camera can see into a
// single draw. Callers hold a handle from AddHalo and pass new values through UpdateHalo; nothing
// reaches the device until RenderRenderable is called. That hands the current camera's matrix and
// mask to RenderHalos, which moves each centre into camera space, skips halos that are too near or
// on masked layers, fades the colour and lets WriteHalo append the vertices. Registration in
// AwakeFromLoad and removal in the destructor must stay paired, because the render manager is
// given a pointer to this object.
HiddenMaterial gHaloMaterial("Hidden/Internal-Halo");

struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float uv[2];
};
// Chunk memory is written through this struct, so its fields must match the channels RenderHalos
// asks for, without padding: 12 + 4 + 8 bytes.
static_assert(sizeof(HaloVertex) == 24, "position, colour and one texture coordinate");

// The strip's corners around the centre, as (x, y) offsets in units of the
// size with their texture coordinates; the centre sits between each pair.
const float kRim[9][4] = {
    {-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0},   {1, 0, 1, 0.5f},
    {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},   {-1, 0, 0, 0.5f},
};

// Writes 2 + 9 + 8 + 2 = 21 vertices, which must equal kVerticesPerHalo. A rim point, the centre
// and the next rim point make a visible triangle; the triangles in between use the centre twice
// and have no area. The doubled centre at both ends joins neighbouring halos in the strip in the
// same invisible way.
HaloVertex* WriteHalo(HaloVertex* out, const Vector3f& p, float s, ColorRGBA32 color)
{
    // The camera looks along negative z, so adding a third of the size brings the centre nearer:
    // depth -10 with size 3 gives about -9.
    const HaloVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * s), color, {0.5f, 0.5f}};
    *out++ = centre;
    *out++ = centre;
    for (int i = 0; i < 9; ++i)
    {
        *out++ = HaloVertex{Vector3f(p.x + kRim[i][0] * s, p.y + kRim[i][1] * s, p.z), color, {kRim[i][2], kRim[i][3]}};
        if (i < 8)
            *out++ = centre;
    }
    *out++ = centre;
    *out++ = centre;
    return out;
}
}  // namespace

HaloManager* GetHaloManagerPtr()
{
    return static_cast<HaloManager*>(GetManagerPtrFromContext(ManagerContext::kHaloManager));
}

HaloManager& GetHaloManager()
{
    return *GetHaloManagerPtr();
}

ColorRGBA32 FadeHaloColor(ColorRGBA32 color, float z, float size)
{
    if (z <= -2.0f * size)
        return color;
    // Runs from 0.5 at z = -size to 255.5 at -2 * size, so the factor goes from 1 to 256 and meets
    // the unfaded case without a jump. At -1.5 * size the factor is 129, and a channel of 200
    // becomes 200 * 129 >> 8 = 100.
    float k = -255.0f * z / size - 255.0f + 0.5f;
    if (k < 0.0f)
        k -= 0.99999994f;
    const int factor = static_cast<int>(k) + 1;
    auto scale = [factor](uint8_t channel) { return static_cast<uint8_t>((channel * factor) >> 8); };
    return ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

HaloManager::~HaloManager()
{
    if (m_Registered)
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCameraRenderable(this);
    }
}

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Without a render manager (tools, tests of the managers alone) there
    // is nothing to draw into; a later awake registers.
    RenderManager* manager = GetRenderManagerPtr();
    if (!m_Registered && manager != nullptr)
    {
        manager->AddCameraRenderable(this, kRenderQueue);
        m_Registered = true;
    }
}

int HaloManager::AddHalo()
{
    // Records are appended and erased in order, so the last handle is the largest: with 1, 2 and 5
    // alive the next is 6. A handle is meaningful only until its DeleteHalo.
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(Halo{Vector3f(0, 0, 0), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u});
    return handle;
}

void HaloManager::UpdateHalo(int handle, Vector3f position, ColorRGBA32 color, float size, uint32_t layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layers = layers;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    auto it = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const Halo& halo) { return halo.handle == handle; });
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

void HaloManager::RenderRenderable(CullResults& cullResults)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    RenderHalos(camera->GetWorldToCameraMatrix(), camera->GetCullingMask(),
                cullResults.shaderReplaceData.replacementShader != nullptr);
}

void HaloManager::RenderHalos(const Matrix4x4f& worldToCamera, uint32_t cullingMask, bool replacementShader)
{
    if (m_Halos.empty() || replacementShader)
        return;
    Vexel::Material* material = gHaloMaterial.Get();
    if (material == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    const int count = std::min<int>(static_cast<int>(m_Halos.size()), kMaxHalos);
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.GetChunk(channels, static_cast<uint32_t>(count * kVerticesPerHalo), 0, DynamicVBO::kDrawTriangleStrip,
                      &vertices, nullptr))
        return;
    HaloVertex* out = static_cast<HaloVertex*>(vertices);
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Halo& halo = m_Halos[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // The negated comparison also skips a depth that is not a number.
        if (!(p.z <= -s) || (halo.layers & cullingMask) == 0)
            continue;
        out = WriteHalo(out, p, s, FadeHaloColor(halo.color, p.z, s));
        ++written;
    }
    // Room was reserved for every record up to the cap; only the vertices really written are
    // passed on, and the chunk is released even when that is none.
    vbo.ReleaseChunk(static_cast<uint32_t>(written * kVerticesPerHalo), 0);

    Matrix4x4f savedView, savedWorld;
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    // The vertices are already in camera space, so view and world must be identity before the pass
    // is set. Both are restored below whether or not anything was drawn.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    const ChannelAssigns* assigns = material->SetPassWithShader(0, material->GetShader(), 0);
    if (assigns != nullptr && written > 0)
        vbo.DrawChunk(*assigns);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
