// The script bridge's side of components (IScriptComponents): the checks
// of adding a script component (its script's type, DisallowMultipleComponent
// and the types it requires), binding a new one to its script, the script
// binding a copy takes from its source, and the release scope around a pass
// over the behaviours.
#include "Runtime/Scripting/ScriptComponents.h"

#include "Platform/ScriptRuntime/ReleaseScope.h"
#include "Runtime/Interfaces/IScriptComponents.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/Word.h"

namespace Vexel
{
namespace
{
// Writes the text only when the caller gave a place for it, so a null error pointer lets a caller
// ask for a plain yes or no.
void SetScriptComponentError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

// Tests for null first, so a type without a class reads as "no script" and the manager is never
// asked about it.
MonoScript* ScriptComponentsRuntimeScriptOf(ScriptingClassPtr klass)
{
    return klass != nullptr ? MonoScriptManager::FindRuntimeScript(klass) : nullptr;
}

// The script class of a script component; null for any other object.
ScriptingClassPtr ScriptClassOfScriptComponent(const Object& object)
{
    // The cast doubles as the type test: an object that is no MonoBehaviour yields null here and
    // leaves with a null class.
    const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(&object);
    return behaviour != nullptr ? behaviour->GetClass() : nullptr;
}

// The scripting class of a planned addition: its script's class, or for an
// engine class the script class that stands for it.
ScriptingClassPtr ScriptClassOfPlannedAddition(const AddComponentData& entry)
{
    // A planned script carries its own class and wins over the class id; an engine component is
    // planned with a null scriptingClass and is looked up by id. Both kinds can thus be compared
    // with a required type in the same way.
    return entry.scriptingClass != nullptr ? entry.scriptingClass : Scripting::ClassIDToScriptingClass(entry.classID);
}

// Either side may be null, and then the answer is false, so callers can pass lookups that found
// nothing without testing them first.
bool IsScriptClassOrSubclass(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && klass->IsSubclassOf(*base);
}

// Why a script cannot become a component, by its script type; empty when
// it can.
std::string ScriptTypeRefusalOf(const MonoScript& script)
{
    // The numbers below are MonoScriptType values: 0 is a class derived from MonoBehaviour, the
    // one type that may become a component. The order of the tests decides which reason the user
    // reads when several apply.
    const int type = script.GetScriptType();
    const char* name = script.GetName();
    if (type == 0)
        return std::string();
    // Comes before the editor test, so an editor script whose class does not exist is reported for
    // the missing class and not for its folder.
    if (type == -3)
        return Format("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                      "defined in the script!",
                      name);
    // From here on an editor script gets this message whatever else is wrong with it; an abstract
    // editor class, type -4, never reaches the switch.
    if (script.IsEditorScript())
        return Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
                      "be outside the 'Editor' folder.",
                      name);
    switch (type)
    {
        case -5: return Format("Can't add script behaviour %s. The script can't be an interface!", name);
        case -4: return Format("Can't add script behaviour %s. The script class can't be abstract!", name);
        case -1:
            return Format("Script %s has not finished compilation yet. Please wait until compilation of the script "
                          "has finished and try again.",
                          name);
        case -6: return Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
        // Takes the remaining types, such as 1 for a class derived from ScriptableObject, -2 for
        // an unrelated class and -7 for nothing assigned.
        default: return Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

// The engine class or script that stands for a required script type, or
// false when the type is to be skipped.
bool ChooseRequiredScriptAddition(ScriptingClassPtr required, AddComponentData& chosen)
{
    const int classID = Object::StringToClassID(required->name);
    // The class id is found by the bare name, so the namespace must match too (in any letter
    // case). Otherwise a user's class that shares its name with an engine component would be
    // planned as the engine one. The last test keeps out engine classes that are not components.
    if (StrICmp(required->nameSpace.c_str(), "VexelEngine") == 0 && classID != -1 &&
        Object::IsDerivedFromClassID(classID, Component::kClassID))
    {
        chosen = AddComponentData{classID, nullptr};
        return true;
    }
    // Not an engine component, so the type needs a script asset behind it; without one the
    // requirement is dropped and does not make the whole addition fail.
    MonoScript* script = ScriptComponentsRuntimeScriptOf(required);
    if (script == nullptr)
        return false;
    // Takes the class from the script asset found, with the class id all script components share;
    // the class is what tells this entry from other planned scripts.
    chosen = AddComponentData{MonoBehaviour::kClassID, script->GetClass()};
    return true;
}

// The script-component steps of planning an addition: the script's type,
// the DisallowMultipleComponent refusal, then the types the script
// requires, each planned before the script.
bool CollectScriptComponentRequirements(GameObject& gameObject, ScriptingClassPtr scriptingClass,
                                        AddComponentDataList& toAdd, AddComponentDataList& visited, std::string* error)
{
    // May be null for a class without a script asset. The type check is skipped then, while the
    // multiple-inclusion check and the required types still apply.
    MonoScript* script = ScriptComponentsRuntimeScriptOf(scriptingClass);
    if (script != nullptr)
    {
        const std::string refusal = ScriptTypeRefusalOf(*script);
        if (!refusal.empty())
        {
            SetScriptComponentError(error, refusal);
            return false;
        }
    }
    // Both are filled in by CanAddScript and are read only after it has returned false, when both
    // are set.
    ScriptingClassPtr disallowing = nullptr;
    ScriptingClassPtr existing = nullptr;
    if (scriptingClass != nullptr && !CanAddScript(gameObject, scriptingClass, disallowing, existing))
    {
        const std::string name = script != nullptr ? script->GetScriptClassName() : scriptingClass->name;
        // Equal classes mean the component already there declares the attribute itself. If Base
        // declares it, Derived is present and Other, also from Base, is being added, disallowing
        // is Base and existing is Derived, so the longer text also names Base as the class limited
        // to one.
        if (disallowing == existing)
            SetScriptComponentError(error,
                                    Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                           name.c_str(), gameObject.GetName(), existing->name.c_str()));
        else
            SetScriptComponentError(error,
                                    Format("Can't add '%s' to %s because a '%s' is already added to the game object!\n"
                                           "A GameObject can only contain one '%s' component",
                                           name.c_str(), gameObject.GetName(), existing->name.c_str(),
                                           disallowing->name.c_str()));
        return false;
    }

    // The array holds type objects, which are turned into classes one by one; an entry that gives
    // no class is passed over.
    const ScriptingArrayPtr required = MonoBehaviour::RequiredComponentsOf(scriptingClass);
    for (int i = 0; i < GetScriptingArraySize(required); ++i)
    {
        ScriptingClassPtr requiredClass =
            scripting_class_from_systemtypeinstance(Scripting::GetScriptingArrayObjectElementNoRefImpl(required, i));
        if (requiredClass == nullptr)
            continue;
        // A requirement is met by the class itself or a subclass, either already planned or
        // already on the game object. Requiring Collider, for example, is met by a BoxCollider.
        // Looking at the plan first keeps two scripts with the same requirement from planning it
        // twice.
        bool present = false;
        for (const AddComponentData& entry : visited)
            present = present || IsScriptClassOrSubclass(ScriptClassOfPlannedAddition(entry), requiredClass);
        // Stops at the first match, and does not start when the plan already meets the
        // requirement.
        for (int c = 0; c < gameObject.GetComponentCount() && !present; ++c)
        {
            const Component* component = gameObject.GetComponentPtrAtIndex(c);
            present = component != nullptr && IsComponentSubclassOfMonoClass(*component, requiredClass);
        }
        AddComponentData chosen{};
        if (present || !ChooseRequiredScriptAddition(requiredClass, chosen))
            continue;
        // Planning the requirement may bring in requirements of its own, so toAdd and visited are
        // handed on and grow across the loop. A failure ends the whole plan; entries collected
        // before it stay in the lists, so the caller must not use them after false.
        if (!CheckForAbstractClass(gameObject, chosen.classID, error) ||
            !CollectComponentsWithoutAdding(gameObject, chosen.classID, chosen.scriptingClass, toAdd, visited, error))
            return false;
    }
    return true;
}

}  // namespace

// The search along the base classes runs in script code, through the method the manager holds
// among its common classes. Without a manager, a class or that method the result is null, which
// CanAddScript reads as "no restriction".
ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr scriptingClass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || scriptingClass == nullptr)
        return nullptr;
    const ScriptingMethodPtr method =
        manager->GetCommonClasses().attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion;
    if (!method)
        return nullptr;
    ScriptingInvocation invocation(method);
    // The script method works on type objects, so the class is wrapped going in and the returned
    // type object is turned back into a class.
    invocation.AddObject(scripting_class_get_object(scriptingClass));
    return scripting_class_from_systemtypeinstance(invocation.Invoke());
}

// Asks for the class that carries the restriction, then looks for a component at or below it. On
// true, existing is left as it was and disallowing may still be set, so neither tells anything
// unless the result is false.
bool CanAddScript(const GameObject& gameObject, ScriptingClassPtr scriptingClass, ScriptingClassPtr& disallowing,
                  ScriptingClassPtr& existing)
{
    disallowing = GetParentTypeDisallowingMultipleInclusion(scriptingClass);
    if (disallowing == nullptr)
        return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // Engine components give null here and so never count as a conflict.
        ScriptingClassPtr klass = ScriptClassOfScriptComponent(*component);
        if (IsScriptClassOrSubclass(klass, disallowing))
        {
            existing = klass;
            return false;
        }
    }
    return true;
}

// Takes one of two paths: an engine class id goes to the game object's own query and the script is
// ignored, while the MonoBehaviour id needs the script's class to tell script components apart.
Component* GetComponentWithScript(const GameObject& gameObject, int classID, const MonoScript* script)
{
    if (classID != MonoBehaviour::kClassID)
        return gameObject.QueryComponentImplementation(classID);
    ScriptingClassPtr scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        // The cast turns a null slot or an engine component into null. A behaviour whose script
        // object does not exist is passed over even if its class fits, and the search goes on to
        // the next.
        if (behaviour != nullptr && behaviour->GetInstance().Get() != nullptr &&
            IsScriptClassOrSubclass(behaviour->GetClass(), scriptClass))
            return gameObject.GetComponentPtrAtIndex(i);
    }
    return nullptr;
}

bool IsComponentSubclassOfMonoClass(const Component& component, ScriptingClassPtr klass)
{
    // A script component must be asked for its script's class, since its engine class id is the
    // same for all scripts. A behaviour without a class gives null and the answer is false.
    ScriptingClassPtr own = component.IsDerivedFrom(MonoBehaviour::kClassID)
                                ? ScriptClassOfScriptComponent(component)
                                : Scripting::ClassIDToScriptingClass(component.GetClassID());
    return IsScriptClassOrSubclass(own, klass);
}

}  // namespace Vexel

namespace
{
// Holds no state: each call is forwarded to the functions above, to MonoBehaviour or to the script
// manager. The core works with plain objects and components, so most methods cast first and give
// an empty answer for anything that is not a script component.
class ScriptComponents : public IScriptComponents
{
public:
    ScriptingClassPtr ScriptClassOf(const Object& object) override
    {
        return Vexel::ScriptClassOfScriptComponent(object);
    }

    std::string ScriptClassName(const Object& object, bool withNamespace) override
    {
        const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(&object);
        if (behaviour == nullptr)
            return std::string();
        return withNamespace ? behaviour->GetScriptFullClassName() : behaviour->GetScriptClassName();
    }

    MonoScript* FindRuntimeScript(ScriptingClassPtr klass) override
    {
        return Vexel::ScriptComponentsRuntimeScriptOf(klass);
    }

    MonoScript* FindRuntimeScript(const char* className) override
    {
        return MonoScriptManager::FindRuntimeScript(className);
    }

    ScriptingClassPtr ClassOfScript(const MonoScript& script) override { return script.GetClass(); }

    // Returns an instance id and not a pointer; 0 stands for an object that is no script
    // component.
    int ScriptAssetOf(const Object& object) override
    {
        const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(&object);
        return behaviour != nullptr ? behaviour->GetScript().GetInstanceID() : 0;
    }

    bool CollectScriptRequirements(Vexel::GameObject& gameObject, ScriptingClassPtr scriptingClass,
                                   Vexel::AddComponentDataList& toAdd, Vexel::AddComponentDataList& visited,
                                   std::string* error) override
    {
        return Vexel::CollectScriptComponentRequirements(gameObject, scriptingClass, toAdd, visited, error);
    }

    // The script asset wins when there is one, and klass is then ignored. Only a class without an
    // asset is bound directly.
    void BindScript(Vexel::Component& component, ScriptingClassPtr klass, MonoScript* script) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        if (behaviour == nullptr)
            return;
        if (script != nullptr)
            behaviour->SetScript(PPtr<MonoScript>(script));
        else
            behaviour->SetClass(klass);
    }

    bool IsBeingDestroyed(const Object& object) override
    {
        const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(&object);
        return behaviour != nullptr && behaviour->IsDestroying();
    }

    // Does nothing unless both objects are script components, so it can be called for any pair of
    // copy and source.
    void CopyScriptBinding(Object& copy, const Object& source) override
    {
        if (MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(&copy))
            if (const MonoBehaviour* sourceScript = dynamic_cast<const MonoBehaviour*>(&source))
                script->SetScriptingDataFrom(*sourceScript);
    }

    void RunBehaviourPass(void (*pass)(void*), void* data) override
    {
        // Must be declared before the pass runs: it lives until the function returns, so the scope
        // covers everything the pass does, including when it leaves by an exception.
        vx::ReleaseScope releases;
        pass(data);
    }

    void LogBoundCallException(int context) override { MonoBehaviour::LogBoundCallException(context); }
};
}  // namespace

void InstallScriptComponents()
{
    // The core keeps a pointer to this object, so it has to outlive the call. Being static it is
    // built once, and a second call installs the same pointer again.
    static ScriptComponents scripts;
    SetIScriptComponents(&scripts);
}
