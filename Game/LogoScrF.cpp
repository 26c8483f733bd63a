// LogoScrF: the logo scene's start, clock and GUI.
#include "Game/LogoScrF.h"

#include "Game/GameEngine.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

// Spends a shared millisecond counter against a fixed display time: Update adds frame time to it,
// OnGUI draws, deducts what has gathered and requests the next scene once nothing is left. Start
// comes first, since it sets the interval and loads both textures, which stay null without a
// loader.
void LogoScrF::Start()
{
    PubF::PlatformSetup();
    lLogoInterval = 100;
    const auto& load = GetGameEngine().resourcesLoad;
    TexLogo2 = load ? load(vx::String("Logo2")) : nullptr;
    Texicon_512x512 = load ? load(vx::String("icon_512x512")) : nullptr;
}

void LogoScrF::Update() { RunV::gTimeElapsed += VexelEngine::Time::deltaTime() * 1000; }

void LogoScrF::OnGUI()
{
    if (PubF::IsLive(Texicon_512x512))
        VexelEngine::GUI::DrawTexture(PubF::ARect(351, 192, 256, 256),
                                      vx::RefCast<VexelEngine::Object>(Texicon_512x512),
                                      VexelEngine::ScaleMode_StretchToFill, false, 0.0f);
    PubF::DrawSimpleTexture(TexLogo2, 0, 0);
    // OnGUI may run several times a frame, so the counter is cleared below and no millisecond
    // counts twice. Frames of 60 ms take 100 to 40, then to -20.
    lLogoInterval -= RunV::gTimeElapsed;
    // Asked on every GUI event until the stable replaces this scene; the
    // engine gets the request once.
    if (lLogoInterval <= 0)
        MsgBoxF::RequestScene(vx::String("HorseInfo"));
    if (RunV::gTimeElapsed > 0)
        RunV::gTimeElapsed = 0;
}

VX_REGISTER_CLASS(LogoScrF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
    VX_METHOD(OnGUI);
    VX_FIELD(gHorseInfoFirstLoad);
}
