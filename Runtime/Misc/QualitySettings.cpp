// The quality levels: the six defaults, the clamps of stored levels, the
// chosen level kept in the preferences, and pushing a level's limits to
// textures, level-of-detail groups and the screen.
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/SettingsServices.h"
#include "Runtime/Utilities/GlobalPreferences.h"

// Holds a list of quality levels and one index into it, and turns the indexed level into calls on
// the installed SettingsServicesHook. CheckConsistency repairs list and index after a read, and
// has to come before GetCurrent, which indexes the list without a check. AwakeFromLoad then lets
// the stored preference override the index, while SetCurrentIndex writes that preference. Both end
// in ApplySettings, which pushes the cheap limits and goes on to ApplyExpensiveSettings when the
// caller allows it and the surface settings differ.
const char* const QualitySettings::kQualityPreferenceKey = "VexelGraphicsQuality";

namespace
{
// The nearest supported count at or below the stored one.
int ValidMultisampleCount(int antiAliasing)
{
    // Negative counts also end here as 0; further down, 5 becomes 4 and 100 becomes 8.
    if (antiAliasing <= 1)
        return 0;
    if (antiAliasing <= 3)
        return 2;
    if (antiAliasing <= 7)
        return 4;
    return 8;
}

// Clamped to [1, 4]; 3 is not a supported count and becomes 2.
int ClampToOneTwoOrFour(int value)
{
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

void ClampLevel(QualitySettings::QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampToOneTwoOrFour(level.shadowCascades);
    level.antiAliasing = ValidMultisampleCount(level.antiAliasing);
    // Also turns a NaN distance into 0.
    if (!(level.shadowDistance >= 0.0f))
        level.shadowDistance = 0.0f;
    level.blendWeights = ClampToOneTwoOrFour(level.blendWeights);
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    // Also turns a NaN bias into 0.
    if (!(level.lodBias > 0.0f))
        level.lodBias = 0.0f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}
}  // namespace

// Replaces whatever the list held. Level 0 gets no code of its own: it is the member initialisers
// of QualitySetting, "Fastest", and the other levels state only what differs from their starting
// values.
void QualitySettings::InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels)
{
    levels.assign(kDefaultLevelCount, QualitySetting());

    QualitySetting& fast = levels[1];
    fast.name = "Fast";
    fast.shadowDistance = 20.0f;
    fast.blendWeights = 2;
    fast.textureQuality = 0;
    fast.lodBias = 0.4f;
    fast.particleRaycastBudget = 16;

    QualitySetting& simple = levels[2];
    simple.name = "Simple";
    simple.pixelLightCount = 1;
    simple.shadows = 1;
    simple.shadowDistance = 20.0f;
    simple.blendWeights = 2;
    simple.textureQuality = 0;
    simple.anisotropicTextures = 1;
    simple.lodBias = 0.7f;
    simple.particleRaycastBudget = 64;

    QualitySetting& good = levels[3];
    good.name = "Good";
    good.pixelLightCount = 2;
    good.shadows = 2;
    good.shadowResolution = 1;
    good.shadowCascades = 2;
    good.shadowDistance = 40.0f;
    good.blendWeights = 2;
    good.textureQuality = 0;
    good.anisotropicTextures = 1;
    good.vSyncCount = 1;
    good.softVegetation = true;
    good.lodBias = 1.0f;
    good.particleRaycastBudget = 256;

    QualitySetting& beautiful = levels[4];
    // The copy has to come before the overrides, or it would wipe them out. What isn't set below,
    // such as vSyncCount 1 and shadowCascades 2, comes from "Good", so a change there carries on
    // into this level and, through the next copy, into "Fantastic".
    beautiful = good;
    beautiful.name = "Beautiful";
    beautiful.pixelLightCount = 3;
    beautiful.shadowResolution = 2;
    beautiful.shadowDistance = 70.0f;
    beautiful.blendWeights = 4;
    beautiful.anisotropicTextures = 2;
    beautiful.antiAliasing = 2;
    beautiful.softParticles = true;
    beautiful.lodBias = 1.5f;
    beautiful.particleRaycastBudget = 1024;

    QualitySetting& fantastic = levels[5];
    fantastic = beautiful;
    fantastic.name = "Fantastic";
    fantastic.pixelLightCount = 4;
    fantastic.shadowCascades = 4;
    fantastic.shadowDistance = 150.0f;
    fantastic.lodBias = 2.0f;
    fantastic.particleRaycastBudget = 4096;
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    InitializeDefaultQualitySettings(m_QualitySettings);
}

void QualitySettings::Reset()
{
    Super::Reset();
    InitializeDefaultQualitySettings(m_QualitySettings);
    m_CurrentQuality = kDefaultCurrentQuality;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
    {
        std::vector<QualitySetting> defaults;
        InitializeDefaultQualitySettings(defaults);
        // An empty list gets one level, a copy of default 3 ("Good"), not all six; the clamp below
        // then brings the index to 0.
        m_QualitySettings.assign(1, defaults[kDefaultCurrentQuality]);
    }
    for (QualitySetting& level : m_QualitySettings)
        ClampLevel(level);
    // Must follow the refill above, because the upper bound depends on the final size of the list.
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, LastIndex());
}

// 0 for an empty list, which only exists before the consistency check.
int QualitySettings::LastIndex() const
{
    // The cast comes before the subtraction: an empty list gives -1, raised to 0, where unsigned
    // arithmetic would wrap around.
    return std::max(static_cast<int>(m_QualitySettings.size()) - 1, 0);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The serialized index serves only as the fallback for a missing preference.
    const int stored = GetGlobalIntPreference(kQualityPreferenceKey, m_CurrentQuality);
    // The list may be shorter than when the preference was saved: a stored 5 with three levels
    // becomes 2.
    m_CurrentQuality = stored < 0 ? 0 : std::min(stored, LastIndex());
    // -1 stands for no previous level; with false no resolution request is made during loading.
    ApplySettings(-1, false);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    // Read before the index is overwritten, since ApplySettings compares the old level with the
    // new one.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = std::clamp(index, 0, LastIndex());
    // Stores the clamped value: asking for 9 with six levels saves 5.
    SetGlobalIntPreference(kQualityPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

int QualitySettings::GetMaximumLODLevelInEffect() const
{
    const int level = GetCurrent().maximumLODLevel;
    // With a level value of 0 and a stripped value of 2, the result is 2 while the world plays and
    // 0 otherwise.
    return IsWorldPlaying() ? std::max(level, m_StrippedMaximumLODLevel) : level;
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    // The empty test is needed by itself: LastIndex is 0 for an empty list, so index 0 would pass
    // the range test.
    if (m_QualitySettings.empty() || m_CurrentQuality < 0 || m_CurrentQuality > LastIndex())
        return;
    const QualitySetting& level = GetCurrent();
    SettingsServicesHook* services = GetSettingsServicesHook();
    if (services != nullptr)
    {
        services->SetAnisoLimit(level.anisotropicTextures);
        services->SetMasterTextureLimit(level.textureQuality, true);
        if (services->HasLODGroupManager())
        {
            services->SetLODBias(level.lodBias);
            services->SetMaximumLODLevel(GetMaximumLODLevelInEffect());
        }
    }

    if (!applyExpensiveChanges)
        return;
    const bool hadPrevious = previousIndex >= 0 && previousIndex <= LastIndex();
    const QualitySetting* previous = hadPrevious ? &m_QualitySettings[previousIndex] : nullptr;
    // Without a valid previous level the settings count as changed. Among the defaults, "Good" to
    // "Beautiful" raises antiAliasing from 0 to 2 and goes on, while "Beautiful" to "Fantastic"
    // shares 2 and vSyncCount 1 and stops here.
    if (previous == nullptr || previous->antiAliasing != level.antiAliasing || previous->vSyncCount != level.vSyncCount)
        ApplyExpensiveSettings();
}

void QualitySettings::ApplyExpensiveSettings()
{
    SettingsServicesHook* services = GetSettingsServicesHook();
    if (services == nullptr || !services->HasScreenManager())
        return;
    const ScreenResolutionRequest requested = services->GetRequestedResolution();
    const ScreenResolutionRequest current = services->GetCurrentResolution();
    // Chosen per field, so a pending request isn't lost to the current values: a pending width of
    // 1280 with no pending height on a 1920 by 1080 screen asks for 1280 by 1080.
    const auto pick = [](int pending, int now) { return pending != -1 ? pending : now; };
    services->RequestResolution(pick(requested.width, current.width), pick(requested.height, current.height),
                                pick(requested.fullScreen, current.fullScreen) != 0,
                                pick(requested.refreshRate, current.refreshRate));
}

QualitySettings& GetQualitySettings()
{
    return static_cast<QualitySettings&>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

QualitySettings* GetQualitySettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    // Checks the type before the cast, unlike GetQualitySettings, so an object of another class
    // yields null.
    return IsDerivedFromClass<QualitySettings>(manager) ? static_cast<QualitySettings*>(manager) : nullptr;
}
