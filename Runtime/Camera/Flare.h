// Lens flares: a flare describes textured sprites strung along the line
// from a light's position on screen through the screen centre. Lights
// register their flares with the process's FlareManager; cameras with a
// FlareLayer register themselves. After a camera's scene the manager fades
// each flare in while the light is on screen and nothing lies between, out
// otherwise, and draws the visible ones with the shared flare material.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Camera;
class ChannelAssigns;

struct FlareSprite
{
    int image = 0;
    float axisOffset = 0.0f;
    float size = 1.0f;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    bool tintWithLight = false;
    bool alignToAxis = false;
    bool scaleWithBrightness = false;
    bool fadeWithBrightness = false;
};

// The flare asset. It has no stored form: flares are made in code and
// filled through their fields.
class Flare : public NamedObject
{
    VX_DECLARE_OBJECT(Flare, NamedObject, 121, false)
public:
    Flare(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // Draws every sprite as one batch of quads for a flare at camera-space
    // position p with brightness and light colour.
    void Render(Vector3f& p, float brightness, const ColorRGBAf& lightColor, const ChannelAssigns& channels);

    std::vector<FlareSprite> sprites;
    PPtr<Texture> flareTexture;
    int imageLayout = 0;
    bool applyFog = false;
    // Half a texel of the texture; u is -1 until first computed.
    float halfTexel[2] = {-1.0f, 0.0f};
};

// The texture rectangle (uL, uR, vB, vT) of image k of a layout, inset by
// the half texel (hx, hy).
void GetFlareImageRect(int imageLayout, int image, float hx, float hy, float rect[4]);

class FlareManager
{
public:
    struct FlareEntry
    {
        ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
        Vector3f position = Vector3f::zero;
        PPtr<Flare> flare;
        uint32_t layers = 0xFFFFFFFFu;
        uint32_t ignoredLayers = 0xFFFFFFFFu;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool infinite = false;
        bool used = true;
    };

    // The manager of the process, made on first use; the flare material is
    // looked for on every call until its shader exists.
    static FlareManager& Get();
    // The manager when it was made, without looking for the material; for
    // clean-up paths that must not create objects.
    static FlareManager* GetIfCreated();
    // Forgets the manager and its material (engine shut-down).
    static void CleanupClass();

    int AddFlare();
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool infinite, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, unsigned layers, unsigned ignoredLayers);
    void DeleteFlare(int handle);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // The current camera's brightness of every flare, stepped by the time
    // manager's frame time (1 when the world is not playing).
    void Update();
    void Update(float deltaTime);
    void RenderFlares();

    const std::vector<FlareEntry>& GetFlares() const { return m_Flares; }
    // The camera's brightness of a slot; -1 when the camera is not
    // registered or the slot does not exist.
    float GetBrightness(const Camera& camera, int handle) const;

private:
    std::map<const Camera*, std::vector<float>> m_CameraBrightness;
    std::vector<FlareEntry> m_Flares;
};

// The component that lets its camera show lens flares.
class FlareLayer : public Behaviour
{
    VX_DECLARE_OBJECT(FlareLayer, Behaviour, 124, false)
    VX_DECLARE_TRANSFER_REDIRECTS(FlareLayer)
public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
