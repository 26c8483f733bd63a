// Display reports from the platform layer to scripts.
#include "ScriptAPI/VexelEngine/DisplayEvents.h"

#include <cstdint>

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/VexelEngine/Display.h"

namespace
{
bool gDisplaysUpdatedPending = false;
}

void UpdateScriptDisplayList(const std::vector<void*>& screens)
{
    ShouldFireDisplaysUpdated();
    vx::Ref<vx::Array<intptr_t>> handles = vx::New<vx::Array<intptr_t>>(int(screens.size()));
    for (size_t i = 0; i < screens.size(); ++i)
        (*handles)[int(i)] = reinterpret_cast<intptr_t>(screens[i]);
    // Through an invocation, so that what the script method raises is
    // logged rather than thrown into the platform layer.
    ScriptingInvocation invocation(&VexelEngine::Display::StaticScriptClass(), "RecreateDisplayList");
    invocation.AddArray(handles);
    invocation.Invoke();
}

void ShouldFireDisplaysUpdated()
{
    gDisplaysUpdatedPending = true;
}

void DeliverDisplaysUpdatedEvent()
{
    if (gDisplaysUpdatedPending)
    {
        ScriptingInvocation invocation(&VexelEngine::Display::StaticScriptClass(), "FireDisplaysUpdated");
        invocation.Invoke();
    }
    gDisplaysUpdatedPending = false;
}

void InstallDisplayEventDelivery()
{
    GetPlayerLoopServices().DeliverPlatformEvents = &DeliverDisplaysUpdatedEvent;
}
