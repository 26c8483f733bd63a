// The tree billboard texture: its strip layout, the hidden camera that draws
// the prototypes into it, the redraw on a turn of the viewing camera, and
// the two shaping factors of the billboard shader.
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainLayers.h"

namespace
{
constexpr float kImposterTurn = 0.0017453292f;
constexpr float kImposterTwoPi = 6.2831855f;

// Drawing into the target without saving and restoring the device state.
constexpr int kImposterRenderFlags = 10;

// A flat or damaged prefab mesh (no height) gives no aspect ratio to
// divide by; its strip is then a square one, not a NaN that would spoil
// every strip's share.
float ImposterAspect(const TreeDatabase::Prototype& prototype)
{
    const float aspect = prototype.treeAspectRatio;
    return aspect >= 0.0f ? std::min(aspect, 1.0f) : 1.0f;
}

float ImposterStripShare(const TreeDatabase::Prototype& prototype) { return 256.0f * ImposterAspect(prototype); }
}

int ImposterRenderTexture::ComputeLayout(const TreeDatabase& database, std::vector<Rectf>& areas)
{
    // The strips are measured first and placed second, because each area is a fraction of the sum.
    // The areas therefore stay right whatever width is chosen in between.
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    float sum = 0.0f;
    for (const TreeDatabase::Prototype& prototype : prototypes)
        sum += ImposterStripShare(prototype) + 1.0f;
    const int f = static_cast<int>(sum + 0.5f);
    int g = 1;
    while (g < f && g < (1 << 30))
        g <<= 1;
    // Takes the nearer power of two, the larger one on a tie. A total of 300 lies 44 from 256 and
    // 212 from 512, so the width is 256 and the strips are squeezed a little; 386 goes up to 512.
    // With no prototypes the choice comes to 0, which the clamp raises to 1 so that the divisions
    // by width hold.
    int width = f - g / 2 < g - f ? g / 2 : g;
    width = std::max(1, std::min(width, 2048));
    areas.assign(prototypes.size(), Rectf());
    float offset = 0.0f;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const float share = ImposterStripShare(prototypes[i]) / sum;
        // Each strip gives up one texel on both sides, so filtering at its edge does not pick up
        // the neighbouring tree. With aspects 0.5 and 1 the sum is 386 and the width 512: the
        // first share is 128 / 386 = 0.332, and its area starts at 1 / 512 and is about 0.328
        // wide.
        areas[i] = Rectf(offset + 1.0f / width, 0.0f, share - 2.0f / width, 1.0f);
        offset += share;
    }
    return width;
}

bool ImposterRenderTexture::HasTurned(float last, float now)
{
    if (!std::isfinite(last) || !std::isfinite(now))
        return true;
    float e = now - last;
    // Brings the difference into one turn, then into the half turn either side of zero. From 6.28
    // to 0.001 the plain difference is -6.279, but the result is 0.0042, the short way across the
    // wrap point.
    e = e - std::floor(e / kImposterTwoPi) * kImposterTwoPi;
    if (e > kImposterTwoPi / 2.0f)
        e -= kImposterTwoPi;
    // Written as a negated comparison so that a NaN difference counts as a turn and leads to a
    // redraw.
    return !(std::fabs(e) < kImposterTurn);
}

RenderTexture* ImposterRenderTexture::CreateImposterRT(int width, int height)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::AllocateAndAssignInstanceID(
        VX_NEW(RenderTexture, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault)));
    texture->Reset();
    texture->SetHideFlags(4);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(static_cast<RenderTextureFormat>(0));
    texture->SetDepthFormat(static_cast<DepthBufferFormat>(1));
    // UpdateImposters compares this setting with the active color space to decide when the texture
    // has to be replaced.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1);
    texture->SetName("Tree Imposter Texture");
    const GfxDeviceRenderer renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    texture->SetMipMap(renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES30);
    texture->SetMipMapBias(-1.0f);
    // Awakened last, once the size, formats and mip settings are in place. The caller owns the
    // returned texture and must destroy it.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database)
    : m_Database(database), m_AngleX(std::numeric_limits<float>::infinity()),
      m_AngleY(std::numeric_limits<float>::infinity())
{
    // Returning here leaves m_Supported false and both pointers null, and UpdateImposters then
    // gives up at once.
    if (!RenderTexture::IsEnabled())
        return;
    m_Supported = true;
    // The strips are laid out here and not again on a redraw, so m_Areas describes the prototypes
    // as they were at construction.
    const int width = std::min(ComputeLayout(database, m_Areas), m_MaxTextureWidth);
    m_Texture = CreateImposterRT(width, m_TextureHeight);
    Vexel::GameObject& go = Vexel::CreateGameObjectWithHideFlags("Imposter Camera", true, 13, "Camera", nullptr);
    m_Camera = go.QueryComponent<Camera>();
    if (m_Camera == nullptr)
        return;
    m_Camera->SetTargetTexture(m_Texture);
    m_Camera->SetClearFlags(2);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // With an empty culling mask the camera draws no scene objects of its own; UpdateImposter
    // issues the tree meshes by hand. Being disabled, it renders just when StandaloneRender is
    // called.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // The camera goes before the texture, which is still its render target.
    if (m_Camera != nullptr)
        Vexel::DestroyObjectHighLevel(&m_Camera->GetGameObject());
    if (m_Texture != nullptr)
        DestroySingleObject(m_Texture);
}

bool ImposterRenderTexture::UpdateImposters(Camera& camera)
{
    if (!m_Supported || m_Camera == nullptr || m_Texture == nullptr)
        return false;
    bool replaced = false;
    const bool linear = GetActiveColorSpace() == 1;
    if (m_Texture->GetSRGBReadWrite() != linear)
    {
        RenderTexture* texture = CreateImposterRT(m_Texture->GetWidth(), m_Texture->GetHeight());
        // The camera is moved to the new texture before the old one is destroyed, so its target is
        // never a dead object. Callers that kept the old pointer learn of the change from the
        // return value.
        m_Camera->SetTargetTexture(texture);
        DestroySingleObject(m_Texture);
        m_Texture = texture;
        replaced = true;
    }
    Transform* cameraTransform = GetTransformOf(camera);
    Transform* imposterTransform = GetTransformOf(*m_Camera);
    if (cameraTransform == nullptr || imposterTransform == nullptr)
        return replaced;
    const Vector3f euler = QuaternionToEuler(cameraTransform->GetRotation());
    // A texture that is not created on the device is redrawn even if the camera stands still.
    if (m_Texture->IsCreated() && !HasTurned(m_AngleX, euler.x) && !HasTurned(m_AngleY, euler.y))
        return replaced;
    // The angles are stored on a redraw alone, so slow turns add up: at 0.04 degrees a frame, the
    // third frame reaches 0.12 and redraws.
    m_AngleX = euler.x;
    m_AngleY = euler.y;
    // Roll is dropped, which keeps the trees upright in their strips. The matrix is read after
    // this, since GetCameraAxis must return the axes the strips are drawn with.
    imposterTransform->SetLocalEulerAngles(Vector3f(euler.x * 57.295776f, euler.y * 57.295776f, 0.0f));
    m_CameraOrientation = m_Camera->GetCameraToWorldMatrix();

    Camera* current = GetRenderManager().GetCurrentCamera();
    // UpdateImposter leaves the viewport on the last strip and other clear flags behind, so both
    // are set again for the pass over the whole texture.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(2);
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, std::string());
    for (size_t i = 0; i < m_Areas.size() && i < m_Database.GetPrototypes().size(); ++i)
        UpdateImposter(m_Areas[i], static_cast<int>(i));
    // The renders above do not restore the device state, so the camera that was current is set up
    // again.
    if (current != nullptr)
        current->StandaloneSetup();
    return replaced;
}

void ImposterRenderTexture::UpdateImposter(const Rectf& area, int index)
{
    const TreeDatabase::Prototype& prototype = m_Database.GetPrototypes()[static_cast<size_t>(index)];
    Mesh* mesh = prototype.mesh;
    if (prototype.imposterMaterials.empty() || mesh == nullptr)
        return;
    const float H = prototype.treeHeight, T = prototype.treeVisibleHeight, D = prototype.treeWidth;
    Transform* imposterTransform = GetTransformOf(*m_Camera);
    if (imposterTransform == nullptr)
        return;
    Transform& transform = *imposterTransform;
    // The camera looks at the height T - H / 2 from 2 * (H + D) behind it. With H = T = 10 and D =
    // 6 that is a centre at 5 seen from 32 units away; the projection is orthographic, so the
    // distance does not change the tree's size.
    transform.SetPosition(Vector3f(0.0f, T - H / 2.0f, 0.0f) +
                          transform.TransformDirection(Vector3f(0.0f, 0.0f, -2.0f * (H + D))));
    m_Camera->SetClearFlags(4);
    m_Camera->SetNormalizedViewportRect(area);
    m_Camera->SetAspect(ImposterAspect(prototype));
    m_Camera->SetOrthographicSize(std::max(H, D) * 0.5f);
    // This render puts the strip's viewport and projection in place for the DrawMesh calls below,
    // so it has to come first.
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, std::string());

    const Facetry::FastPropertyName color("_Color");
    const Facetry::FastPropertyName halfOverCutoff("_HalfOverCutoff");
    const Facetry::FastPropertyName bend("_TerrainEngineBendTree");
    const int subMeshes = static_cast<int>(mesh->GetSubMeshCount());
    for (size_t i = 0; i < prototype.imposterMaterials.size(); ++i)
    {
        Vexel::Material* material = prototype.imposterMaterials[i];
        if (material == nullptr)
            continue;
        // The colors and cutoffs are parallel to imposterMaterials and must be at least as long.
        material->SetColor(color, prototype.materialColors[i]);
        material->SetFloat(halfOverCutoff, prototype.halfOverCutoff[i]);
        material->SetMatrix(bend, Matrix4x4f::identity);
        // A material slot past the mesh's sub-meshes has nothing to draw.
        if (static_cast<int>(i) >= subMeshes)
            continue;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!CheckShouldRenderPass(pass, *material))
                continue;
            const ChannelAssigns* channels = material->SetPass(pass);
            if (channels != nullptr)
                DrawUtil::DrawMesh(*channels, *mesh, Matrix4x4f::identity, static_cast<int>(i));
        }
    }
}

// Uses the pitch of the last redraw, so the factors match the strips as drawn. The angle starts
// out infinite, so a redraw must have happened first.
void ImposterRenderTexture::GetBillboardParams(float& a, float& b) const { ComputeBillboardParams(m_AngleX, a, b); }

void ImposterRenderTexture::ComputeBillboardParams(float angleX, float& a, float& b)
{
    float p = angleX * 57.29578f;
    // Pitches above 90 degrees stand for looking the other way: 350 becomes -10.
    if (p > 90.0f)
        p -= 360.0f;
    a = 1.0f - std::cos(p * 0.017453292f);
    const float q = std::fabs(p);
    float r = 0.0f;
    if (!(q < 40.0f))
    {
        const float t = std::clamp((q - 40.0f) / 50.0f, 0.0f, 1.0f);
        // A smooth step from 40 to 90 degrees: at 65, t is 0.5 and r is 0.5. At 45, r is just
        // 0.028, and the floor below keeps b at 0.1.
        r = 3.0f * t * t - 2.0f * t * t * t;
    }
    b = std::max(r, 0.1f);
}
