// Collision and trigger messages: enter, stay and exit, sleeping pairs,
// kinematic and static pairs, layers, and receivers that change or destroy
// the pair while the messages are delivered.
#include <algorithm>

#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Copies the shared log before clearing it, so a test sees just what was recorded since the last
// take. Calling it and dropping the result throws away messages a later check must not see.
std::vector<std::string> TakeLog2D()
{
    std::vector<std::string> log = ContactRecorder2D::Log();
    ContactRecorder2D::Log().clear();
    return log;
}

// Matches a whole entry of the form receiver:message:other. It says nothing about order or
// repeats, so tests that care about those compare the whole vector instead.
bool Contains2D(const std::vector<std::string>& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}
}

class Physics2DContactTest : public Physics2DSceneTest
{
protected:
    // A static floor whose top is at y 0.5 and a dynamic box resting on it.
    void MakeFloorAndBox()
    {
        floor = &MakeBox("Floor", Vector3f(0, 0, 0), Vector2f(10, 1));
        Add<ContactRecorder2D>(floor->GetGameObject());
        // The box is 1 high and centred at y 0.99, so its underside is at 0.49, sunk 0.01 into the
        // floor. The pair therefore touches on the first step, with no fall to wait for.
        box = &MakeBox("Box", Vector3f(0, 0.99f, 0), Vector2f(1, 1), true);
        Add<ContactRecorder2D>(box->GetGameObject());
    }

    // Null until MakeFloorAndBox runs. The scene owns the components, so these pointers go stale
    // once a test destroys the game objects.
    BoxCollider2D* floor = nullptr;
    BoxCollider2D* box = nullptr;
};

TEST_F(Physics2DContactTest, RestingBoxGetsEnterThenStayThenExit)
{
    MakeFloorAndBox();
    Step();
    // The full vector is compared here, which checks the order, the floor's message first, as well
    // as the absence of duplicates.
    const std::vector<std::string> enter = TakeLog2D();
    // The rigidbody and collider share a game object: one message each side.
    EXPECT_EQ(enter, (std::vector<std::string>{"Floor:OnCollisionEnter2D:Box", "Box:OnCollisionEnter2D:Floor"}))
        << ::testing::PrintToString(enter);
    Step();
    EXPECT_TRUE(Contains2D(TakeLog2D(), "Box:OnCollisionStay2D:Floor"));

    // Asleep on a static floor: still stays (the floor has no rigidbody).
    box->GetGameObject().QueryComponent<Rigidbody2D>()->GetBody()->SetAwake(false);
    Step();
    EXPECT_TRUE(Contains2D(TakeLog2D(), "Floor:OnCollisionStay2D:Box"));

    // At y 20 the box is far clear of the floor, so the next step has to end the pair and tell
    // both sides.
    box->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 20, 0));
    Step();
    const std::vector<std::string> exit = TakeLog2D();
    EXPECT_TRUE(Contains2D(exit, "Box:OnCollisionExit2D:Floor")) << ::testing::PrintToString(exit);
    EXPECT_TRUE(Contains2D(exit, "Floor:OnCollisionExit2D:Box"));
    // One more step shows that the exit is not repeated and that the listener has dropped its
    // record of the pair.
    Step();
    EXPECT_TRUE(TakeLog2D().empty());
    EXPECT_EQ(GetCollisionListener2D().GetCollisionCount(), 0u);
}

TEST_F(Physics2DContactTest, TwoSleepingBodiesGetNoStay)
{
    // Both boxes have dynamic bodies, unlike the floor in the other tests. The lower top is at 0.5
    // and the upper underside at 0.49, so they overlap by 0.01.
    BoxCollider2D& lower = MakeBox("Lower", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    BoxCollider2D& upper = MakeBox("Upper", Vector3f(0, 0.99f, 0), Vector2f(1, 1), true);
    Add<ContactRecorder2D>(upper.GetGameObject());
    // Nothing holds the lower box up, so gravity is removed before the first step. It is set to
    // zero both in the settings and directly on the Box2D world.
    settings->m_Gravity = Vector2f(0, 0);
    settings->UpdateBox2DGravity();
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Step();
    EXPECT_TRUE(Contains2D(TakeLog2D(), "Upper:OnCollisionEnter2D:Lower"));
    // Both bodies have to be asleep for the stay to stop. One sleeping body on a static floor
    // still gets its stay, as the resting box test shows.
    lower.GetGameObject().QueryComponent<Rigidbody2D>()->GetBody()->SetAwake(false);
    upper.GetGameObject().QueryComponent<Rigidbody2D>()->GetBody()->SetAwake(false);
    Step();
    EXPECT_TRUE(TakeLog2D().empty());
}

TEST_F(Physics2DContactTest, KinematicAndStaticSolidsNeverTouch)
{
    // The three boxes really overlap: A spans x -0.5 to 0.5, KinematicB 0 to 1, and Static covers
    // y 0 to 1. The silence thus comes from the body types, not from a gap.
    BoxCollider2D& a = MakeBox("KinematicA", Vector3f(0, 0, 0), Vector2f(1, 1), true, true);
    MakeBox("KinematicB", Vector3f(0.5f, 0, 0), Vector2f(1, 1), true, true);
    MakeBox("Static", Vector3f(0, 0.5f, 0), Vector2f(1, 1));
    Add<ContactRecorder2D>(a.GetGameObject());
    Step(3);
    EXPECT_TRUE(TakeLog2D().empty());
    // Only A has a recorder, so the count is what covers the pair of KinematicB and Static, which
    // could not show up in the log.
    EXPECT_EQ(GetCollisionListener2D().GetCollisionCount(), 0u);
}

TEST_F(Physics2DContactTest, StaticTriggerDetectsAKinematicBody)
{
    BoxCollider2D& trigger = MakeBox("Trigger", Vector3f(0, 0, 0), Vector2f(2, 2));
    // The flag is set first and the collider rebuilt after it, so the step works on shapes made
    // with the trigger flag on.
    trigger.SetIsTrigger(true);
    trigger.RecreateCollider(false, nullptr);
    Add<ContactRecorder2D>(trigger.GetGameObject());
    // The mover spans x 0 to 1, inside the trigger's -1 to 1. Neither side is dynamic, a pairing
    // that gives solids no contact but must still be reported for a trigger.
    BoxCollider2D& mover = MakeBox("Mover", Vector3f(0.5f, 0, 0), Vector2f(1, 1), true, true);
    Add<ContactRecorder2D>(mover.GetGameObject());
    Step();
    const std::vector<std::string> log = TakeLog2D();
    EXPECT_TRUE(Contains2D(log, "Trigger:OnTriggerEnter2D:Mover")) << ::testing::PrintToString(log);
    EXPECT_TRUE(Contains2D(log, "Mover:OnTriggerEnter2D:Trigger"));
    Step();
    EXPECT_TRUE(Contains2D(TakeLog2D(), "Mover:OnTriggerStay2D:Trigger"));
    mover.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    Step();
    EXPECT_TRUE(Contains2D(TakeLog2D(), "Trigger:OnTriggerExit2D:Mover"));
}

TEST_F(Physics2DContactTest, IgnoredLayersNeverTouch)
{
    MakeFloorAndBox();
    box->GetGameObject().SetLayer(8);
    // Every bit but bit 8 stays set in layer 0's word, which is 0xFFFFFEFF. This is done before
    // the first step, so no pair has begun yet.
    settings->SetLayerCollisionWord(0, ~(1u << 8));
    // At y 0.98 the box still overlaps the floor by 0.02, so an empty log is due to the layers and
    // not to distance.
    box->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0.98f, 0));
    Step(2);
    EXPECT_TRUE(TakeLog2D().empty());
}

TEST_F(Physics2DContactTest, EnterAndExitWithinOneStepSendNothing)
{
    MakeFloorAndBox();
    // Two solver steps before one report: the pair begins and ends unseen.
    GetPhysics2DWorld()->Step(0.02f, 8, 3);
    // Stepping the world directly records the pair but delivers nothing, which leaves the enter
    // pending. The assertion makes sure there is a pair to lose.
    ASSERT_EQ(GetCollisionListener2D().GetCollisionCount(), 1u);
    // Moves the Box2D body itself and leaves the Transform alone, so the pair ends in the solver
    // step and not through a collider rebuild.
    box->GetGameObject().QueryComponent<Rigidbody2D>()->GetBody()->SetTransform(b2Vec2(0, 20), 0);
    GetPhysics2DWorld()->Step(0.02f, 8, 3);
    EXPECT_EQ(GetCollisionListener2D().GetCollisionCount(), 0u);
    // Delivery is asked for by hand here. The pair has come and gone by now, so neither an enter
    // nor an exit may be sent.
    GetCollisionListener2D().ReportCollisions();
    EXPECT_TRUE(TakeLog2D().empty());
}

TEST_F(Physics2DContactTest, PairRebuiltBeforeItsFirstReportSendsNoLoneExit)
{
    MakeFloorAndBox();
    GetPhysics2DWorld()->Step(0.02f, 8, 3);
    ASSERT_EQ(GetCollisionListener2D().GetCollisionCount(), 1u);
    // Moving the transform rebuilds the collider keeping its contacts; the
    // pair never touches again.
    box->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 20, 0));
    // This step makes the first report since the pair began. No enter was ever delivered, so an
    // exit now would reach receivers that never heard of the contact.
    Step();
    EXPECT_TRUE(TakeLog2D().empty());
    EXPECT_EQ(GetCollisionListener2D().GetCollisionCount(), 0u);
}

TEST_F(Physics2DContactTest, MovingAStaticColliderKeepsTheContactAlive)
{
    MakeFloorAndBox();
    Step();
    TakeLog2D();
    // The floor now spans x -4.9 to 5.1 and is still under the box. The contact has to survive the
    // move as a stay, without an exit and a fresh enter.
    floor->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.1f, 0, 0));
    Step();
    const std::vector<std::string> log = TakeLog2D();
    EXPECT_TRUE(Contains2D(log, "Box:OnCollisionStay2D:Floor")) << ::testing::PrintToString(log);
    EXPECT_FALSE(Contains2D(log, "Box:OnCollisionExit2D:Floor"));
    EXPECT_FALSE(Contains2D(log, "Box:OnCollisionEnter2D:Floor"));
}

namespace
{
// The recorder's hook is set from a plain function, which cannot capture anything, so the target
// travels through this global. It must be set before a message is delivered.
Collider2D* gColliderToDisable2D = nullptr;
void DisableOtherCollider2D(ContactRecorder2D&, int) { static_cast<Behaviour*>(gColliderToDisable2D)->SetEnabled(false); }
}

TEST_F(Physics2DContactTest, ChangeStopsCallbacksSkipsTheRemainingReceivers)
{
    // Runs the same scene with the setting off and then on. With it off, side B still hears its
    // enter after being disabled; with it on, that message is dropped.
    for (bool stops : {false, true})
    {
        MakeFloorAndBox();
        settings->m_ChangeStopsCallbacks = stops;
        const Collision2D* record = nullptr;
        // A bare world step records the pair without reporting it, which leaves time to look up
        // the sides and install the hook before delivery starts.
        GetPhysics2DWorld()->Step(0.02f, 8, 3);
        record = GetCollisionListener2D().FindCollision(floor, box);
        ASSERT_NE(record, nullptr);
        // Whichever collider is side A disables side B's collider.
        Collider2D* sideA = record->colliderA;
        Collider2D* sideB = record->colliderB;
        gColliderToDisable2D = sideB;
        sideA->GetGameObject().QueryComponent<ContactRecorder2D>()->onMessage = &DisableOtherCollider2D;
        GetCollisionListener2D().ReportCollisions();
        const std::vector<std::string> log = TakeLog2D();
        const std::string sideBEntry = std::string(sideB->GetGameObject().GetName()) + ":OnCollisionEnter2D:" +
                                       sideA->GetGameObject().GetName();
        EXPECT_EQ(Contains2D(log, sideBEntry), !stops) << ::testing::PrintToString(log);
        // The hook is removed before the cleanup, so a message sent while the objects are
        // destroyed cannot disable a collider.
        sideA->GetGameObject().QueryComponent<ContactRecorder2D>()->onMessage = nullptr;
        DestroyObjectHighLevel(&floor->GetGameObject());
        DestroyObjectHighLevel(&box->GetGameObject());
        // Flushes whatever the destruction left to report, and the log is then emptied, so the
        // second pass starts with no messages from the first.
        Step();
        TakeLog2D();
    }
}

namespace
{
Vexel::GameObject* gVictim2D = nullptr;
void DeactivateVictim2D(ContactRecorder2D&, int) { gVictim2D->Deactivate(Vexel::kNormalDeactivate); }
void DestroyVictimNow2D(ContactRecorder2D&, int) { DestroyObjectHighLevel(gVictim2D); }
}

TEST_F(Physics2DContactTest, ReceiverThatDeactivatesABodyMidReportIsSafe)
{
    // Three boxes on one floor; the first receiver to hear of a contact
    // deactivates another box, whose body goes while copies naming it wait.
    floor = &MakeBox("Floor", Vector3f(0, 0, 0), Vector2f(10, 1));
    ContactRecorder2D& recorder = Add<ContactRecorder2D>(floor->GetGameObject());
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 3; ++i)
    {
        // The boxes stand at x -2, 0 and 2 and are 1 wide, so there are gaps of 1 between them and
        // each touches the floor alone.
        boxes.push_back(&MakeBox("Box", Vector3f(float(i * 2 - 2), 0.99f, 0), Vector2f(1, 1), true));
        Add<ContactRecorder2D>(boxes.back()->GetGameObject());
    }
    gVictim2D = &boxes[2]->GetGameObject();
    // The floor takes part in all three contacts, so its recorder hears of one of them early
    // whichever pair is reported first.
    recorder.onMessage = &DeactivateVictim2D;
    Step();
    recorder.onMessage = nullptr;
    EXPECT_EQ(boxes[2]->GetGameObject().QueryComponent<Rigidbody2D>()->GetBody(), nullptr);
    EXPECT_TRUE(boxes[2]->GetFixtures().empty());
    Step(3);
    // Two boxes remain plus the ground body. The floor has no rigidbody and adds no body of its
    // own to the count.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 3);
}

TEST_F(Physics2DContactTest, ImmediateDestructionInAReceiverIsRefusedAndDestroyAfterTheStepIsSafe)
{
    MakeFloorAndBox();
    gVictim2D = &box->GetGameObject();
    floor->GetGameObject().QueryComponent<ContactRecorder2D>()->onMessage = &DestroyVictimNow2D;
    {
        ScopedLogCapture log;
        Step();
        // At least one refusal is asked for, not an exact number, as the hook may run for more
        // than one message in the step.
        EXPECT_GE(log.Count("Destroying GameObjects immediately is not permitted"), 1);
    }
    floor->GetGameObject().QueryComponent<ContactRecorder2D>()->onMessage = nullptr;
    // Drops the messages of the step above, so the empty log checked at the end speaks for the
    // destruction alone.
    TakeLog2D();
    // Destroyed between steps while its pair is still recorded.
    DestroyObjectHighLevel(&box->GetGameObject());
    // Checked before any further step: destroying the object must itself remove the pair, or a
    // later report would name a collider that is gone.
    EXPECT_EQ(GetCollisionListener2D().GetCollisionCount(), 0u);
    Step(2);
    EXPECT_TRUE(TakeLog2D().empty());
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
}

TEST_F(Physics2DContactTest, LayerChangeRefiltersTheFixtures)
{
    MakeFloorAndBox();
    Step();
    EXPECT_TRUE(Contains2D(TakeLog2D(), "Box:OnCollisionEnter2D:Floor"));
    // Both directions are closed: layer 0 loses bit 8 and layer 8 loses bit 0. The box does not
    // move afterwards, so its exit can come only from the filtering.
    settings->SetLayerCollisionWord(0, ~(1u << 8));
    settings->SetLayerCollisionWord(8, ~1u);
    box->GetGameObject().SetLayer(8);
    Step();
    const std::vector<std::string> log = TakeLog2D();
    EXPECT_TRUE(Contains2D(log, "Box:OnCollisionExit2D:Floor")) << ::testing::PrintToString(log);
}

// A body that leaves one piece of a collider and meets another of its
// pieces in the same step still touches that collider: the pair stays,
// rather than entering a second time without having left.
TEST_F(Physics2DContactTest, MovingFromOnePieceToAnotherOfTheSameColliderStays)
{
    Vexel::GameObject& pieces = MakeNode("Pieces", Vector3f(0, 0, 0));
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(pieces);
    // Two 2 by 2 squares, at x 0 to 2 and x 3 to 5, become two fixtures of one collider with a gap
    // of 1 between them.
    polygon.SetPaths({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{3, 0}, {5, 0}, {5, 2}, {3, 2}}});
    polygon.SetIsTrigger(true);
    polygon.RecreateCollider(false, nullptr);
    Add<ContactRecorder2D>(pieces);
    ASSERT_EQ(polygon.GetFixtures().size(), 2u);
    // The mover is 0.5 wide and centred in the first square, so it touches one piece and not the
    // other.
    BoxCollider2D& mover = MakeBox("Mover", Vector3f(1, 1, 0), Vector2f(0.5f, 0.5f), true, true);
    Add<ContactRecorder2D>(mover.GetGameObject());
    b2Body& body = *mover.GetGameObject().QueryComponent<Rigidbody2D>()->GetBody();
    Step(2);
    TakeLog2D();

    // Moved by the physics, not the transform: the collider is not rebuilt.
    body.SetTransform(b2Vec2(4, 1), 0);
    Step();
    const std::vector<std::string> across = TakeLog2D();
    // Exact equality matters: a single stay per side, with no exit for the first piece and no
    // enter for the second.
    EXPECT_EQ(across, (std::vector<std::string>{"Pieces:OnTriggerStay2D:Mover", "Mover:OnTriggerStay2D:Pieces"}))
        << ::testing::PrintToString(across);

    // At x 10 the mover is past the second square's edge at 5. Now the last touching piece is
    // left, so one exit per side is due.
    body.SetTransform(b2Vec2(10, 1), 0);
    Step();
    const std::vector<std::string> away = TakeLog2D();
    EXPECT_EQ(away, (std::vector<std::string>{"Pieces:OnTriggerExit2D:Mover", "Mover:OnTriggerExit2D:Pieces"}))
        << ::testing::PrintToString(away);
    EXPECT_EQ(GetCollisionListener2D().GetCollisionCount(), 0u);
}
