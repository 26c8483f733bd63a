// Behaviour classes carrying the engine's script attributes, for the tests
// of AttributeHelperEngine and of adding script components. They derive
// from the test assembly's MonoBehaviour (ScriptManagerTestSupport.h).
#pragma once

#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

namespace AttributeTest
{
using ScriptManagerTest::ScriptMonoBehaviour;

#define VX_ATTRIBUTE_TEST_CLASS(Name, Base) \
    class Name : public Base                \
    {                                       \
        VX_SCRIPT_CLASS(Name, Base)         \
    };

// No attributes.
VX_ATTRIBUTE_TEST_CLASS(Saddle, ScriptMonoBehaviour)
VX_ATTRIBUTE_TEST_CLASS(Bridle, ScriptMonoBehaviour)
VX_ATTRIBUTE_TEST_CLASS(Groom, ScriptMonoBehaviour)
VX_ATTRIBUTE_TEST_CLASS(Stablehand, Groom)
// RequireComponent(Saddle), directly below MonoBehaviour.
VX_ATTRIBUTE_TEST_CLASS(Rider, ScriptMonoBehaviour)
// RequireComponent(Bridle), below Rider.
VX_ATTRIBUTE_TEST_CLASS(Apprentice, Rider)
// RequireComponent(Saddle) and RequireComponent(Bridle).
VX_ATTRIBUTE_TEST_CLASS(Trainer, ScriptMonoBehaviour)
// One RequireComponent holding Saddle, null and Bridle; below Groom.
VX_ATTRIBUTE_TEST_CLASS(Vet, Groom)
// RequireComponent(Transform): an engine class.
VX_ATTRIBUTE_TEST_CLASS(Navigator, ScriptMonoBehaviour)
// RequireComponent(Saddle) on a class that is no behaviour at all.
VX_ATTRIBUTE_TEST_CLASS(Logbook, vx::ScriptObject)
// DisallowMultipleComponent on Steed and on Mare; Stallion has none.
VX_ATTRIBUTE_TEST_CLASS(Steed, ScriptMonoBehaviour)
VX_ATTRIBUTE_TEST_CLASS(Mare, Steed)
VX_ATTRIBUTE_TEST_CLASS(Stallion, Steed)
// ExecuteInEditMode on Surveyor.
VX_ATTRIBUTE_TEST_CLASS(Surveyor, ScriptMonoBehaviour)
VX_ATTRIBUTE_TEST_CLASS(Assistant, Surveyor)
// Cart and Wheel require each other.
VX_ATTRIBUTE_TEST_CLASS(Cart, ScriptMonoBehaviour)
VX_ATTRIBUTE_TEST_CLASS(Wheel, ScriptMonoBehaviour)
// A field marked SerializeField; the class SerializePrivateVariables.
class Tack : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Tack, ScriptMonoBehaviour)
    int32_t weight = 0;
    int32_t size = 0;
};

#undef VX_ATTRIBUTE_TEST_CLASS
}
