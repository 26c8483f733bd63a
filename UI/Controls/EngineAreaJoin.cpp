// The UI library joins the engine's start and clean-up wherever it is
// linked (programs that may load scenes holding its components link it
// whole): its graphic raycaster places pointers on the engine's screen,
// and its process-wide lists and queues let go of the swept scene.
#include "Runtime/Interfaces/IEngineAreas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/FontData.h"
#include "UI/Controls/Graphic.h"
#include "UI/Controls/GraphicRaycaster.h"
#include "UI/Controls/Selectable.h"
#include "UI/EventSystems/InputModules.h"

namespace
{
// The lists still hold the scene's graphics, selectables and raycasters
// when the objects are swept (they never leave them); a restarted player
// hands out the same instance ids anew, and would find them again.
void ResetUILibraryState()
{
    VexelEngine::UI::Graphic::ResetStaticState();
    VexelEngine::UI::GraphicRegistry::ResetStaticState();
    VexelEngine::UI::GraphicRaycaster::ResetStaticState();
    VexelEngine::UI::CanvasUpdateRegistry::ResetStaticState();
    VexelEngine::UI::FontUpdateTracker::ResetStaticState();
    VexelEngine::UI::Selectable::allSelectables().clear();
    VexelEngine::EventSystems::RaycasterManager::GetRaycasters().clear();
    VexelEngine::EventSystems::EventSystem::set_current(nullptr);
    // The graphics' shared white texture and material belong to the
    // objects that are gone.
    UI::ResetDefaultUIMaterials();
}

void StartUILibrary()
{
    ResetUILibraryState();
    VexelEngine::UI::SetGraphicRaycasterScreen(&VexelEngine::UI::EngineGraphicRaycasterScreen());
}

void CleanupUILibrary()
{
    VexelEngine::UI::SetGraphicRaycasterScreen(nullptr);
    ResetUILibraryState();
}

const bool kUILibraryJoined = AddEngineAreaHooks({&StartUILibrary, &CleanupUILibrary});
}
