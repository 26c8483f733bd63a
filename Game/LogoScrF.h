// LogoScrF: the game's first scene. It sets the platform up, shows the
// game's icon and logo for the first 100 ms of frame time and then asks
// for the stable scene. Its class-level flag tells the stable screen
// whether it starts for the first time in the run.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

class LogoScrF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(LogoScrF, VexelEngine::MonoBehaviour)

    void Start();
    void Update();
    void OnGUI();

    static inline bool gHorseInfoFirstLoad = true;
    vx::Ref<vx::ScriptObject> TexLogo2;
    vx::Ref<vx::ScriptObject> Texicon_512x512;
    float lLogoInterval = 100;
};
