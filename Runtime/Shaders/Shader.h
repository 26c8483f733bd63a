// Shader: the shader asset, a text asset whose script is Facetry source.
// The text is parsed when the asset is awoken (or a script is assigned)
// into a run-time shader. A shader whose text cannot be used borrows the
// run-time shader of the built-in error shader, so everything that refers
// to it still draws. The asset keeps its first shadow passes, the shaders
// its text named (for baked lookups), and offers the process-wide default
// and screen-clear shaders, the per-frame switch of shaders whose programs
// failed and the re-parse of every shader when the device reloads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class ChannelAssigns;

namespace Facetry
{
class IntShader;
class Pass;
class PropertySheet;
}

class Shader : public TextAsset
{
    VX_DECLARE_OBJECT(Shader, TextAsset, 48, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Shader)
public:
    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    const char* GetName() const override { return m_ShaderName.c_str(); }
    using TextAsset::SetScript;
    // Parses the text at once; whether the result is supported.
    bool SetScript(const std::string& script) override;
    const std::string& GetScriptClassName() const override { return m_ShaderName; }

    void Parse(const char* text, size_t length);
    void PostLoad();

    bool IsSupported() const;
    Facetry::IntShader* GetRuntimeShader() const { return m_RuntimeShader; }
    Facetry::PropertySheet* MakeProperties() const;
    const ChannelAssigns* SetPass(int subShader, int pass, uint32_t stateKey, const Facetry::PropertySheet* sheet);
    int GetActiveSubShaderIndex() const;
    Facetry::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Facetry::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    Facetry::Pass* GetShadowCasterPassToUse(int subShader) const;
    Facetry::Pass* GetShadowCollectorPassToUse(int subShader) const;
    int GetSubShaderWithTagValue(int tagID, int valueID) const;
    Shader* GetDependency(const std::string& name);

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetNeedsParsing() const { return m_NeedsParsing; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The built-in "Internal-ErrorShader.shader" (null while missing; the
    // fetch is retried on every call).
    static Shader* GetDefault();
    static void LoadDefaultShaders() { GetDefault(); }
    static Shader* GetScreenClearShader();
    static void UnloadDefaultFacetryShader();
    static void DeleteAllShaders(std::vector<int>& ids);
    static void RecreateAllShaders(const std::vector<int>& ids);
    static void ReloadAllShaders();
    static void InvalidateAllDisplayLists();
    static void MarkShaderHasErrors(Shader* shader);
    static void HandleShadersWithErrors();
    static Facetry::IntShader* GetDefaultRuntimeShader();

private:
    Facetry::IntShader* m_RuntimeShader = nullptr;
    Facetry::Pass* m_ShadowCasterPass = nullptr;
    Facetry::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
};

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // Written shaders are always baked: their names resolve through their
    // dependency list.
    bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
    if (transfer.IsReading())
        m_ShaderIsBaked = baked;
}

// The light mode pass (by its tag's name, any case) of any sub-shader.
Facetry::Pass* FindLightModePass(Facetry::IntShader* runtime, int lightMode);
// Shuts the shader library down (engine clean-up).
void CleanupShaders();
// The shader statics of the runtime: the device's reload of every shader
// and the frame's switch of shaders whose programs failed are hooked up,
// and the failed list and the error shader's fallback are let go.
void StaticInitializeShader();
void StaticDestroyShader();
