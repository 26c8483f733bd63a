// Classes that only the object-model tests register, with ids the engine
// leaves free (226-235) or, for the manager and script cases, the ids and
// names of engine classes that are not built yet.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// What the test classes' destructors record, in order.
inline std::vector<std::string>& DestructionLog()
{
    static std::vector<std::string> log;
    return log;
}

class TestThing : public EditorExtension
{
    VX_DECLARE_OBJECT(TestThing, EditorExtension, 230, false)
public:
    TestThing(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~TestThing() override { DestructionLog().push_back("TestThing"); }
};

class TestAbstractThing : public EditorExtension
{
    VX_DECLARE_OBJECT(TestAbstractThing, EditorExtension, 231, true)
public:
    TestAbstractThing(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    virtual void MustOverride() = 0;
};

class TestDerivedThing : public TestThing
{
    VX_DECLARE_OBJECT(TestDerivedThing, TestThing, 232, false)
public:
    TestDerivedThing(MemLabelId label, ObjectCreationMode mode) : TestThing(label, mode) {}
};

class TestAsset : public NamedObject
{
    VX_DECLARE_OBJECT(TestAsset, NamedObject, 233, false)
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// Stand-ins registered under engine names for the manager and script cases.
class FakePlayerSettings : public GlobalGameManager
{
    VX_DECLARE_OBJECT(FakePlayerSettings, GlobalGameManager, 129, false)
public:
    FakePlayerSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void Reset() override { ++resets; }
    void AwakeFromLoad(AwakeFromLoadMode) override { ++awakes; }
    int resets = 0;
    int awakes = 0;
};

class FakeLightmapSettings : public LevelGameManager
{
    VX_DECLARE_OBJECT(FakeLightmapSettings, LevelGameManager, 157, false)
public:
    FakeLightmapSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};

// Registers T under the given name (its C++ name by default).
template <class T>
void RegisterTestClass(const char* name = nullptr)
{
    if (Object::ClassIDToRTTI(T::Super::kClassID) == nullptr)
        T::Super::RegisterClass();
    Object::RegisterClass(T::kClassID, T::Super::kClassID, name ? name : T::GetClassStringStatic(), sizeof(T),
                          &T::PRODUCE, T::kIsAbstract);
}

class ObjectTestWithClasses : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTestClass<TestThing>();
        RegisterTestClass<TestAbstractThing>();
        RegisterTestClass<TestDerivedThing>();
        RegisterTestClass<TestAsset>();
        DestructionLog().clear();
    }
};
