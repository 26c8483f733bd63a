// LangF: the game's deployment configuration, all class-level: language
// rules, the game server's address, one default port per server service
// and the fields of the game's social-network posts.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class LangF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(LangF, vx::ScriptObject)

    // The game server's address is a deployment setting: the environment
    // variable VEXEL_GAME_SERVER_ADDRESS, else the local game server.
    static constexpr const char* kServerAddressVariable = "VEXEL_GAME_SERVER_ADDRESS";
    static vx::String ServerAddressSetting();

    static inline bool gDefaultVersion = true;
    static inline int32_t gDefaultLang = 2;
    static inline bool gOpenJockey = true;
    static inline int32_t gSpecialLOCID = 0;
    static inline vx::String gSysIPAddress = ServerAddressSetting();
    static inline vx::String gFBAppID = "100000000000000";
    static inline vx::String gFBDspName = "Stalwind Racing";
    static inline vx::String gFBiconLink = "http://127.0.0.1/icon_512x512.png";
    static inline vx::String gFBiconDirectLink = "http://127.0.0.1/";
    static inline vx::String gIOSDownloadLink = "http://127.0.0.1/store";
    static inline int32_t gDefaultLoginPort = 18001;
    static inline int32_t gDefaultBuyHorsePort = 16001;
    static inline int32_t gDefaultRecordPort = 18011;
    static inline int32_t gDefaultOtherPort = 12001;
    static inline int32_t gDefaultRacingPort = 6001;
};
