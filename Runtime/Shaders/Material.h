// Vexel::Material: binds a shader to the values of its properties; every
// draw sets up a pass of its shader with them (SetPass). Values live twice:
// the saved view written to files (VexelPropertySheet), which survives a
// change of shader, and the run-time sheet passes read, rebuilt from the
// shader's defaults and the saved view. The material's keywords are switched
// on around every pass set-up, and three hashes of its values let the device
// reuse state objects and the shadow loops batch draws. Creation, private
// copies and single-property access are here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/VexelPropertySheet.h"

class ChannelAssigns;

namespace Facetry
{
class PropertySheet;
}

namespace Vexel
{
class Material : public NamedObject
{
    VX_DECLARE_OBJECT(Material, NamedObject, 21, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Material)
public:
    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override;

    // --- creation (hide flags 13 mark the engine's own) ---
    static Material* CreateMaterial(Shader* shader, int hideFlags, bool fromScript = false);
    static Material* CreateMaterial(const Material& source, int hideFlags, bool fromScript = false);
    static Material* GetDefault();
    // Forgets the default materials (the object model shuts down).
    static void CleanupClass();
    static Material* GetDefaultDiffuseMaterial();
    // The owner's private copy of material (named " (Instance)" after it);
    // the same copy for the same owner. A procedural material's copy is a
    // clone of its own class.
    static Material* GetInstantiatedMaterial(Material* material, Object* owner, bool allowInEditMode);
    // Procedural materials (class 185) live in a library above this one,
    // which installs how they clone themselves; null uninstalls it.
    static constexpr int kProceduralMaterialClassID = 185;
    typedef Material* (*CloneFunction)(Material& source);
    static void SetProceduralMaterialClone(CloneFunction clone);
    void CopyPropertiesFromMaterial(Material& other);
    void ApplyMaterialPropertyDrawers() {}

    // --- shader and sheet ---
    Shader* GetShader() const;
    void SetShader(Shader* shader);
    void BuildProperties();
    void ClearProperties();
    const Facetry::PropertySheet* GetProperties();
    Facetry::PropertySheet* GetWritableProperties();
    void AddDefaultShaderPropertiesToSavedProperties();

    // --- keywords, queue, tags ---
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    const ShaderKeywordSet& GetShaderKeywordSet() const { return m_ShaderKeywordSet; }
    void BuildShaderKeywordSet();
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetPassCount() const;
    std::string GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const;

    // --- passes ---
    const ChannelAssigns* SetPass(int pass, int subShader = 0, bool = true);
    const ChannelAssigns* SetPassWithShader(int pass, Shader* shader, int subShader);
    const ChannelAssigns* SetShadowCasterPass(int subShader);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader* shader, int subShader);
    const ChannelAssigns* SetShadowCollectorPass(int subShader);
    const ChannelAssigns* SetShadowCollectorPassWithShader(Shader* shader, int subShader);

    // --- hashes and cached state ---
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(Facetry::FastPropertyName name);
    void InvalidateDisplayLists();
    uint32_t GetStateKey() const { return m_StateKey; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    bool GetPropertiesChanged() const { return m_PropertiesChanged; }
    // The texture environments of the run-time sheet point here when a
    // bound texture's scale or bias changes.
    void SetPropertiesChanged() { m_PropertiesChanged = true; }

    // --- properties ---
    void SetFloat(Facetry::FastPropertyName name, float value);
    float GetFloat(Facetry::FastPropertyName name);
    void SetColor(Facetry::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Facetry::FastPropertyName name, int component, float value);
    ColorRGBAf GetColor(Facetry::FastPropertyName name);
    void SetMatrix(Facetry::FastPropertyName name, const Matrix4x4f& matrix);
    void SetTextureOffset(Facetry::FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(Facetry::FastPropertyName name, const Vector2f& scale);
    void SetTextureScaleAndOffsetIndexed(Facetry::FastPropertyName name, int component, float value);
    bool HasProperty(Facetry::FastPropertyName name);
    // The saved texture of that property takes the texture (null clears
    // it) when the material saves one; a material with a loaded shader
    // also binds it in its run-time sheet.
    void SetTexture(Facetry::FastPropertyName name, Texture* texture);
    // The saved texture of that property; null when there is none.
    Texture* GetTexture(Facetry::FastPropertyName name) const;

    const VexelPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    VexelPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }
    int GetOwnerInstanceID() const { return m_Owner; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Saves g_ShaderKeywords, ORs the material's in, restores at the end.
    class KeywordScope
    {
    public:
        explicit KeywordScope(const ShaderKeywordSet& keywords) : m_Saved(g_ShaderKeywords)
        {
            g_ShaderKeywords |= keywords;
        }
        ~KeywordScope() { g_ShaderKeywords = m_Saved; }
        KeywordScope(const KeywordScope&) = delete;
        KeywordScope& operator=(const KeywordScope&) = delete;

    private:
        ShaderKeywordSet m_Saved;
    };

    void ReleaseSheet();
    void EnsureProperties();
    // The shader, or the error shader when it does not resolve.
    Shader* GetShaderOrDefault() const;
    Shader* ResolveShader() const;
    // The shader's shadow caster (or collector) pass of the sub-shader,
    // applied under the material's keywords.
    const ChannelAssigns* ApplyShadowPass(Shader* shader, int subShader, bool caster);

    PPtr<Shader> m_Shader;
    Facetry::PropertySheet* m_PropertySheet = nullptr;
    bool m_PropertiesChanged = false;
    int m_CustomRenderQueue = -1;
    int m_Owner = 0;
    VexelPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKey = 0;
};

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsWriting())
        AddDefaultShaderPropertiesToSavedProperties();
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
}  // namespace Vexel
