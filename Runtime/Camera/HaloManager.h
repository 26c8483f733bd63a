// HaloManager: the scene's halos, one record per light that shows one. It
// is a camera renderable at render queue 3000: for every camera it draws
// all halos as one triangle strip of camera-facing octagons with a raised
// centre, fading each out as it comes within twice its size of the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

struct CullResults;

class HaloManager : public LevelGameManager, public Renderable
{
    VX_DECLARE_OBJECT(HaloManager, LevelGameManager, 127, false)
    VX_DECLARE_TRANSFER_REDIRECTS(HaloManager)
public:
    static constexpr int kRenderQueue = 3000;
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;

    struct Halo
    {
        Vector3f position;
        ColorRGBA32 color;
        float size;
        int handle;
        uint32_t layers;
    };

    HaloManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~HaloManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int AddHalo();
    void UpdateHalo(int handle, Vector3f position, ColorRGBA32 color, float size, uint32_t layers);
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    void RenderRenderable(CullResults& cullResults) override;
    // The drawing for one camera (worldToCamera, culling mask); nothing
    // while a replacement shader draws the camera.
    void RenderHalos(const Matrix4x4f& worldToCamera, uint32_t cullingMask, bool replacementShader);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

private:
    std::vector<Halo> m_Halos;
    bool m_Registered = false;
};

HaloManager* GetHaloManagerPtr();
HaloManager& GetHaloManager();

// The faded colour of a halo of size s at camera-space depth z (z <= -s):
// full from -2s on, a linear ramp to 1/256 at -s.
ColorRGBA32 FadeHaloColor(ColorRGBA32 color, float z, float size);
