// Facetry::IntShader: the run-time form of a parsed shader: its
// sub-shaders in order of preference, its default property values, its
// fallback and dependencies, and what it works out after loading: the
// active sub-shader, one sub-shader per rendering path, the render queue
// and whether projectors skip it. Built from the parse records here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

class Shader;
class ShaderErrors;

namespace Facetry
{
class PropertySheet;
class SubShader;
struct ParserShader;

// "BACKGROUND" 1000, "GEOMETRY" 2000, "ALPHATEST" 2450, "TRANSPARENT" 3000,
// "OVERLAY" 4000 (any case), optionally followed by a signed offset; false
// (queue untouched) when the text starts with no queue name.
bool ParseQueueAndOffset(const std::string& text, int& queue);

class IntShader
{
public:
    IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;
    ~IntShader();

    // Never null: the default properties, sub-shaders (those whose passes
    // used from other shaders are missing are dropped), fallback and
    // linking against the device.
    static IntShader* CreateFromParsedShader(const ParserShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                             bool baked, ShaderErrors& errors, Shader* shader);

    void ResolveFallback(const ParserShader& parsed, Shader* shader, std::vector<PPtr<Shader>>& dependencies,
                         bool baked, ShaderErrors& errors);
    void LinkShader(std::vector<PPtr<Shader>>& dependencies, bool baked, ShaderErrors& errors);
    // Sub-shader post-load, active sub-shader and rendering paths under the
    // level-of-detail limit, queue and projector flag. Needs a sub-shader.
    void PostLoad();
    void MainThreadCleanup();

    // The tag's value id in the active sub-shader (only), or in the first
    // sub-shader that has it; -1 when none.
    int GetTag(int tagID, bool activeSubShaderOnly) const;
    // The shader name of the first dependency of that name, or null.
    const std::string* GetDependency(const std::string& name) const;
    int GetRenderQueue(int subShaderIndex) const;
    int GetRenderQueue() const { return m_RenderQueue; }
    // A copy of the default properties; the caller owns it.
    PropertySheet* MakeProperties() const;
    void CreateStateBlocksForKey(uint32_t key, const PropertySheet* sheet);

    const std::vector<SubShader*>& GetSubShaders() const { return m_SubShaders; }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    int GetSubShaderIndexForPath(int path) const { return m_SubShaderIndexForPath[path]; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    const PropertySheet& GetProperties() const { return *m_Properties; }
    const dynamic_array<int>& GetPropsAffectingStateBlocks() const { return m_PropsAffectingStateBlocks; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    const std::string& GetCustomEditorName() const { return m_CustomEditorName; }
    const std::vector<std::pair<std::string, std::string>>& GetDependencies() const { return m_Dependencies; }
    // Takes over a sub-shader (tests and construction).
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }

private:
    std::vector<SubShader*> m_SubShaders;
    int m_SubShaderIndexForPath[4] = {-1, -1, -1, -1};
    int m_ActiveSubShader = 0;
    int m_RenderQueue = 2000;
    int m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    dynamic_array<int> m_PropsAffectingStateBlocks{kMemDynamicArray};
    PropertySheet* m_Properties = nullptr;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
};
}  // namespace Facetry
