// DataProcF's fields, the connect bar and its dispatcher, the table of
// request codes with their builders and parsers, and the script
// registration.
#include "Game/DataProcF.h"

#include <iterator>

#include "Game/GameEngine.h"
#include "Game/NetF.h"
#include "Game/RunV.h"

namespace
{
using D = DataProcF;

// One request code: its builder and its parser. Codes that share a
// builder or parser tell one another apart by DataProcF.gConnectType.
struct Route
{
    // Compared as a whole text, so "U02" and "U02A" are two separate codes, not a code and its
    // prefix.
    const char16_t* code;
    // Builders and parsers are static members, so plain function pointers hold them and no object
    // is needed for the call.
    void (*builder)();
    void (*parser)(const vx::String&);
};

// No code appears twice, so the order of the rows does not matter. U02 and U02A, R01 and R02, R03
// and R04, R06 and R07, and R13 and R14 share their functions. The dispatcher does not pass the
// code on, so gConnectType must still hold the requested one when such a function runs. A row here
// is all that CallBuilder and CallParser need to reach a new request.
const Route kRoutes[] = {
    {u"U01", &D::UserLogin, &D::Result_UserLogin},
    {u"U02", &D::RefreshUser, &D::Result_RefreshUser},
    {u"U02A", &D::RefreshUser, &D::Result_RefreshUser},
    {u"U03", &D::RegisterUserInfo, &D::Result_RegisterUserInfo},
    {u"U04", &D::getUserGiftHorse, &D::Result_getUserGiftHorse},
    {u"U05", &D::TransferHorse, &D::Result_TransferHorse},
    {u"U06", &D::UpdateUserLocation, &D::Result_UpdateUserLocation},
    {u"B01", &D::BuyHorse, &D::Result_BuyHorse},
    {u"B02", &D::BuyHorseFromGift, &D::Result_BuyHorseFromGift},
    {u"B03", &D::KeyCodeToHorse, &D::Result_KeyCodeToHorse},
    {u"E01", &D::getEvents, &D::Result_getEvents},
    {u"M01", &D::MsgUserCount, &D::Result_MsgUserCount},
    {u"M02", &D::MsgSend, &D::Result_MsgSend},
    {u"H01", &D::GroupOpen, &D::Result_GroupOpen},
    {u"R01", &D::getRanking, &D::Result_Ranking},
    {u"R02", &D::getRanking, &D::Result_Ranking},
    {u"R03", &D::getChampRanking, &D::Result_ChampRanking},
    {u"R04", &D::getChampRanking, &D::Result_ChampRanking},
    {u"R05", &D::getChampHistory, &D::Result_ChampHistory},
    {u"R06", &D::getCupChampRanking, &D::Result_CupChampRanking},
    {u"R07", &D::getCupChampRanking, &D::Result_CupChampRanking},
    {u"R08", &D::getCupChampHistory, &D::Result_CupChampHistory},
    {u"R09", &D::StartCupChamp, &D::Result_StartCupChamp},
    {u"R10", &D::getTempCupChamp, &D::Result_getTempCupChamp},
    {u"R13", &D::getHorseChampRanking, &D::Result_HorseChampRanking},
    {u"R14", &D::getHorseChampRanking, &D::Result_HorseChampRanking},
    {u"G01", &D::getFriendList, &D::Result_getFriendList},
    {u"G02", &D::getFriendRecordTime, &D::Result_getFriendRecordTime},
    {u"G03", &D::FriendAdd, &D::Result_FriendAdd},
    {u"G04", &D::FriendDelete, &D::Result_FriendDelete},
    {u"G05", &D::FriendRegisterFB, &D::Result_FriendRegisterFB},
    {u"R11", &D::OnlineRacingAI, &D::Result_OnlineRacingAI},
    {u"R12", &D::OnlineRaceCardAI, &D::Result_OnlineRaceCardAI},
    {u"R15", &D::RacingSaveRunAI, &D::Result_RacingSaveRunAI},
    {u"R16", &D::RacingGetRunAI, &D::Result_RacingGetRunAI},
    {u"D01", &D::CheckDataSave, &D::Result_CheckDataSave},
    {u"D02", &D::UserRaceResult, &D::Result_UserRaceResult},
    {u"W01", &D::WinHorseSch, &D::Result_WinHorseSch},
    {u"W02", &D::WinHorseRegister, &D::Result_WinHorseRegister},
    {u"W03", &D::WinHorseRace, &D::Result_WinHorseRace},
    {u"W04", &D::WinHorseResult, &D::Result_WinHorseResult},
    {u"W05", &D::WinHorseSemi1Group, &D::Result_WinHorseSemi1Group},
    {u"W06", &D::WinHorseSemi2Group, &D::Result_WinHorseSemi2Group},
};

// The result points into the static table, so it stays valid for the whole run and is not the
// caller's to free. A code without a row gives null, which both callers turn into false.
const Route* FindRoute(const vx::String& code)
{
    for (const Route& route : kRoutes)
        if (code.View() == route.code)
            return &route;
    return nullptr;
}

vx::Ref<vx::ScriptObject> LoadImage(const char* name)
{
    // Without a resource loader the image is null, and the bar code carries on with that.
    const auto& load = GetGameEngine().resourcesLoad;
    return load ? load(name) : nullptr;
}

void SetColor(float r, float g, float b, float a)
{
    // An unset callback tests false, so without a GUI the call does nothing.
    if (const auto& set = D::Painter().setColor)
        set(r, g, b, a);
}

void DrawImage(const vx::Ref<vx::ScriptObject>& image, int32_t x, int32_t y)
{
    // The image is handed on unchecked and may be null, so a drawImage callback has to cope with
    // that.
    if (const auto& draw = D::Painter().drawImage)
        draw(image, x, y);
}

// The bar's two images, loaded when the bar finds none: every screen's
// start lets them go, and a screen that shows the bar while it waits for
// something else may draw it before any exchange of its own has loaded
// them; a bar without its images is no sign of waiting at all.
void LoadBarImages()
{
    // One image stands for both, as they are loaded together. If the load gave null, the next call
    // tries again.
    if (D::TexTB_transfer)
        return;
    D::TexTB_transfer = LoadImage("TB_transfer");
    D::TexTB_transfer_arrow = LoadImage("TB_transfer_arrow");
}
}

ConnectBarPainter& DataProcF::Painter()
{
    // Built on first use, so callbacks can be installed at any point of start-up. ClassInit does
    // not reset it: callbacks set by one test stay for the next.
    static ConnectBarPainter painter;
    return painter;
}

bool DataProcF::CallBuilder(const vx::String& lConnectType)
{
    const Route* route = FindRoute(lConnectType);
    if (route == nullptr)
        return false;
    // The row was found before the builder starts, so a builder that changes gConnectType does not
    // disturb this call.
    route->builder();
    return true;
}

bool DataProcF::CallParser(const vx::String& lConnectType, const vx::String& lData)
{
    const Route* route = FindRoute(lConnectType);
    if (route == nullptr)
        return false;
    route->parser(lData);
    return true;
}

void DataProcF::Draw_ConnectBar()
{
    // An interval of exactly 0 marks a new exchange, so whoever starts one must set it back to 0.
    // The first frame with elapsed time moves it off 0.
    if (gConnectBarInterval == 0)
    {
        // The flag is still true from the previous exchange. Left so, Connect_Process would skip
        // the build and process an outcome for a request that was not sent.
        gTCPAlreadySend = false;
        LoadBarImages();
    }
    // Drawing comes first, so the bar is still on screen in the frame that ends the exchange, and
    // the colour reset in Draw_ConnectBar2 does not undo the fade colour set in Connect_Process.
    Draw_ConnectBar2(RunV::gTimeElapsed);
    Connect_Process();
}

// Draws and animates the bar without touching the interval, the request or the transport, so it
// can also serve a wait that is not an exchange.
void DataProcF::Draw_ConnectBar2(float lTimeElapsed)
{
    LoadBarImages();
    SetColor(1, 1, 1, 1);
    // Both stay 0 when no imageSize callback is set.
    int32_t width = 0, height = 0;
    if (const auto& size = Painter().imageSize)
        size(TexTB_transfer, width, height);
    DrawImage(TexTB_transfer, (860 - width) / 2, (640 - height) / 2);
    // The arrow clock runs up to 1000 and restarts at 0, dropping the overshoot: 990 plus a frame
    // of 16 gives 1006, which becomes 0.
    gShowConnectBarArrow += lTimeElapsed;
    if (gShowConnectBarArrow >= 1000)
        gShowConnectBarArrow = 0;
    DrawImage(TexTB_transfer_arrow, 350, 342);
    static const float kThresholds[] = {200, 400, 600, 800};
    // The arrow at 350 is always drawn and up to four more join it from left to right. At 450 the
    // thresholds 200 and 400 are passed, so arrows stand at 350, 375 and 400; from just above 800
    // all five show.
    for (int32_t k = 0; k < 4; ++k)
        if (gShowConnectBarArrow > kThresholds[k])
            DrawImage(TexTB_transfer_arrow, 375 + 25 * k, 342);
    // Goes back to the game's default colour, not to the one that was set before the bar.
    const VexelEngine::Color& colour = PubF::gDefaultColor;
    SetColor(colour.r, colour.g, colour.b, colour.a);
}

// Works in two stages told apart by gTCPAlreadySend: first the delay that ends in the build, then
// one look at the transport per call. It does not block, so it has to be called every frame until
// gShowConnectBar is cleared.
void DataProcF::Connect_Process()
{
    if (!gTCPAlreadySend)
    {
        if (gConnectBarInterval >= 1000)
            return;
        // The alpha follows the time before this frame is added: 0 on the first call, 0.25 at an
        // interval of 250.
        SetColor(1, 1, 1, gConnectBarInterval / 1000);
        gConnectBarInterval += RunV::gTimeElapsed;
        // Tested again after the addition, so the builder runs once, in the very frame that
        // reaches 1000. With frames of 16, 62 calls give 992 and the 63rd, at 1008, builds; a
        // single frame of 1200 builds at once.
        if (gConnectBarInterval >= 1000)
        {
            CallBuilder(gConnectType);
            gTCPAlreadySend = true;
        }
        // The transport is first looked at in the next call, even when the request went out in
        // this one.
        return;
    }
    // Status 0 means idle. The error number is read after that, when the exchange is over.
    if (NetF::gNetStatus.load() == 0)
    {
        // The code is passed by reference to the field itself: if gConnectType changes during
        // DataProcess, lConnectType changes with it.
        DataProcess(gConnectType, NetF::gNetError.load());
        // Cleared last, so a value that DataProcess or a parser gives this flag does not survive.
        // The sent flag stays true, and another call with the transport idle would process the
        // outcome again.
        gShowConnectBar = false;
    }
}

void DataProcF::ClassInit()
{
    TexTB_transfer = nullptr;
    TexTB_transfer_arrow = nullptr;
    gShowConnectBar = false;
    gConnectBarInterval = 0;
    gConnectType = "";
    gConnectCheckKey = kPlaceholderCheckKey;
    gConnectTime = "";
    gShowConnectBarArrow = 0;
    gLoginPort = 0;
    gBuyHorsePort = 0;
    gRecordPort = 0;
    gOtherPort = 0;
    gRacingPort = 0;
    gRacingIP = "";
    gRacingRunIP = "";
    gTCPAlreadySend = false;
}

namespace
{
// Runs ClassInit during static initialisation. The header's inline fields are defined earlier in
// this source, so they are constructed before ClassInit assigns them.
const bool kDataProcFClassInitialised = (DataProcF::ClassInit(), true);
}

VX_REGISTER_CLASS(DataProcF, "", "Assembly-CSharp.dll")
{
    (void)kDataProcFClassInitialised;
    VX_METHOD(Draw_ConnectBar);
    VX_METHOD(Draw_ConnectBar2);
    VX_METHOD(Connect_Process);
    VX_METHOD(DataProcess);
    VX_METHOD(FillNewHorse);
    VX_METHOD(getEventList);
    // The same fields that ClassInit resets; a new one belongs in both lists.
    VX_FIELD(TexTB_transfer);
    VX_FIELD(TexTB_transfer_arrow);
    VX_FIELD(gShowConnectBar);
    VX_FIELD(gConnectBarInterval);
    VX_FIELD(gConnectType);
    VX_FIELD(gConnectCheckKey);
    VX_FIELD(gConnectTime);
    VX_FIELD(gShowConnectBarArrow);
    VX_FIELD(gLoginPort);
    VX_FIELD(gBuyHorsePort);
    VX_FIELD(gRecordPort);
    VX_FIELD(gOtherPort);
    VX_FIELD(gRacingPort);
    VX_FIELD(gRacingIP);
    VX_FIELD(gRacingRunIP);
    VX_FIELD(gTCPAlreadySend);
    // The functions of kRoutes follow, builder then parser. Dispatch goes through the pointers in
    // kRoutes and does not depend on these entries.
    VX_METHOD(UserLogin);
    VX_METHOD(Result_UserLogin);
    VX_METHOD(getEvents);
    VX_METHOD(Result_getEvents);
    VX_METHOD(RefreshUser);
    VX_METHOD(Result_RefreshUser);
    VX_METHOD(RegisterUserInfo);
    VX_METHOD(Result_RegisterUserInfo);
    VX_METHOD(UpdateUserLocation);
    VX_METHOD(Result_UpdateUserLocation);
    VX_METHOD(MsgUserCount);
    VX_METHOD(Result_MsgUserCount);
    VX_METHOD(MsgSend);
    VX_METHOD(Result_MsgSend);
    VX_METHOD(GroupOpen);
    VX_METHOD(Result_GroupOpen);
    VX_METHOD(BuyHorse);
    VX_METHOD(Result_BuyHorse);
    VX_METHOD(BuyHorseFromGift);
    VX_METHOD(Result_BuyHorseFromGift);
    VX_METHOD(getUserGiftHorse);
    VX_METHOD(Result_getUserGiftHorse);
    VX_METHOD(TransferHorse);
    VX_METHOD(Result_TransferHorse);
    VX_METHOD(KeyCodeToHorse);
    VX_METHOD(Result_KeyCodeToHorse);
    VX_METHOD(CheckDataSave);
    VX_METHOD(Result_CheckDataSave);
    VX_METHOD(OnlineRacingAI);
    VX_METHOD(Result_OnlineRacingAI);
    VX_METHOD(OnlineRaceCardAI);
    VX_METHOD(Result_OnlineRaceCardAI);
    VX_METHOD(RacingSaveRunAI);
    VX_METHOD(Result_RacingSaveRunAI);
    VX_METHOD(RacingGetRunAI);
    VX_METHOD(Result_RacingGetRunAI);
    VX_METHOD(UserRaceResult);
    VX_METHOD(Result_UserRaceResult);
    VX_METHOD(WinHorseSch);
    VX_METHOD(Result_WinHorseSch);
    VX_METHOD(WinHorseRegister);
    VX_METHOD(Result_WinHorseRegister);
    VX_METHOD(WinHorseRace);
    VX_METHOD(Result_WinHorseRace);
    VX_METHOD(WinHorseResult);
    VX_METHOD(Result_WinHorseResult);
    VX_METHOD(WinHorseSemi1Group);
    VX_METHOD(Result_WinHorseSemi1Group);
    VX_METHOD(WinHorseSemi2Group);
    VX_METHOD(Result_WinHorseSemi2Group);
    VX_METHOD(getRanking);
    VX_METHOD(Result_Ranking);
    VX_METHOD(getChampRanking);
    VX_METHOD(Result_ChampRanking);
    VX_METHOD(getChampHistory);
    VX_METHOD(Result_ChampHistory);
    VX_METHOD(getCupChampRanking);
    VX_METHOD(Result_CupChampRanking);
    VX_METHOD(getCupChampHistory);
    VX_METHOD(Result_CupChampHistory);
    VX_METHOD(getHorseChampRanking);
    VX_METHOD(Result_HorseChampRanking);
    VX_METHOD(StartCupChamp);
    VX_METHOD(Result_StartCupChamp);
    VX_METHOD(getTempCupChamp);
    VX_METHOD(Result_getTempCupChamp);
    VX_METHOD(getFriendList);
    VX_METHOD(Result_getFriendList);
    VX_METHOD(getFriendRecordTime);
    VX_METHOD(Result_getFriendRecordTime);
    VX_METHOD(FriendAdd);
    VX_METHOD(Result_FriendAdd);
    VX_METHOD(FriendDelete);
    VX_METHOD(Result_FriendDelete);
    VX_METHOD(FriendRegisterFB);
    VX_METHOD(Result_FriendRegisterFB);
}
