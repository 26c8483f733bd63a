// A device fixture with the object model brought up on top: the engine's
// classes, the game object messages and the component tables, as engine
// start-up has them, for tests that draw renderers on a real device.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

template <class DeviceFixture>
class ObjectModelOnDevice : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        StartObjectModel(persistentManager, scripting, [this]() { RegisterTestClasses(); });
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
    }
    // Classes beside the engine's list (made by code, never by scene data).
    virtual void RegisterTestClasses() {}
    void TearDown() override
    {
        StopObjectModel();
        ComponentRequirements::StaticDestroy();
        DeviceFixture::TearDown();
    }

    FakePersistentManager persistentManager;
    FakeScriptingWrappers scripting;
};
