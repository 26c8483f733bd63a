// ParticleRenderer: draws the legacy emitter's particles of its game object
// as camera-space quads in one dynamic chunk: billboards (optionally sorted
// back to front and rotated), quads stretched along the velocity, or quads
// in fixed horizontal or vertical planes, with a texture-sheet animation
// over each particle's life.
#pragma once

#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Rect.h"

// Holds the settings that decide how particles are turned into quads, with a table of
// texture-sheet rectangles kept beside them. UpdateParticleRenderer only puts the component on the
// base class's update list; the next update pass then calls the UpdateRenderer override. Transfer
// carries the settings but not m_UVFrames, so loading data does not by itself bring that table up
// to date with m_UVAnimation.
class ParticleEmitter;

struct UVAnimation
{
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;

    static const char* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile", 2048);
        transfer.Transfer(yTile, "y Tile", 2048);
        transfer.Transfer(cycles, "cycles", 2048);
    }
};

class ParticleRenderer : public Renderer
{
    VX_DECLARE_OBJECT(ParticleRenderer, Renderer, 26, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ParticleRenderer)
public:
    // These values are stored in data through m_StretchParticles, so renumbering them would change
    // how saved renderers draw.
    enum
    {
        kBillboard = 0,
        kStretchForward = 1,
        kSortedBillboard = 2,
        kStretchBackward = 3,
        kHorizontalBillboard = 4,
        kVerticalBillboard = 5,
    };

    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Calling this several times before a pass queues the renderer once, as UpdateManagerState
    // skips a node already in the list.
    void UpdateParticleRenderer() { UpdateManagerState(true); }
    void GenerateUVFrames();
    void AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& box) const;
    int GetUVFrameCount() const { return static_cast<int>(m_UVFrames.size()); }
    // There is no range check here: i must be at least 0 and below GetUVFrameCount(). The
    // reference points into m_UVFrames, so do not hold it across a change of that array.
    const Rectf& GetUVFrame(int i) const { return m_UVFrames[i]; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_StretchParticles, "m_StretchParticles", 2048);
        transfer.Transfer(m_LengthScale, "m_LengthScale", 2048);
        transfer.Transfer(m_VelocityScale, "m_VelocityScale");
        transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_UVAnimation, "UV Animation");
    }

    int m_StretchParticles = kBillboard;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f;
    UVAnimation m_UVAnimation;
    float m_CameraVelocityScale = 0.0f;

private:
    ParticleEmitter* GetEmitter() const;

    dynamic_array<Rectf> m_UVFrames;
};
