// Test fixture for the object model: brings up the constant strings, event
// chains, class registry, object table and tag tables, registers every
// class of RegisterAllClasses plus the test's own (RegisterTestClasses),
// and installs the loader and script-bridge stand-ins. Tear-down destroys
// every object still alive and takes it all down again, so each test starts
// with a fresh id counter (-12 first).
#pragma once

#include "Runtime/BaseClasses/DestroyAllObjects.h"

#include <gtest/gtest.h>

#include <functional>

#include "Tests/Support/FakeNeighbours/FakePersistentManager.h"
#include "Tests/Support/FakeNeighbours/FakeScriptingWrappers.h"

// The same bring-up and take-down for fixtures built on another test base:
// registerTestClasses runs after the engine's classes are registered and
// before the ancestry bitmap is built.
void StartObjectModel(FakePersistentManager& persistentManager, FakeScriptingWrappers& scripting,
                      const std::function<void()>& registerTestClasses);
void StopObjectModel();

class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Override to register extra classes (call Object::RegisterClass or
    // RegisterInitializeClassCallback) before the ancestry bitmap is built.
    virtual void RegisterTestClasses() {}

    // Produces an object of T in creation mode 0 with a new run-time id.
    template <class T>
    T* NewObject()
    {
        return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    FakePersistentManager persistentManager;
    FakeScriptingWrappers scripting;
};

