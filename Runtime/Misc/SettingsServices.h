// The graphics and screen services that the settings managers call: the
// device capabilities and texture limits, the level-of-detail group manager
// and the screen's resolution requests. The graphics layer and the
// application shell install an implementation at start-up; until one is
// installed there is no graphics device, no sRGB support, no level-of-detail
// group manager and no screen, and the calls do nothing.
#pragma once

struct ScreenResolutionRequest
{
    // Each -1 when nothing is pending.
    int width = -1;
    int height = -1;
    int fullScreen = -1;
    int refreshRate = -1;
};

class SettingsServicesHook
{
public:
    virtual ~SettingsServicesHook() = default;

    virtual bool IsGfxDevice() = 0;
    // The device capabilities' sRGB flag.
    virtual bool HasSRGBReadWrite() = 0;
    virtual void SetAnisoLimit(int mode) = 0;
    virtual void SetMasterTextureLimit(int mipmapLevelsToSkip, bool reloadTextures) = 0;

    virtual bool HasLODGroupManager() = 0;
    virtual void SetLODBias(float bias) = 0;
    virtual void SetMaximumLODLevel(int level) = 0;

    // false when there is no screen manager.
    virtual bool HasScreenManager() = 0;
    virtual ScreenResolutionRequest GetRequestedResolution() = 0;
    // The screen's current width, height, full-screen flag and refresh rate.
    virtual ScreenResolutionRequest GetCurrentResolution() = 0;
    virtual void RequestResolution(int width, int height, bool fullScreen, int refreshRate) = 0;
};

SettingsServicesHook* GetSettingsServicesHook();
// Not owned; nullptr removes it.
void SetSettingsServicesHook(SettingsServicesHook* hook);
