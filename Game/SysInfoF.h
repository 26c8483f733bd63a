// SysInfoF: the system information screen ("SysInfo"): after a short wait
// it asks the server for the events (E01) and lists the event slots with
// their start and end, the kind of event and whether it runs now; its back
// button returns to the scene named in gBackScreen.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Rect.h"

class SysInfoF : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(SysInfoF, VexelEngine::MonoBehaviour)

    void Start();
    void Update();
    void OnGUI();
    void Draw_Events();
    void MouseUp();
    // Whether event slot n runs at the time given (its actual start passed
    // and its end not yet).
    static bool EventRunning(int32_t n, int64_t nowTicks);

    // The scene the back button loads; the screen that opens this one
    // names itself here.
    static inline vx::String gBackScreen = "HorseInfo";

    float lRefreshTime = 0;
    VexelEngine::Rect ButBack;
    vx::Ref<vx::ScriptObject> TexBackdrop, TexTop, TexRow, TexBottom, TexRunning, TexWaiting, TexBack, TexWaitBar;
};
