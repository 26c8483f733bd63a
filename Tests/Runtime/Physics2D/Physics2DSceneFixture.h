// An engine scene for the 2D physics tests: the object model with every 2D
// class, the settings in their manager slot, the world, and helpers that
// make game objects with transforms, colliders and rigid bodies.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/AnchoredJoints2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DRegistration.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Tests/Support/ComponentSceneTest.h"

// Records the 2D contact messages its game object receives, as
// "<tag>:<message>:<other's game object>", into one shared log.
class ContactRecorder2D : public Vexel::Component
{
    VX_DECLARE_OBJECT(ContactRecorder2D, Vexel::Component, 178, false)
public:
    ContactRecorder2D(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

    static void OnMessage(void* receiver, int messageID, MessageData& data)
    {
        ContactRecorder2D& self = *static_cast<ContactRecorder2D*>(static_cast<Object*>(receiver));
        std::string other = "?";
        if (data.type == kMessageParamCollision2D)
        {
            const Collision2D& c = *reinterpret_cast<const Collision2D*>(data.data);
            // The other party is side B for the receivers of side A.
            const Collider2D* collider = c.swapped ? c.colliderB : c.colliderA;
            other = collider != nullptr && collider->GetGameObjectPtr() ? collider->GetGameObject().GetName() : "-";
        }
        else if (data.type == Collider2D::kClassID)
        {
            const Collider2D* collider = reinterpret_cast<const Collider2D*>(data.data);
            other = collider != nullptr && collider->GetGameObjectPtr() ? collider->GetGameObject().GetName() : "-";
        }
        Log().push_back(self.GetGameObject().GetName() + std::string(":") +
                        Vexel::GameObject::GetMessageHandler().MessageIDToName(messageID) + ":" + other);
        if (self.onMessage)
            self.onMessage(self, messageID);
    }

    static void RegisterHandlers()
    {
        for (const MessageIdentifier* message : {&kCollisionEnter2D, &kCollisionStay2D, &kCollisionExit2D,
                                                 &kTriggerEnter2D, &kTriggerStay2D, &kTriggerExit2D})
            Vexel::GameObject::RegisterMessageHandler(kClassID, *message, &OnMessage, message->parameterClassID);
    }

    void (*onMessage)(ContactRecorder2D&, int messageID) = nullptr;
};

class Physics2DSceneTest : public ComponentSceneTest
{
protected:
    // The build's list already holds the settings and the collider base;
    // the rest of the module's classes come from its own list.
    void RegisterTestClasses() override
    {
        RegisterPhysics2DModuleOnlyClasses();
        VX_REGISTER_ENGINE_CLASS(ContactRecorder2D, nullptr, nullptr, nullptr);
    }

    void RegisterMessageHandlers() override
    {
        ContactRecorder2D::RegisterHandlers();
        ContactRecorder2D::Log().clear();
    }

    void SetUp() override
    {
        ComponentSceneTest::SetUp();
        settings = NewObject<Physics2DSettings>();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        ASSERT_NE(GetPhysics2DWorld(), nullptr);
        ASSERT_NE(GetPhysics2DManager(), nullptr);
    }

    void TearDown() override
    {
        ComponentSceneTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
    }

    BoxCollider2D& MakeBox(const char* name, const Vector3f& position, const Vector2f& size, bool body = false,
                           bool kinematic = false)
    {
        Vexel::GameObject& go = MakeNode(name, position);
        if (body)
        {
            Rigidbody2D& rigidbody = Add<Rigidbody2D>(go);
            rigidbody.SetIsKinematic(kinematic);
        }
        BoxCollider2D& box = Add<BoxCollider2D>(go);
        box.SetSize(size);
        box.RecreateCollider(false, nullptr);
        return box;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            GetPhysics2DManager()->FixedUpdate();
    }

    Physics2DSettings* settings = nullptr;
};
