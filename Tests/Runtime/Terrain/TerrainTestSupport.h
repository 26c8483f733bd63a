// What the terrain tests share: the object model with the terrain classes
// and textures, a recorder of terrain-change messages, and height maps
// made from a formula.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// Records every terrain-change message its game object receives.
class TerrainChangeRecorder : public Vexel::Component
{
    VX_DECLARE_OBJECT(TerrainChangeRecorder, Vexel::Component, 179, false)
public:
    TerrainChangeRecorder(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    static void OnTerrainChanged(void* receiver, int, MessageData& data)
    {
        TerrainChangeRecorder& self = *static_cast<TerrainChangeRecorder*>(static_cast<Object*>(receiver));
        self.received.push_back(static_cast<int>(data.data));
        if (self.onChanged)
            self.onChanged(self);
    }

    std::vector<int> received;
    std::function<void(TerrainChangeRecorder&)> onChanged;
};

class TerrainTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        // The engine registers the terrain classes with every other class.
        VX_REGISTER_ENGINE_CLASS(TerrainChangeRecorder, nullptr, nullptr, nullptr);
    }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Vexel::GameObject::RegisterMessageHandler(TerrainChangeRecorder::kClassID, kTerrainChanged,
                                                  &TerrainChangeRecorder::OnTerrainChanged, kMessageParamInt);
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
    }

    void TearDown() override
    {
        ObjectModelTest::TearDown();
        ComponentRequirements::StaticDestroy();
        Texture::ResetStaticState();
    }

    TerrainChangeRecorder& MakeUser(const char* name)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        return *static_cast<TerrainChangeRecorder*>(
            Vexel::AddComponent(go, TerrainChangeRecorder::kClassID, nullptr, nullptr));
    }
};

// Samples h(x, y) for a square map of the given side, x-major as stored.
inline std::vector<int16_t> MakeHeights(int side, const std::function<int(int, int)>& h)
{
    std::vector<int16_t> heights(static_cast<size_t>(side) * side);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            heights[static_cast<size_t>(x) * side + y] = static_cast<int16_t>(h(x, y));
    return heights;
}
