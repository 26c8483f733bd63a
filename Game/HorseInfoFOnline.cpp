// HorseInfoF online horse string: the player's silks and the current
// horse's race values as 48 fields, each followed by "/", for the online
// race and tournament requests.
#include <string>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"

namespace
{
// A text of the horse as a field of the string: without the separator,
// which would split it and move every field after it one place on (the
// race and the server read the fields by their places).
vx::String OnlineHorseField(const vx::String& text)
{
    if (text.IsNull() || PubF::inStr(text, "/") < 1)
        return text;
    std::u16string units(text.View());
    std::erase(units, u'/');
    return vx::String(std::move(units));
}
}

vx::String HorseInfoF::getOnlineHorseStr()
{
    vx::String text = "";
    auto add = [&text](const vx::String& field) { text += field + "/"; };
    auto addNumbers = [&add](std::initializer_list<int32_t> numbers) {
        for (int32_t number : numbers)
            add(PubF::CStr(number));
    };
    const int32_t n = gCurHORNo;
    auto at = [n](const vx::Ref<vx::Array<int32_t>>& horses) { return (*horses)[n]; };

    add(PubF::gStrToUTF8(gUserName));
    addNumbers({gUserBodyStyle, gUserBodyColour0, gUserBodyColour1, gUserBodyColour2, gUserSleeveStyle,
                gUserSleeveColour0, gUserSleeveColour1, gUserSleeveColour2, gUserCapStyle, gUserCapColour0,
                gUserCapColour1, gUserCapColour2, RunV::gRaceListJockeyID});
    add(PubF::gStrToUTF8((*gHORName)[n]));
    addNumbers({at(gHORGrade), at(gHORPoint), at(gHORHR), at(gHORHair), at(gHORHA), at(gHORHB), at(gHORHC),
                at(gHORHD), at(gHORMaxSpeed), at(gHORBMaxSpeed), at(gHORAddMaxSpeed), at(gHORTopPower),
                at(gHORBTopPower), at(gHORAddTopPower), at(gHORStarting), at(gHORControl), at(gHORTurnRound)});
    add(OnlineHorseField((*gHORPeriod)[n]));
    addNumbers({at(gHORAge), at(gHORAgeRace), at(gHORWeight), at(gHORBWeight1), at(gHORBWeight2), at(gHORDistance),
                at(gHORMinDistance), at(gHORMaxDistance), at(gHORG1), at(gHORG2), at(gHORG3)});
    add(OnlineHorseField((*gHORGoodRM)[n]));
    addNumbers({at(gHORRunningMethod), at(gHORRMPos), at(gHORFoot)});
    return text;
}
