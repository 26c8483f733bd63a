// QualitySettings: the named quality levels (lights, shadows, texture
// resolution, anti-aliasing, vertical sync, level-of-detail bias, particle
// raycast budget) and the index of the level in use, remembered across runs
// in the engine preferences; the global manager in slot 11 of the manager
// context.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class QualitySettings : public GlobalGameManager
{
    VX_DECLARE_OBJECT(QualitySettings, GlobalGameManager, 47, false)
    VX_DECLARE_TRANSFER_REDIRECTS(QualitySettings)
public:
    // Starts with the six default levels, as Reset leaves it.
    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override = default;

    struct QualitySetting
    {
        std::string name = "Fastest";
        int pixelLightCount = 0;
        int shadows = 0;
        int shadowResolution = 0;
        int shadowProjection = 1;
        int shadowCascades = 1;
        float shadowDistance = 15.0f;
        int blendWeights = 1;
        int textureQuality = 1;
        int anisotropicTextures = 0;
        int antiAliasing = 0;
        bool softParticles = false;
        bool softVegetation = false;
        int vSyncCount = 0;
        float lodBias = 0.3f;
        int maximumLODLevel = 0;
        int particleRaycastBudget = 4;

        static const char* GetTypeString() { return "QualitySetting"; }

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Align();
            transfer.Transfer(pixelLightCount, "pixelLightCount");
            transfer.Transfer(shadows, "shadows");
            transfer.Transfer(shadowResolution, "shadowResolution");
            transfer.Transfer(shadowProjection, "shadowProjection");
            transfer.Transfer(shadowCascades, "shadowCascades");
            transfer.Transfer(shadowDistance, "shadowDistance");
            transfer.Transfer(blendWeights, "blendWeights");
            transfer.Transfer(textureQuality, "textureQuality");
            transfer.Transfer(anisotropicTextures, "anisotropicTextures");
            transfer.Transfer(antiAliasing, "antiAliasing");
            transfer.Transfer(softParticles, "softParticles");
            transfer.Transfer(softVegetation, "softVegetation");
            transfer.Align();
            transfer.Transfer(vSyncCount, "vSyncCount");
            transfer.Transfer(lodBias, "lodBias");
            transfer.Transfer(maximumLODLevel, "maximumLODLevel");
            transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
            transfer.Align();
        }
    };

    static const char* const kQualityPreferenceKey;
    enum
    {
        kDefaultLevelCount = 6,
        kDefaultCurrentQuality = 3,
    };

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Switches to the level (clamped to the list), remembers it in the
    // preferences and applies it.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    // Pushes the current level's texture and level-of-detail limits; with
    // applyExpensiveChanges, recreates the drawing surface when the
    // multisample count or vertical sync differ from the previous level's.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    void ApplyExpensiveSettings();

    int GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    std::vector<QualitySetting>& GetQualitySettings() { return m_QualitySettings; }
    float GetShadowDistanceForRendering() const { return GetCurrent().shadowDistance; }
    // The level's maximum LOD, never below what the build stripped while
    // the world plays.
    int GetMaximumLODLevelInEffect() const;
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    static void InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(5);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }

private:
    int LastIndex() const;

    int m_CurrentQuality = kDefaultCurrentQuality;
    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
};

// The manager in slot 11; it must exist.
QualitySettings& GetQualitySettings();
// The manager in slot 11, or null before the settings are loaded.
QualitySettings* GetQualitySettingsPtr();
