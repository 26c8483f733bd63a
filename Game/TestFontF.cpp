// TestFontF: horses 601 to 720 in four columns of thirty names, each drawn
// with the skin and name font of language 3.
#include "Game/TestFontF.h"

#include "Game/ComHorseF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/Debug.h"

void TestFontF::Start()
{
    PubF::PlatformSetup();
    ComHorseF::LoadComHorse();
    PubF::gLang = 1;
    TxtF::Init_Text();
    PubF::gHorseArrID = 1;
    PubF::gJockeyArrID = 1;
    PubF::gRaceListArrID = 0;
    VexelEngine::Debug::Log(vx::String("Start"));
}

void TestFontF::OnGUI()
{
    const VexelEngine::Color red(1, 0, 0, 1), white(1, 1, 1, 1);
    // Element 0 is never listed, so the last number is Length() - 1; with no table loaded it is 0
    // and the loop below draws nothing.
    const int32_t last = ComHorseF::gComHorse ? ComHorseF::gComHorse->Length() - 1 : 0;
    for (int32_t i = 1; i <= last; ++i)
    {
        // Each branch picks a column's left edge and the number on its top row: horse 632 gets
        // left 210 and base 631, and is drawn at x 310, y 30. Numbers below 601 share the first
        // column but get a negative y, 600 landing at -10.
        int32_t left = 610, base = 691;
        if (i < 631)
            left = 10, base = 601;
        else if (i < 661)
            left = 210, base = 631;
        else if (i < 691)
            left = 410, base = 661;
        PubF::DrawName(vx::String("3") + ComHorseF::getHorseValue(i, 3), left + 100, (i - base) * 20 + 10, 200, 200, 1,
                       red, white, 0);
    }
}

VX_REGISTER_CLASS(TestFontF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Start);
    VX_METHOD(OnGUI);
}

VX_REGISTER_CLASS(TreeF, "", "Assembly-CSharp.dll") {}
