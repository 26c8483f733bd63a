// LangF: the server address and port settings and the class's script
// registration.
#include "Game/LangF.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Runs while gSysIPAddress is initialised at program start, so a later change to the environment
// doesn't reach that field.
vx::String LangF::ServerAddressSetting()
{
    const char* address = std::getenv(kServerAddressVariable);
    // A variable set to an empty string counts as unset.
    return address != nullptr && *address != '\0' ? vx::String(address) : vx::String("127.0.0.1");
}

int32_t LangF::ServerBasePortSetting()
{
    const char* text = std::getenv(kServerPortVariable);
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an older error would
    // reject a good value.
    errno = 0;
    const long base = std::strtol(text, &end, 10);
    // Text without digits leaves end at its start, and "18000x" leaves it at the x, so both fail
    // the *end test.
    if (errno == 0 && *end == '\0' && base >= 1 && base <= kHighestBasePort)
        return int32_t(base);
    // The fields read it as the program starts: one line, not five.
    static bool named = false;
    if (!named)
        std::fprintf(stderr, "%s=%s is not a base port from 1 to %d: the game's own ports are used\n",
                     kServerPortVariable, text, int(kHighestBasePort));
    named = true;
    return 0;
}

int32_t LangF::ServerPortSetting(int32_t offset, int32_t gamePort)
{
    const int32_t base = ServerBasePortSetting();
    // Zero is free to mean "no base" because accepted bases start at 1; base 20000 with offset 15
    // gives 20015.
    return base != 0 ? base + offset : gamePort;
}

// Replaces the ports chosen at start-up without checking the range, so the caller must keep base
// within 1 to kHighestBasePort.
void LangF::UseServerBasePort(int32_t base)
{
    gDefaultLoginPort = base + kLoginPortOffset;
    gDefaultRecordPort = base + kRecordPortOffset;
    gDefaultBuyHorsePort = base + kBuyHorsePortOffset;
    gDefaultOtherPort = base + kOtherPortOffset;
    gDefaultRacingPort = base + kRacingPortOffset;
}

// Lists the mutable fields only; the constants and setting helpers stay out of the registration.
VX_REGISTER_CLASS(LangF, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gDefaultVersion);
    VX_FIELD(gDefaultLang);
    VX_FIELD(gOpenJockey);
    VX_FIELD(gSpecialLOCID);
    VX_FIELD(gSysIPAddress);
    VX_FIELD(gFBAppID);
    VX_FIELD(gFBDspName);
    VX_FIELD(gFBiconLink);
    VX_FIELD(gFBiconDirectLink);
    VX_FIELD(gIOSDownloadLink);
    VX_FIELD(gDefaultLoginPort);
    VX_FIELD(gDefaultBuyHorsePort);
    VX_FIELD(gDefaultRecordPort);
    VX_FIELD(gDefaultOtherPort);
    VX_FIELD(gDefaultRacingPort);
}
