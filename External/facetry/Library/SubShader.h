// Facetry::SubShader: one alternative implementation of a shader: its
// passes in order, tags, level of detail and render queue. It decides
// whether it can run on the device (dropping passes it cannot run, or
// giving up), which rendering paths it serves, where its shadow passes are,
// and which vertex channels its passes read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "External/facetry/Library/ShaderTags.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

class Shader;
class ShaderErrors;

namespace Facetry
{
class Pass;
class PropertySheet;
struct ParserSubShader;

// Rendering paths: 1 vertex-lit, 2 vertex-lit with light maps, 4 forward,
// 8 deferred pre-pass.
enum RenderingPathBits
{
    kPathVertexLit = 1,
    kPathVertexLitLightmaps = 2,
    kPathForward = 4,
    kPathPrePass = 8
};

class SubShader
{
public:
    SubShader();
    // Shares the source's passes; paths, flags and queue start cleared
    // (PostLoad works them out again).
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    static SubShader* CreateFromSubShader(const SubShader& other);
    // Null when a use-pass of it finds no pass (or is malformed).
    static SubShader* CreateFromParsedSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                                bool baked, ShaderErrors& errors, Shader* shader);

    void MainThreadCleanup();
    // Appends (with a reference each) the passes named exactly name.
    void FindNamedPasses(const std::string& name, dynamic_array<Pass*>& out) const;
    void CollectChannels(const PropertySheet* sheet);
    bool IsSubShaderSupported(const PropertySheet* sheet);
    // Puts pass in front of the others (the shader asset's default pass).
    void InsertDefaultPass(Pass* pass);
    void PostLoad();

    // Appends a pass, taking over the caller's reference.
    void AddPass(Pass* pass);
    int GetValidPassCount() const { return m_ValidPassCount; }
    int GetTotalPassCount() const { return static_cast<int>(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[index]; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    ShaderTagMap& GetTags() { return m_Tags; }
    // -1 when the tag is absent.
    int GetTag(int tagID) const;
    unsigned GetChannels() const { return m_Channels; }
    dynamic_array<int>& GetCollectedProperties() { return m_CollectedProperties; }
    const dynamic_array<int>& GetCollectedProperties() const { return m_CollectedProperties; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    unsigned GetRenderingPaths() const { return m_RenderingPaths; }
    bool GetHasForwardAddPass() const { return m_HasForwardAddPass; }
    bool GetSupportsFullForwardShadows() const { return m_SupportsFullForwardShadows; }
    bool GetNeedsDefaultPass() const { return m_NeedsDefaultPass; }
    bool GetCastsShadows() const { return m_CastsShadows; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int GetShadowCollectorPassIndex() const { return m_ShadowCollectorPass; }
    int GetRenderQueue() const { return m_RenderQueue; }

private:
    dynamic_array<Pass*> m_Passes{kMemDynamicArray};
    int m_ValidPassCount = 0;
    ShaderTagMap m_Tags;
    unsigned m_Channels = 0;
    dynamic_array<int> m_CollectedProperties{kMemDynamicArray};
    int m_LOD = 0;
    unsigned m_RenderingPaths = 0;
    bool m_HasForwardAddPass = false;
    bool m_SupportsFullForwardShadows = false;
    bool m_NeedsDefaultPass = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPass = -1;
    int m_ShadowCollectorPass = -1;
    int m_RenderQueue = -1;
};

// The first pass (among the counted ones) whose light mode tag names the
// light mode in any case; -1 when none.
int FindLightModePass(const SubShader* subShader, int lightMode);
}  // namespace Facetry
