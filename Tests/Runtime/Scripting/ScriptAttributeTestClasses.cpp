// The registrations of the attribute tests' behaviour classes.
#include "Tests/Runtime/Scripting/ScriptAttributeTestClasses.h"

namespace AttributeTest
{
using VexelEngine::DisallowMultipleComponent;
using VexelEngine::ExecuteInEditMode;
using VexelEngine::RequireComponent;

// Registers small classes in the Tests namespace and hangs on them the attributes that the
// attribute tests look up. A class with an empty body gets no attribute here; the others add
// theirs in the body that the registration macro opens. Required classes are named by type object,
// so a requirement can point at a class registered further down.
VX_REGISTER_CLASS(Saddle, "Tests", "ScriptingTests.dll") {}
VX_REGISTER_CLASS(Bridle, "Tests", "ScriptingTests.dll") {}
VX_REGISTER_CLASS(Groom, "Tests", "ScriptingTests.dll") {}
VX_REGISTER_CLASS(Stablehand, "Tests", "ScriptingTests.dll") {}
VX_REGISTER_CLASS(Rider, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Saddle>());
}
VX_REGISTER_CLASS(Apprentice, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Bridle>());
}
VX_REGISTER_CLASS(Trainer, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Saddle>());
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Bridle>());
}
VX_REGISTER_CLASS(Vet, "Tests", "ScriptingTests.dll")
{
    // Built by hand because the second type is set after construction. This makes one attribute
    // that requires both Saddle and Bridle, where Trainer carries two attributes of one type each.
    // The lambda states its return type so that the attribute is returned as a plain script
    // object.
    builder.Attribute(RequireComponent::StaticScriptClass(), []() -> vx::Ref<vx::ScriptObject> {
        vx::Ref<RequireComponent> attribute = vx::New<RequireComponent>(vx::TypeObjectOf<Saddle>());
        attribute->m_Type2 = vx::TypeObjectOf<Bridle>();
        return attribute;
    });
}
VX_REGISTER_CLASS(Navigator, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<ScriptManagerTest::ScriptTransform>());
}
VX_REGISTER_CLASS(Logbook, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Saddle>());
}
VX_REGISTER_CLASS(Steed, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(DisallowMultipleComponent);
}
VX_REGISTER_CLASS(Mare, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(DisallowMultipleComponent);
}
VX_REGISTER_CLASS(Stallion, "Tests", "ScriptingTests.dll") {}
VX_REGISTER_CLASS(Surveyor, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(ExecuteInEditMode);
}
VX_REGISTER_CLASS(Assistant, "Tests", "ScriptingTests.dll") {}
VX_REGISTER_CLASS(Cart, "Tests", "ScriptingTests.dll")
{
    // Cart and Wheel require each other, so code that follows requirements from class to class
    // needs a way to stop on this pair.
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Wheel>());
}
VX_REGISTER_CLASS(Wheel, "Tests", "ScriptingTests.dll")
{
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Cart>());
}
VX_REGISTER_CLASS(Tack, "Tests", "ScriptingTests.dll")
{
    // Applies to the class as a whole, whereas SerializeField below is attached to a single field.
    VX_ATTRIBUTE(VexelEngine::SerializePrivateVariables);
    VX_FIELD(weight, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(VexelEngine::SerializeField);
    VX_FIELD(size, vx::kFieldPrivate);
}
}
