// The script side of components as the core's object model needs it: the
// script class a script component runs and the name it goes by, the script
// asset of a class, what adding a script must check first, binding a new
// script component to its script, giving a copy its source's binding, and
// holding script releases back during a pass over the behaviours and
// logging what their bound calls throw.
// The script bridge implements it and installs it when it registers its
// classes (InstallScriptComponents); without it no script component can
// exist, and the core takes every component for an engine one.
#pragma once

#include <string>

#include "Runtime/Misc/GameObjectUtility.h"

class IScriptComponents
{
public:
    virtual ~IScriptComponents() = default;
    // The script class of a script component; null for any other object.
    virtual ScriptingClassPtr ScriptClassOf(const Object& object) = 0;
    // A script component's script class name, with its namespace or bare.
    virtual std::string ScriptClassName(const Object& object, bool withNamespace) = 0;
    // The run-time script asset of a scripting class or of a class name.
    virtual MonoScript* FindRuntimeScript(ScriptingClassPtr klass) = 0;
    virtual MonoScript* FindRuntimeScript(const char* className) = 0;
    virtual ScriptingClassPtr ClassOfScript(const MonoScript& script) = 0;
    // The instance id of the script asset a script component runs; 0 for
    // any other object and for a component without a script.
    virtual int ScriptAssetOf(const Object& object) = 0;
    // The script steps of planning the addition of a script component (its
    // script's type, DisallowMultipleComponent, the types it requires, each
    // planned before it); false with the reason in error when it cannot be
    // added.
    virtual bool CollectScriptRequirements(Vexel::GameObject& gameObject, ScriptingClassPtr scriptingClass,
                                           Vexel::AddComponentDataList& toAdd, Vexel::AddComponentDataList& visited,
                                           std::string* error) = 0;
    // Binds a new script component to the script when one is given, else
    // to the class. This runs the script's constructor, which may destroy
    // the component.
    virtual void BindScript(Vexel::Component& component, ScriptingClassPtr klass, MonoScript* script) = 0;
    // True once a script component's destruction has begun.
    virtual bool IsBeingDestroyed(const Object& object) = 0;
    // A copy of a script component takes its source's script binding before
    // the source's data is read into it.
    virtual void CopyScriptBinding(Object& copy, const Object& source) = 0;
    // Runs a pass over the behaviours, pass(data): a bound call uses its
    // script instance without counting it, so what scripts let go of during
    // the pass (a script destroying its own component) is released when the
    // outermost pass ends.
    virtual void RunBehaviourPass(void (*pass)(void*), void* data) = 0;
    // Called by a pass inside the handler of what a member's bound call
    // threw (a bound call with a context): logs it as a script exception
    // against the object whose instance id is context, and the pass goes on
    // with the next member; what is no exception to log is rethrown and goes
    // on out of the pass.
    virtual void LogBoundCallException(int context) = 0;
};

IScriptComponents* GetIScriptComponents();
void SetIScriptComponents(IScriptComponents* scripts);
