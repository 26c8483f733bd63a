// The legacy particle renderer (see ParticleRenderer.h): UV frames, bounds
// from the emitter's box, and the quads of each render mode written in
// camera space.
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Filters/Particles/ParticleCamera.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Position, normal, colour and first texture coordinate.
const uint32_t kLegacyParticleChannels = 0xF;
// Half the diagonal of a unit square, so a square of size s reaches s times this from its centre,
// whatever its rotation.
const float kHalfDiagonal = 0.70710677f;

// Written straight into the vertex chunk, so the fields must keep the order and sizes of the
// requested channels: 12 + 12 + 4 + 8 = 36 bytes.
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(LegacyParticleVertex) == 36, "the legacy particle vertex is 36 bytes");

Vector3f NormalizedOrAsIs(const Vector3f& v)
{
    // A zero vector comes back unchanged instead of being divided by zero; a stretched quad then
    // has no width.
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : v;
}

// The sort keys of every sorted draw: grown to the largest count seen.
dynamic_array<float>& SortKeys()
{
    // Shared by all particle renderers, so the keys mean nothing after the draw that wrote them.
    static dynamic_array<float> keys(kMemParticles);
    return keys;
}
}  // namespace

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererParticle, label, mode), m_UVFrames(kMemParticles)
{
    // Stays hidden until UpdateRenderer finds live particles.
    SetVisible(false);
}

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a comparison so that a value that is not a number also becomes 0.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    m_UVAnimation.cycles = m_UVAnimation.cycles > 0.0f ? m_UVAnimation.cycles : 0.0f;
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GenerateUVFrames();
}

void ParticleRenderer::GenerateUVFrames()
{
    UVAnimation& uv = m_UVAnimation;
    // Clamped here as well, because the tile counts are divisors below.
    uv.xTile = std::max(uv.xTile, 1);
    uv.yTile = std::max(uv.yTile, 1);
    // A sheet of more frames than particles could ever show is a damaged
    // one; its frame count must not overflow an int.
    const long long tiles = static_cast<long long>(uv.xTile) * uv.yTile;
    // With no frames stored, Render gives each quad the whole texture. That covers a single tile
    // as well as a sheet of over 1048576 tiles.
    const size_t count = tiles == 1 || tiles > (1 << 20) ? 0 : static_cast<size_t>(tiles);
    m_UVFrames.resize_uninitialized(count);
    const float w = 1.0f / static_cast<float>(uv.xTile);
    const float h = 1.0f / static_cast<float>(uv.yTile);
    for (size_t i = 0; i < count; ++i)
    {
        // Frames run left to right from the top row, with v pointing up. On a 4 by 2 sheet frame 5
        // is row 1, column 1, at x = 0.25 and y = 0.5 - 0.5 = 0.
        const int row = static_cast<int>(i) / uv.xTile;
        const int column = static_cast<int>(i) - row * uv.xTile;
        Rectf& frame = m_UVFrames[i];
        frame.x = static_cast<float>(column) * w;
        frame.y = (1.0f - h) - static_cast<float>(row) * h;
        frame.width = w;
        frame.height = h;
    }
}

void ParticleRenderer::UpdateRenderer()
{
    if (ParticleEmitter* emitter = GetEmitter())
    {
        const bool visible = emitter->GetParticles().size() != 0;
        SetVisible(visible);
        // Particles move without the transform changing, so the bounds are marked stale on each
        // update that has any.
        if (visible)
            BoundsChanged();
    }
    else
    {
        UpdateManagerState(false);
    }
    Super::UpdateRenderer();
}

void ParticleRenderer::AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& box) const
{
    for (const Particle& p : const_cast<ParticleEmitter&>(emitter).GetParticles())
    {
        const float speed2 = SqrMagnitude(p.velocity);
        // Speeds below about 0.003 count as standing still, which avoids dividing by nearly zero.
        if (!(speed2 > 1e-5f))
            continue;
        // k is the time the tail reaches back. Size 0.1, length scale 2, speed 2 and no velocity
        // scale give 0.1 s, a tail of 0.2 units.
        const float k = m_VelocityScale + p.size * m_LengthScale / std::sqrt(speed2);
        box.Encapsulate(p.position - p.velocity * k);
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    // The matrix must be current before the bounds are worked out, since the local-space case
    // below multiplies by it.
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = transform.CalculateTransformMatrix(info.worldMatrix);
    }
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = GetEmitter();
    MinMaxAABB box = emitter != nullptr ? emitter->GetPrivateInfo().aabb : MinMaxAABB();
    if (emitter != nullptr && m_StretchParticles == kStretchBackward)
        AdjustBoundsForStretch(*emitter, box);
    // No particle yet: a zero box at the renderer, never the undefined
    // centre of an empty one.
    if (emitter == nullptr || !box.IsValid())
    {
        info.worldAABB = info.localAABB = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    // The emitter's box holds centres, so it is widened by the reach of the largest quad at any
    // rotation.
    const float grow = emitter->GetPrivateInfo().maxParticleSize * kHalfDiagonal;
    box.m_Min -= Vector3f(grow, grow, grow);
    box.m_Max += Vector3f(grow, grow, grow);
    const AABB bounds(box);
    // The box is already in the simulation's space; the other of the two bounds is derived from
    // it.
    if (emitter->GetPrivateInfo().useWorldSpace)
    {
        info.worldAABB = bounds;
        InverseTransformAABB(bounds, transform.GetPosition(), transform.GetRotation(), info.localAABB);
    }
    else
    {
        info.localAABB = bounds;
        TransformAABB(bounds, info.worldMatrix, info.worldAABB);
    }
}

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticles().size() == 0)
        return;
    ParticleArray& particles = emitter->GetParticles();
    const PrivateParticleInfo& info = emitter->GetPrivateInfo();
    const size_t count = particles.size();
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    // A copy is kept because the view is replaced for the draw and must be put back afterwards.
    std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    const Transform* transform = GetGameObject().QueryComponent<Transform>();
    // m takes a particle from its simulation space to camera space; world-space particles need
    // just the view.
    Matrix4x4f m = view;
    if (!info.useWorldSpace && transform != nullptr)
        m *= transform->GetLocalToWorldMatrixNoScale();

    const ParticleCameraValues camera = GetParticleCameraValues();
    const int mode = m_StretchParticles;
    Vector3f a1 = Vector3f::zero, a2 = Vector3f::zero;
    if (mode == kHorizontalBillboard)
    {
        a1 = Vector3f(1, 0, 0);
        a2 = Vector3f(0, 0, 1);
    }
    else if (mode == kVerticalBillboard)
    {
        // The camera's sideways axis, flat on the ground: forward (0, 0, 1) gives (1, 0, 0). When
        // the camera looks straight up or down there is no such axis, and a1 stays zero.
        const Vector3f side(camera.forward.z, 0.0f, -camera.forward.x);
        const float length = Magnitude(side);
        a1 = length > 1e-5f ? side / length : Vector3f::zero;
        a2 = Vector3f(0, 1, 0);
    }
    // Brought into the particles' space, so it can be subtracted from their velocities.
    const Vector3f cameraVelocity = info.useWorldSpace || transform == nullptr
                                        ? camera.velocity
                                        : transform->InverseTransformDirection(camera.velocity);
    // Caps a quad at m_MaxParticleSize of the view's width. An orthographic view has one width; in
    // perspective the cap grows with distance. Depth is negative ahead of the camera, hence the
    // minus: width 1000, clip 1000 and 0.25 give a cap of 2.5 at z = -10.
    const float limitA = camera.orthographic ? camera.farPlaneWidth * m_MaxParticleSize : 0.0f;
    const float limitB = camera.orthographic ? 0.0f : -camera.farPlaneWidth * m_MaxParticleSize / camera.farClip;
    auto halfSize = [limitA, limitB](float s, float depth) { return std::min(s, limitA + limitB * depth) * 0.5f; };

    if (mode == kSortedBillboard)
    {
        dynamic_array<float>& keys = SortKeys();
        if (keys.size() < count)
            keys.resize_uninitialized(count);
        // The row of m that yields camera-space z. The translation is left out because it shifts
        // every key equally and cannot change the order.
        const Vector3f row(m.m_Data[2], m.m_Data[6], m.m_Data[10]);
        for (size_t i = 0; i < count; ++i)
            keys[i] = Dot(row, particles[i].position);
        // Particles stay sorted between frames, so this usually swaps little.
        size_t i = 0;
        // Sorts by rising z, which puts the farthest particle first so that nearer ones blend over
        // it. The emitter's own array is reordered, and that is how the order lasts into the next
        // frame.
        while (i + 1 < count)
        {
            if (keys[i] > keys[i + 1])
            {
                std::swap(keys[i], keys[i + 1]);
                std::swap(particles[i], particles[i + 1]);
                // Steps back after a swap to test the moved entry against the one before it. At
                // the start nothing lies before it and the pair is now in order, so it goes on to
                // 1.
                i = i > 0 ? i - 1 : 1;
            }
            else
            {
                ++i;
            }
        }
    }

    DynamicVBO& vbo = device.GetDynamicVBO();
    void* chunk = nullptr;
    // Four vertices per particle. A failure returns before the view matrix is touched, so nothing
    // needs restoring.
    if (!vbo.GetChunk(kLegacyParticleChannels, static_cast<uint32_t>(count * 4), 0, DynamicVBO::kDrawQuads, &chunk,
                      nullptr))
        return;
    LegacyParticleVertex* out = static_cast<LegacyParticleVertex*>(chunk);
    const int frameCount = GetUVFrameCount();
    // Cut to a whole number of frames: 1.5 cycles of 8 frames play 12.
    const float totalFrames = std::trunc(m_UVAnimation.cycles * static_cast<float>(frameCount));
    for (size_t i = 0; i < count; ++i)
    {
        const Particle& p = particles[i];
        const Vector3f c = m.MultiplyPoint3(p.position);
        const float s = p.size;
        const float r = p.rotation;
        Vector3f corners[4] = {Vector3f::zero, Vector3f::zero, Vector3f::zero, Vector3f::zero};
        if (mode == kBillboard || mode == kSortedBillboard)
        {
            const float h = halfSize(s, c.z);
            // The corners run top left, top right, bottom right, bottom left, the order the
            // texture coordinates below rely on.
            const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            const float cr = std::cos(r), sr = std::sin(r);
            for (int k = 0; k < 4; ++k)
            {
                float ox = offsets[k][0], oy = offsets[k][1];
                if (r != 0.0f)
                {
                    // A positive rotation turns clockwise on screen: at a quarter turn the point
                    // (0, 1) goes to (1, 0). The old ox must survive until oy is computed, hence
                    // the temporary.
                    const float x = ox * cr + oy * sr;
                    oy = -ox * sr + oy * cr;
                    ox = x;
                }
                corners[k] = c + Vector3f(ox, oy, 0.0f);
            }
        }
        else if (mode == kStretchForward || mode == kStretchBackward)
        {
            const Vector3f v = p.velocity - cameraVelocity * m_CameraVelocityScale;
            const float speed2 = SqrMagnitude(v);
            // A particle that barely moves gets k = 0, so both ends coincide and the quad has no
            // area.
            const float k = speed2 > 1e-5f ? m_VelocityScale + s * m_LengthScale / std::sqrt(speed2) : 0.0f;
            Vector3f e, n;
            if (mode == kStretchForward)
            {
                e = m.MultiplyPoint3(p.position + v * k);
                const Vector3f d = e - c;
                // Perpendicular to the streak in the camera's plane, so the quad's width faces the
                // viewer.
                n = NormalizedOrAsIs(Vector3f(-d.y, d.x, 0.0f));
            }
            else
            {
                e = m.MultiplyPoint3(p.position - v * k);
                // The direction is taken between the two ends after the perspective divide, so the
                // width is set at right angles to the streak as it appears on screen.
                const float dx = e.x / -e.z - c.x / -c.z;
                const float dy = e.y / -e.z - c.y / -c.z;
                n = NormalizedOrAsIs(Vector3f(-dy, dx, 0.0f));
            }
            // Both ends share one width, capped by the depth of the far end of the streak, e.
            const float h = halfSize(s, e.z);
            corners[0] = c + n * h;
            corners[1] = e + n * h;
            corners[2] = e - n * h;
            corners[3] = c - n * h;
        }
        else if (mode == kHorizontalBillboard || mode == kVerticalBillboard)
        {
            if (r == 0.0f)
            {
                // The cap is taken half a diagonal farther away than the centre, which makes it
                // slightly looser in perspective; an orthographic cap does not depend on depth.
                const float h = halfSize(s, c.z - kHalfDiagonal * s);
                corners[0] = m.MultiplyPoint3(p.position + (-a1 + a2) * h);
                corners[1] = m.MultiplyPoint3(p.position + (a1 + a2) * h);
                corners[2] = m.MultiplyPoint3(p.position + (a1 - a2) * h);
                corners[3] = m.MultiplyPoint3(p.position + (-a1 - a2) * h);
            }
            else
            {
                const float h = halfSize(s, c.z);
                const float cr = std::cos(r), sr = std::sin(r);
                const Vector3f u = a1 * cr + a2 * sr;
                const Vector3f w = a1 * -sr + a2 * cr;
                corners[0] = m.MultiplyPoint3(p.position + u * h);
                corners[1] = m.MultiplyPoint3(p.position + w * h);
                corners[2] = m.MultiplyPoint3(p.position - u * h);
                corners[3] = m.MultiplyPoint3(p.position - w * h);
            }
        }
        float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        if (frameCount >= 1)
        {
            // The share of life left, clamped because a newborn's energy exceeds its startEnergy.
            const float ratio = p.energy / p.startEnergy;
            const float a = ratio > 0.0f ? std::min(ratio, 1.0f) : 0.0f;
            const float f = (1.0f - a) * totalFrames;
            // The modulo wraps repeated cycles and brings the end value back into range. With 8
            // frames, 2 cycles and a quarter of life left, f = 0.75 * 16 = 12, which is frame 4.
            const unsigned frameIndex = (f > 0.0f ? static_cast<unsigned>(f) : 0u) % static_cast<unsigned>(frameCount);
            const Rectf& frame = m_UVFrames[frameIndex];
            const float frameUV[4][2] = {{frame.x, frame.y + frame.height},
                                         {frame.x + frame.width, frame.y + frame.height},
                                         {frame.x + frame.width, frame.y},
                                         {frame.x, frame.y}};
            std::memcpy(uv, frameUV, sizeof(uv));
        }
        for (int k = 0; k < 4; ++k)
        {
            LegacyParticleVertex& vertex = out[4 * i + k];
            vertex.position = corners[k];
            // In camera space the viewer lies towards +z, so one normal serves all quads.
            vertex.normal = Vector3f(0, 0, 1);
            vertex.color = p.color;
            vertex.uv[0] = uv[k][0];
            vertex.uv[1] = uv[k][1];
        }
    }
    vbo.ReleaseChunk(static_cast<uint32_t>(count * 4), 0);
    // The vertices are already in camera space, so the view must be identity or it would be
    // applied twice.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*GetCustomProperties());
    vbo.DrawChunk(channels);
    // Restores the camera's view for whatever is drawn next.
    device.SetViewMatrix(view.GetPtr());
}
