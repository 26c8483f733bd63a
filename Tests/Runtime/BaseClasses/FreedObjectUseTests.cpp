// An engine object used after it was destroyed is reported by the address
// sanitizer, which sees engine objects because its build hands every
// labelled block to the system allocator. Elsewhere there is nothing to
// see the use, and the test is skipped.
#include <gtest/gtest.h>

#include "Runtime/Allocator/SystemHeap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"

namespace
{
class FreedObjectUseDeathTest : public SceneTest
{
};

// The component's name, read by engine code (built with the sanitizer)
// from the component's own fields. A direct call: a virtual one would
// first read the freed object's table in this program, which is built
// without it.
const char* ReadName(Vexel::Component& component)
{
    return component.Vexel::Component::GetName();
}

TEST_F(FreedObjectUseDeathTest, AComponentReadAfterItsGameObjectWasDestroyedIsReported)
{
    if (!UsesSystemHeap())
        GTEST_SKIP() << "only the address-sanitizer build sees the engine's blocks";
    Vexel::GameObject& gameObject = *NewObject<Vexel::GameObject>();
    gameObject.SetName("victim");
    Transform* transform = NewObject<Transform>();
    gameObject.AddComponentInternal(transform);
    EXPECT_STREQ(ReadName(*transform), "victim");
    EXPECT_DEATH(
        {
            Vexel::DestroyObjectHighLevel(&gameObject);
            ReadName(*transform);
        },
        "heap-use-after-free.*Component::GetName.*freed by thread.*DestroyObjectHighLevel");
}
}  // namespace
