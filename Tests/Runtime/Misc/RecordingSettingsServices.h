// A stand-in for the graphics and screen services of the settings managers:
// answers from its fields and records what the managers push. The services
// it replaces come back when it goes.
#pragma once

#include <vector>

#include "Runtime/Misc/SettingsServices.h"

// Sits in the global services hook for as long as it lives, so settings code that goes through the
// hook reaches this object. A test steers the answers by setting public fields and reads the
// pushes from public vectors, which grow by one entry per call, in call order. Instances that
// overlap must end in reverse order, because each puts back the hook it found.
class RecordingSettingsServices : public SettingsServicesHook
{
public:
    // The old hook is read in the initialiser list, before the body installs this object; the
    // other way round it would restore itself.
    RecordingSettingsServices() : m_Replaced(GetSettingsServicesHook()) { SetSettingsServicesHook(this); }
    ~RecordingSettingsServices() override { SetSettingsServicesHook(m_Replaced); }

    bool IsGfxDevice() override { return gfxDevice; }
    bool HasSRGBReadWrite() override { return sRGB; }
    void SetAnisoLimit(int mode) override { anisoLimits.push_back(mode); }
    void SetMasterTextureLimit(int levels, bool reload) override
    {
        // Both lists grow together, so the same position in each belongs to one call.
        textureLimits.push_back(levels);
        textureReloads.push_back(reload);
    }
    bool HasLODGroupManager() override { return lodGroupManager; }
    void SetLODBias(float bias) override { lodBiases.push_back(bias); }
    void SetMaximumLODLevel(int level) override { maximumLODLevels.push_back(level); }
    bool HasScreenManager() override { return screenManager; }
    ScreenResolutionRequest GetRequestedResolution() override { return requested; }
    ScreenResolutionRequest GetCurrentResolution() override { return current; }
    void RequestResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
        // The flag is stored as 1 or 0 because the request struct keeps it as a number, which can
        // also be -1 for unset.
        requests.push_back({width, height, fullScreen ? 1 : 0, refreshRate});
    }

    bool gfxDevice = true;
    bool sRGB = false;
    bool lodGroupManager = true;
    bool screenManager = true;
    ScreenResolutionRequest requested;
    ScreenResolutionRequest current{1136, 640, 1, 60};

    std::vector<int> anisoLimits;
    std::vector<int> textureLimits;
    std::vector<bool> textureReloads;
    std::vector<float> lodBiases;
    std::vector<int> maximumLODLevels;
    std::vector<ScreenResolutionRequest> requests;

private:
    SettingsServicesHook* m_Replaced;
};
