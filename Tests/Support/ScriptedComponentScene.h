// A component scene whose engine objects scripts see: the wrapper hooks, the
// engine's script classes and the native functions installed over a fixture
// of an area's scene, and what such tests ask of a script call.
#pragma once

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// Whether the call raised the null-reference exception for a null engine
// object.
template <class F>
bool RaisesNullReference(F call)
{
    try
    {
        call();
    }
    catch (const vx::NullReferenceException&)
    {
        return true;
    }
    return false;
}

template <class SceneFixture>
class ScriptedComponentScene : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Scripting::InstallScriptingWrapperHooks();
        MonoManager* scripts = this->template NewObject<MonoManager>();
        scripts->m_AssemblyNames = {"VexelEngine.dll"};
        scripts->LoadAssemblies();
        scripts->RebuildClassIDToScriptingClass();
        RegisterAllInternalCalls();
    }

    void TearDown() override
    {
        SceneFixture::TearDown();
        Scripting::UninstallScriptingWrapperHooks();
    }

    // The script object of an engine object.
    template <class T>
    static vx::Ref<T> Script(Object* object)
    {
        return vx::RefCast<T>(Scripting::ScriptingWrapperFor(object));
    }
};
