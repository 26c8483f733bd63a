// LangF: the server address setting and the class's script registration.
#include "Game/LangF.h"

#include <cstdlib>

vx::String LangF::ServerAddressSetting()
{
    const char* address = std::getenv(kServerAddressVariable);
    return address != nullptr && *address != '\0' ? vx::String(address) : vx::String("127.0.0.1");
}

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
