// Facetry::Pass: one rendering pass of a sub-shader: a shader state, the
// vertex channels it reads, its fixed-function texture stages, its name and
// tags. A normal pass sets the device up to draw; a grab pass copies the
// screen area into a texture that later passes read. Passes are counted by
// reference because a sub-shader may borrow another shader's passes by
// name. Also here: the two value hashes a material keys its device states
// and shadow batching on, and the per-camera state of grab passes.
#pragma once

#include <cstdint>
#include <string>

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/ParserRecords.h"
#include "External/facetry/Library/ShaderState.h"
#include "External/facetry/Library/ShaderTags.h"
#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Matrix4x4.h"

class Shader;
class ShaderErrors;

namespace Facetry
{
class PropertySheet;
class TexEnv;

// Light modes of passes, as their "LIGHTMODE" tag names them.
enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrepassBase = 6,
    kPassPrepassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kShaderPassTypeCount = 10
};
extern const char* const kPassLightModeTypeNames[kShaderPassTypeCount];

// Overwrites channels with parsed bindings (unbound slots stay unbound).
void FromParsedChannels(ChannelAssigns& channels, const ParserBindChannels& parsed);

// What a grab pass needs of the cameras and render textures, installed by
// them; without it (or without a current camera) a grab pass does nothing.
class GrabPassServices
{
public:
    struct CameraInfo
    {
        bool hasActiveRenderTexture;  // the size is then the render texture's
        int renderTextureWidth;
        int renderTextureHeight;
        float rectWidth;              // the camera's pixel rectangle
        float rectHeight;
        int viewport[4];              // its render rectangle as an integer viewport
        bool hdr;
        Matrix4x4f projection;
    };
    typedef struct GrabTextureOpaque* GrabTexture;

    virtual ~GrabPassServices() = default;
    virtual bool GetCurrentCamera(CameraInfo& out) = 0;
    // A temporary render texture of that size, 24-bit depth, the given
    // format, no anti-aliasing; null when none can be had.
    virtual GrabTexture GetTempBuffer(int width, int height, int format) = 0;
    virtual void ReleaseTempBuffer(GrabTexture texture) = 0;
    // Copies the viewport of the current target into the texture.
    virtual void GrabPixels(GrabTexture texture, const int viewport[4]) = 0;
    // Bilinear filtering, then published as the global texture property of
    // that name; the property's texture environment.
    virtual TexEnv* PublishAsGlobalTexture(GrabTexture texture, FastPropertyName name) = 0;
};
void SetGrabPassServices(GrabPassServices* services);
GrabPassServices* GetGrabPassServices();

class Pass
{
public:
    enum PassType
    {
        kPassNormal = 0,
        kPassUse = 1,
        kPassGrab = 2
    };

    explicit Pass(PassType type);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // A normal pass from its parse record (one reference).
    static Pass* CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors,
                                      dynamic_array<int>& subShaderProperties, Shader* shader);
    // A grab pass from its parse record (one reference).
    static Pass* CreateFromParsedPass(const ParserGrabPass& parsed);

    void Retain() { ++m_RefCount; }
    void Release();
    int GetRefCount() const { return m_RefCount; }
    void MainThreadCleanup();

    // The light mode from the "LIGHTMODE" tag (an unknown one is logged and
    // counts as ALWAYS); records it in the options.
    int SetupPassOptions();
    bool IsPassSupported(const PropertySheet* sheet);
    void BuildDefaultChannels(const PropertySheet* sheet);
    unsigned CollectPassChannels(const PropertySheet* sheet);
    // Sets the device up for this pass; the channels the mesh must supply,
    // or null when nothing is to be drawn.
    const ChannelAssigns* ApplyPass(uint32_t stateKey, const PropertySheet* sheet, Shader* shader);
    uint32_t ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* sheet, Shader* shader) const;

    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    PassType GetPassType() const { return m_PassType; }
    const std::string& GetName() const { return m_Name; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // -1 when the tag is absent.
    int GetTag(int tagID) const;
    uint32_t GetOptions() const { return m_Options; }
    int GetLightMode() const { return static_cast<int>(m_Options >> 16); }
    int GetTextureBindingCount() const { return m_TextureBindingCount; }
    const TextureBinding* GetTextureBindings() const { return m_TextureBindings; }
    const PropertyNamesSet& GetPropertyNames() const { return m_PropertyNames; }
    FastPropertyName GetGrabTextureName() const { return m_GrabTextureName; }
    unsigned GetProgramMeshChannels() const { return m_ProgramMeshChannels; }
    bool HasTextureCombiners() const { return m_TextureCombiners.IsValid(); }

private:
    ~Pass();
    const ChannelAssigns* ApplyGrabPass();

    ShaderState m_State;
    ChannelAssigns m_Channels;
    unsigned m_ProgramMeshChannels = 0;
    std::string m_Name;
    PassType m_PassType;
    int m_TextureBindingCount = 0;
    TextureBinding* m_TextureBindings = nullptr;
    TextureCombinersHandle m_TextureCombiners;
    int m_RefCount = 1;
    uint32_t m_Options = 0;
    ShaderTagMap m_Tags;
    FastPropertyName m_GrabTextureName;
    PropertyNamesSet m_PropertyNames;
};

// Returns every grab texture to the pool and forgets them (a camera's
// clean-up); the second only forgets them (every temporary texture is gone).
void ClearGrabPassFrameState();
void DidClearAllTempRenderTextures();
// The number of grab textures held now (the default one included).
int GetGrabPassTextureCount();

// The hash of the float values of the property list against the sheet
// (then the global sheet); 0 for an empty list.
uint32_t ComputeStateBlockValuesHash(const dynamic_array<int>& properties, const PropertySheet* sheet);
}  // namespace Facetry
