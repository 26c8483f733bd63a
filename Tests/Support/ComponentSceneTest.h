// The object model with the game object messages and the component tables,
// as engine start-up has them, and the scene-building helpers that the
// component tests of an area share: game objects with transforms placed in
// the world, and components added by class.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

class ComponentSceneTest : public ObjectModelTest
{
protected:
    // A test's own message handlers: registered after the classes are
    // initialised and before the handler tables are built.
    virtual void RegisterMessageHandlers() {}

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Vexel::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        RegisterMessageHandlers();
        Vexel::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
    }

    void TearDown() override
    {
        ObjectModelTest::TearDown();
        ComponentRequirements::StaticDestroy();
    }

    Vexel::GameObject& MakeNode(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
        Transform& transform = *go.QueryComponent<Transform>();
        if (parent != nullptr)
            transform.SetParent(parent, 0);
        go.Activate();
        transform.SetPosition(position);
        return go;
    }

    template <class T>
    T& Add(Vexel::GameObject& go)
    {
        return *static_cast<T*>(Vexel::AddComponent(go, T::kClassID, nullptr, nullptr));
    }
};
