// The script side of the unused-asset collection (see ScriptingLiveness.h).
#include "Runtime/Scripting/ScriptingLiveness.h"

#include <vector>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace Scripting
{
namespace
{
// One collection's walk, and the collector's callback in the engine's
// opaque wrapper form.
struct Liveness
{
    // Set by LivenessCalculationBegin; the later steps get it back through the opaque Liveness
    // pointer.
    ScriptingLivenessState* walk = nullptr;
    GarbageCollectorScriptingHook::FilteredObjectCallback* callback = nullptr;
    void* collectorState = nullptr;
    // Refilled for each group of objects, so its contents hold for the length of one callback.
    std::vector<ScriptingWrapperPtr> batch;
};

void ForwardToCollector(vx::ScriptObject* const* objects, int count, void* userData)
{
    Liveness& liveness = *static_cast<Liveness*>(userData);
    // Clearing keeps the capacity reserved at the start, so groups within it need no new
    // allocation.
    liveness.batch.clear();
    for (int i = 0; i < count; ++i)
        liveness.batch.push_back(reinterpret_cast<ScriptingWrapperPtr>(objects[i]));
    liveness.callback(liveness.batch.data(), count, liveness.collectorState);
}

// The script class of the engine's Object (class id 0): every wrapper of an
// engine object derives from it. Null without the script manager.
ScriptingClassPtr EngineObjectScriptClass()
{
    // The entry is tested first because ClassIDToScriptingClass indexes its table unchecked.
    ScriptingManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->HasClassIDEntry(0) ? manager->ClassIDToScriptingClass(0) : nullptr;
}

// An exact match on the class id; it guards the static casts to MonoBehaviour below.
bool IsScriptComponent(const Object& object) { return object.GetClassID() == MonoBehaviour::kClassID; }

class ScriptingCollectorHook final : public GarbageCollectorScriptingHook
{
public:
    void CollectScriptGarbage() override { vx::CollectCycles(); }
    void* LivenessCalculationBegin(int capacity, FilteredObjectCallback* callback, void* state) override
    {
        // Ownership passes to the collector as an opaque pointer, and LivenessCalculationEnd must
        // get it back to free it.
        Liveness* liveness = new Liveness;
        liveness->callback = callback;
        liveness->collectorState = state;
        // A negative capacity cast to size_t would be a huge request, so 0 and -5 both reserve one
        // slot.
        liveness->batch.reserve(static_cast<size_t>(capacity > 0 ? capacity : 1));
        liveness->walk =
            scripting_liveness_calculation_begin(EngineObjectScriptClass(), capacity, &ForwardToCollector, liveness);
        return liveness;
    }
    void LivenessCalculationFromStatics(void* liveness) override
    {
        scripting_liveness_calculation_from_statics(static_cast<Liveness*>(liveness)->walk);
    }
    void LivenessCalculationFromBehaviour(Object& behaviour, void* liveness) override
    {
        // Objects of other classes are passed over, as they have no script instance to walk from
        // here.
        if (IsScriptComponent(behaviour))
            static_cast<MonoBehaviour&>(behaviour).LivenessCalculationFromRoots(static_cast<Liveness*>(liveness)->walk);
    }
    void LivenessCalculationEnd(void* liveness) override
    {
        Liveness* ended = static_cast<Liveness*>(liveness);
        // The walk was given this Liveness as its user data, so it ends before the Liveness is
        // deleted.
        scripting_liveness_calculation_end(ended->walk);
        delete ended;
    }
    void WillUnloadScriptableObject(Object& behaviour) override
    {
        if (IsScriptComponent(behaviour))
            static_cast<MonoBehaviour&>(behaviour).WillUnloadScriptableObject();
    }
};

// One object serves for the whole program; its address is how uninstalling recognises its own
// hook.
ScriptingCollectorHook gCollectorHook;
}

void InstallGarbageCollectorScriptingHook() { SetGarbageCollectorScriptingHook(&gCollectorHook); }

void UninstallGarbageCollectorScriptingHook()
{
    // A hook that someone else has set in the meantime stays in place.
    if (GetGarbageCollectorScriptingHook() == &gCollectorHook)
        SetGarbageCollectorScriptingHook(nullptr);
}
}
