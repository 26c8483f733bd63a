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

    // So are its ports: the environment variable VEXEL_GAME_SERVER_PORT
    // names a base port, from which the services' default ports follow as
    // the local game server lays them out with --port (log-in from the
    // base, record, buy-horse, other and racing 10, 15, 20 and 25 ports
    // after it); unset, the game's own ports. A value that is no base port
    // (1 to 65506: the block must end at 65535) is named on standard error
    // once and the game's own ports are used.
    static constexpr const char* kServerPortVariable = "VEXEL_GAME_SERVER_PORT";
    static constexpr int32_t kLoginPortOffset = 0;
    static constexpr int32_t kRecordPortOffset = 10;
    static constexpr int32_t kBuyHorsePortOffset = 15;
    static constexpr int32_t kOtherPortOffset = 20;
    static constexpr int32_t kRacingPortOffset = 25;
    static constexpr int32_t kHighestBasePort = 65506;
    // The base port the setting names, 0 when it names none (read afresh).
    static int32_t ServerBasePortSetting();
    // The default port of the service at this offset, the game's own port
    // when the setting names no base.
    static int32_t ServerPortSetting(int32_t offset, int32_t gamePort);
    // Lays the five default ports out from a base port.
    static void UseServerBasePort(int32_t base);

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
    static inline int32_t gDefaultLoginPort = ServerPortSetting(kLoginPortOffset, 18001);
    static inline int32_t gDefaultBuyHorsePort = ServerPortSetting(kBuyHorsePortOffset, 16001);
    static inline int32_t gDefaultRecordPort = ServerPortSetting(kRecordPortOffset, 18011);
    static inline int32_t gDefaultOtherPort = ServerPortSetting(kOtherPortOffset, 12001);
    static inline int32_t gDefaultRacingPort = ServerPortSetting(kRacingPortOffset, 6001);
};
