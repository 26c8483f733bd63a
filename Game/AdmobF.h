// AdmobF: the game's thin wrapper over the ads package that shows one
// banner at the bottom centre outside the race. No advertising network is
// reachable here, so the package is a small one of ours that keeps what
// the game asked of it (the test devices, the banner, its unit, size,
// position and visibility); the screens draw a placeholder strip where a
// visible banner would be.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class AdmobF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AdmobF, vx::ScriptObject)

    // Registers the device's unique identifier as a test device when
    // gRegisterTestDevice is set (a developer's setting, off by default: a
    // player's device is no test device); the ad unit given is not used.
    static void Admob_init(const vx::String& lAdmobKey);
    static inline bool gRegisterTestDevice = false;
    // The placeholder strip of a visible banner, at the bottom centre.
    static void Draw_Banner();
    // The strip's picture, loaded by the screens' start.
    static inline vx::Ref<vx::ScriptObject> TexAD_strip;
    // Logs the unit and creates the banner for PubF.gAdmobID, landscape
    // full width (size 5) at the bottom centre (position 5); the position
    // given is not used.
    static void Admob_createBanner(int32_t lPos);
    static void Admob_showBanner();
    static void Admob_destroyBanner();
    static void Admob_refreshAd();

    // The ads package: one banner at a time.
    struct Package
    {
        std::vector<std::string> testDevices;
        bool banner = false;
        bool visible = false;
        std::string unit;
        int32_t size = 0;
        int32_t position = 0;
    };
    static Package& AdsPackage();
};
