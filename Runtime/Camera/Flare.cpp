// Lens flares: the flare slots and per-camera brightness, the visibility
// fade with its occlusion ray, the sprite layout of flare textures and the
// drawing of one flare as one chunk of quads.
#include "Runtime/Camera/Flare.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "External/facetry/Library/CachedPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MaterialHelpers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/RaycastHit.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Created by the first Get and destroyed by CleanupClass. GetIfCreated returns null outside that
// span.
std::unique_ptr<FlareManager> gFlareManager;
HiddenMaterial gFlareMaterial("Hidden/Internal-Flare");

// Written directly into the dynamic vertex buffer, so the field order and size must agree with the
// channel mask in Flare::Render: 12 bytes of position, 4 of colour and 8 of texture coordinates.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(FlareVertex) == 24, "position, colour and one texture coordinate");

ColorRGBAf Scaled(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}

ColorRGBAf Modulated(const ColorRGBAf& c, const ColorRGBAf& d)
{
    return ColorRGBAf(c.r * d.r, c.g * d.g, c.b * d.b, c.a * d.a);
}

// The edges count as outside, and a NaN coordinate fails the comparisons, so it counts as off
// screen too.
bool IsInsideViewport(const Vector3f& v)
{
    return v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
}

// Outside play, or without a time manager, the step is one whole second, so a fade speed of 1 or
// more brings a flare to full brightness in a single update.
float FrameDeltaTime()
{
    if (!IsWorldPlaying())
        return 1.0f;
    TimeManager* time = dynamic_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    return time != nullptr ? time->GetDeltaTime() : 1.0f;
}

// The flare's target visibility for a camera: 1 on screen with nothing
// between, else 0.
float TargetVisibility(const Camera& camera, const FlareManager::FlareEntry& entry)
{
    const Vector3f cameraPosition = camera.GetPosition();
    Vector3f viewport, direction;
    float distance;
    if (entry.infinite)
    {
        // For an infinite flare the position is an offset from the camera, so moving the camera
        // without turning it leaves the flare at the same place on screen.
        viewport = camera.WorldToViewportPoint(cameraPosition + entry.position);
        if (!IsInsideViewport(viewport))
            return 0.0f;
        direction = -entry.position;
        distance = 10000.0f;
    }
    else
    {
        // A light behind the camera projects mirrored into the viewport; it
        // is not on screen.
        viewport = camera.WorldToViewportPoint(entry.position);
        // The negated comparisons also reject a NaN depth. A light at or beyond the far distance
        // counts as not visible.
        if (!(viewport.z > 0.0f) || !(viewport.z < camera.GetFar()) || !IsInsideViewport(viewport))
            return 0.0f;
        const Vector3f toLight = entry.position - cameraPosition;
        distance = Magnitude(toLight);
        direction = distance > 0.0f ? toLight / distance : Vector3f::zAxis;
    }
    IRaycast* raycast = GetRaycastInterface();
    // Without a raycast interface nothing can block the flare, so being on screen is enough.
    if (raycast == nullptr)
        return 1.0f;
    RaycastHit hit;
    const bool hitSomething =
        raycast->Raycast(Ray(cameraPosition, direction), distance, static_cast<int>(~entry.ignoredLayers), hit);
    return hitSomething ? 0.0f : 1.0f;
}
}  // namespace

// Fills rect with left u, right u, and the v of the sprite's first and last corner pairs. The left
// u is the larger one, so images are mirrored horizontally. hx and hy are half a texel, used as an
// inset so that filtering does not pick up neighbouring images.
void GetFlareImageRect(int imageLayout, int k, float hx, float hy, float rect[4])
{
    float uL, uR, vB, vT;
    if (imageLayout == 0)
    {
        if (k == 0)
            uL = 1 - hx, uR = hx, vB = 1 - hy, vT = 0.5f + hy;
        else
        {
            // The upper half holds image 0, and the lower half holds cells 0.5 wide and 0.25 high.
            // Image 4 is column 1, row 1: u from 1 to 0.5 and v from 0.25 to 0, before the inset.
            const int col = (k - 1) % 2, row = (k - 1) / 2;
            uL = 0.5f * col + 0.5f - hx, uR = 0.5f * col + hx;
            vB = 0.5f - 0.25f * row - hy, vT = 0.25f - 0.25f * row + hy;
        }
    }
    else if (imageLayout == 1)
    {
        if (k == 0)
            uL = 1 - hx, uR = 0, vB = 1, vT = 0.5f + hy;
        else if (k == 1)
            uL = 0.5f - hx, uR = 0, vB = 0.5f, vT = 0.25f + hy;
        else if (k == 2)
            uL = 0.5f - hx, uR = 0, vB = 0.25f, vT = hy;
        else
        {
            // Images from 3 on fill the right part of the lower half in cells 0.25 wide and 0.125
            // high. Image 6 is column 1, row 1: u from 1 to 0.75 and v from 0.375 to 0.25, before
            // the inset.
            const int col = (k - 3) % 2, row = (k - 3) / 2;
            uL = 0.75f + 0.25f * col - hx, uR = 0.5f + 0.25f * col + hx;
            vB = 0.5f - 0.125f * row - hy, vT = 0.375f - 0.125f * row + hy;
        }
    }
    else
    {
        // From layout 2 on, the texture is an even grid of n by n cells with n = layout - 1.
        // Layout 4 gives 3 by 3, where image 5 is column 2, row 1: u from 1 to 2/3 and v from 2/3
        // to 1/3, before the inset.
        const int n = imageLayout - 1;
        const int col = k % n, row = k / n;
        const float fn = static_cast<float>(n);
        uL = (col + 1) / fn - hx, uR = col / fn + hx;
        vB = 1 - row / fn - hy, vT = 1 - (row + 1) / fn + hy;
    }
    rect[0] = uL, rect[1] = uR, rect[2] = vB, rect[3] = vT;
}

void Flare::Render(Vector3f& p, float brightness, const ColorRGBAf& lightColor, const ChannelAssigns& channels)
{
    // -1 marks the half texel as not yet computed. The result is kept, so code that swaps the
    // texture for one of another size must set the first element back to -1.
    if (halfTexel[0] == -1.0f)
    {
        Texture* texture = flareTexture;
        halfTexel[0] = texture != nullptr ? 0.5f * texture->GetTexelSizeX() : 0.0f;
        halfTexel[1] = texture != nullptr ? 0.5f * texture->GetTexelSizeY() : 0.0f;
    }
    // Unit direction from the view axis to the flare, used by sprites that turn with it. Close to
    // the axis the direction is undefined, so it falls back to the x axis instead of dividing by
    // almost zero.
    float dx = 1.0f, dy = 0.0f;
    const float lengthSq = p.x * p.x + p.y * p.y;
    if (lengthSq > 1e-5f)
    {
        const float length = std::sqrt(lengthSq);
        dx = p.x / length;
        dy = p.y / length;
    }
    if (applyFog)
    {
        if (RenderSettings* settings = GetRenderSettingsPtr())
            brightness *= 1.0f - settings->CalcFogFactor(p.z);
    }
    if (sprites.empty())
        return;

    const uint32_t channelMask =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const uint32_t vertexCount = static_cast<uint32_t>(4 * sprites.size());
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* memory = nullptr;
    // When no chunk is granted there is nothing to release or draw, so the flare is skipped for
    // this frame.
    if (!vbo.GetChunk(channelMask, vertexCount, 0, DynamicVBO::kDrawQuads, &memory, nullptr))
        return;
    FlareVertex* out = static_cast<FlareVertex*>(memory);
    for (const FlareSprite& sprite : sprites)
    {
        float rect[4];
        GetFlareImageRect(imageLayout, sprite.image, halfTexel[0], halfTexel[1], rect);
        // Scaling by depth cancels the perspective division, so a sprite keeps its size on screen
        // at any distance. Size 10 at a depth of 20 gives a half extent of 2, multiplied by
        // brightness if the sprite asks for it.
        const float s = sprite.size * p.z * (sprite.scaleWithBrightness ? brightness * 0.01f : 0.01f);
        float a = s, b = s;
        if (sprite.alignToAxis)
        {
            // With a = b the corners below form an upright square. Here they form a square whose
            // diagonal lies along the flare direction; 1.4 is close to the root of 2, so its size
            // stays about the same. Direction (1, 0) puts the corners at -1.4s and 1.4s on both
            // axes.
            a = dx * 1.4f * s;
            b = dy * 1.4f * s;
        }
        // Slides the sprite along the line through the flare and the view axis: offset 0 sits on
        // the light, 1 on the axis, and 2 mirrored opposite. With p.x = 4, an offset of 1.5 gives
        // -2.
        const float cx = (1.0f - sprite.axisOffset) * p.x, cy = (1.0f - sprite.axisOffset) * p.y;
        ColorRGBAf tint;
        // fadeWithBrightness matters only for sprites tinted by the light. The others are scaled
        // by brightness in any case.
        if (sprite.tintWithLight)
        {
            tint = Modulated(sprite.color, lightColor);
            if (sprite.fadeWithBrightness)
                tint = Scaled(tint, brightness);
        }
        else
            tint = Scaled(sprite.color, brightness);
        ColorRGBA32 color;
        color.Set(tint);
        const float corners[4][4] = {
            {cx - a, cy - b, rect[0], rect[2]},
            {cx + b, cy - a, rect[1], rect[2]},
            {cx + a, cy + b, rect[1], rect[3]},
            {cx - b, cy + a, rect[0], rect[3]},
        };
        for (const float* corner : corners)
            *out++ = FlareVertex{Vector3f(corner[0], corner[1], p.z), color, {corner[2], corner[3]}};
    }
    // The count must equal the vertices written, four per sprite, and the chunk is released before
    // it is drawn.
    vbo.ReleaseChunk(vertexCount, 0);
    vbo.DrawChunk(channels);
}

FlareManager& FlareManager::Get()
{
    gFlareMaterial.Get();
    if (gFlareManager == nullptr)
        gFlareManager = std::make_unique<FlareManager>();
    return *gFlareManager;
}

FlareManager* FlareManager::GetIfCreated()
{
    return gFlareManager.get();
}

// Drops all flare slots and camera entries. A later Get starts an empty manager, so handles and
// camera registrations from before must be made again.
void FlareManager::CleanupClass()
{
    gFlareManager.reset();
    gFlareMaterial.Forget();
}

// Reuses the first free slot before growing: with slots 0 to 2 and 1 deleted, the result is 1.
// Every camera's brightness array is kept parallel to the slots and starts the new flare at 0, so
// it fades in. A reused slot holds its former values until UpdateFlare is called.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used)
            continue;
        m_Flares[i].used = true;
        for (auto& camera : m_CameraBrightness)
            camera.second[i] = 0.0f;
        return static_cast<int>(i);
    }
    m_Flares.push_back(FlareEntry());
    for (auto& camera : m_CameraBrightness)
        camera.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool infinite, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, unsigned layers, unsigned ignoredLayers)
{
    // A handle out of range is ignored. Camera brightness is left alone, so moving or recolouring
    // a flare does not restart its fade.
    if (handle < 0 || handle >= static_cast<int>(m_Flares.size()))
        return;
    FlareEntry& entry = m_Flares[handle];
    entry.flare = flare;
    entry.position = position;
    entry.infinite = infinite;
    entry.brightness = brightness;
    entry.color = color;
    entry.fadeSpeed = fadeSpeed;
    entry.layers = layers;
    entry.ignoredLayers = ignoredLayers;
}

void FlareManager::DeleteFlare(int handle)
{
    // The slot is marked free but not erased, because handles are indices and erasing would shift
    // the ones after it.
    if (handle >= 0 && handle < static_cast<int>(m_Flares.size()))
        m_Flares[handle].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Registering a camera again resets its brightness values to 0, so all its flares fade in
    // anew.
    m_CameraBrightness[&camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_CameraBrightness.erase(&camera);
}

// Returns -1 for an unregistered camera or a bad handle, which sets it apart from 0, a flare that
// is fully faded out.
float FlareManager::GetBrightness(const Camera& camera, int handle) const
{
    auto it = m_CameraBrightness.find(&camera);
    if (it == m_CameraBrightness.end() || handle < 0 || handle >= static_cast<int>(it->second.size()))
        return -1.0f;
    return it->second[handle];
}

void FlareManager::Update()
{
    Update(FrameDeltaTime());
}

void FlareManager::Update(float deltaTime)
{
    // Visibility is kept per camera, and an update moves only the current camera's values. Each
    // registered camera therefore has to be current for its own fades to advance.
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    auto it = m_CameraBrightness.find(camera);
    if (it == m_CameraBrightness.end() || m_Flares.empty())
        return;
    std::vector<float>& brightness = it->second;
    for (size_t i = 0; i < m_Flares.size() && i < brightness.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        // A flare whose layers are all ignored is skipped, and its brightness stays where it was.
        if (!entry.used || (entry.layers & ~entry.ignoredLayers) == 0)
            continue;
        // Fading out runs at half the speed of fading in. Fade speed 3 and a delta of 0.1 give a
        // step of 0.3: up through 0.3, 0.6, 0.9 and 1, but down by 0.15 per update. The clamps
        // make the value land exactly on 0 or 1.
        const float step = entry.fadeSpeed * deltaTime;
        const float target = TargetVisibility(*camera, entry);
        float& b = brightness[i];
        if (target > b)
            b = std::min(b + step, 1.0f);
        else if (target < b)
            b = std::max(b - step * 0.5f, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Vexel::Material* material = gFlareMaterial.Get();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    const float nearPlane = camera->GetNear();
    // Advances the fades before anything is drawn, so calling RenderFlares twice in a frame for
    // one camera also advances them twice.
    Update();
    auto it = m_CameraBrightness.find(camera);
    if (it == m_CameraBrightness.end())
        return;
    const std::vector<float>& brightness = it->second;

    GfxDevice& device = GetGfxDevice();
    Matrix4x4f savedView, savedWorld;
    // The matrices are copied, not kept as pointers, because the calls below replace them. From
    // here on the function must not return before both are restored at the end.
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    // Flare::Render builds its quads in camera space, so the view and world transforms must be
    // identity while drawing.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    static const Facetry::CachedPropertyName kFlareTexture("_FlareTexture");
    Texture* previousTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size() && i < brightness.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        Flare* flare = entry.flare;
        if (!entry.used || !(brightness[i] > 0.0f) || flare == nullptr)
            continue;
        // An infinite flare is transformed as a direction, which ignores the camera's position,
        // and scaled to twice the near distance: 0.6 for a near plane of 0.3 and a unit vector.
        // Sprite size follows depth, so this choice does not change how large it looks.
        Vector3f p = entry.infinite ? -worldToCamera.MultiplyVector3(entry.position * (2.0f * nearPlane))
                                    : worldToCamera.MultiplyPoint3(entry.position);
        Texture* texture = flare->flareTexture;
        if (texture == nullptr)
            continue;
        // The pass is set only when the texture changes, so neighbouring flares with one texture
        // share it. If setting it yields no channels, flares are skipped until a different texture
        // comes up.
        if (texture != previousTexture)
        {
            SetGlobalTexture(kFlareTexture, texture);
            channels = material->SetPassWithShader(0, shader, 0);
            previousTexture = texture;
        }
        // Multiplies this camera's fade value by the flare's own brightness: a half-faded flare of
        // brightness 0.8 is drawn at 0.4.
        if (channels != nullptr)
            flare->Render(p, brightness[i] * entry.brightness, entry.color, *channels);
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

namespace
{
// The camera component (exactly of the camera class) beside the layer.
Camera* LayerCamera(const FlareLayer& layer)
{
    Vexel::GameObject* gameObject = layer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // The exact-type query is what makes the static cast valid. A null result passes through, and
    // callers check for it.
    return static_cast<Camera*>(gameObject->QueryComponentExactTypeImplementation(Camera::kClassID));
}
}  // namespace

void FlareLayer::AddToManager()
{
    // A layer without a camera beside it registers nothing. RenderFlares draws nothing for an
    // unregistered camera, so this must run before its flares can appear.
    if (Camera* camera = LayerCamera(*this))
        FlareManager::Get().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = LayerCamera(*this))
        FlareManager::Get().RemoveCamera(*camera);
}
