// Test fixture for the object model: brings up the constant strings, event
// chains, class registry, object table and tag tables, registers every
// class of RegisterAllClasses plus the test's own (RegisterTestClasses),
// and installs the loader and script-bridge stand-ins. Tear-down destroys
// every object still alive and takes it all down again, so each test starts
// with a fresh id counter (-12 first).
#pragma once

#include "Runtime/BaseClasses/DestroyAllObjects.h"

#include <gtest/gtest.h>

#include "Tests/Support/FakeNeighbours/FakePersistentManager.h"
#include "Tests/Support/FakeNeighbours/FakeScriptingWrappers.h"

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

