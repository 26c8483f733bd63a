// What the registry promises game classes: a name registered twice is
// found at start-up, and an engine callback a class declares without
// registering it is reported once, when the class is first used.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include <deque>

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_ScriptClassContractTests
{
using namespace BehaviourApiTest;

namespace
{
namespace VE = VexelEngine;

// Declares Update, OnGUI (private) and OnMouseDown, registers only Update.
class Forgetful : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Forgetful, VE::MonoBehaviour)
    void Update() { Note("Update"); }
    void OnMouseDown() {}

private:
    void OnGUI() {}
};
VX_REGISTER_CLASS(Forgetful, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Update);
}

// Inherits everything, declares one overloaded callback and a helper with
// a callback-like name that is not one.
class Heir : public Forgetful
{
    VX_SCRIPT_CLASS(Heir, Forgetful)
    void OnLevelWasLoaded(int32_t) {}
    void OnLevelWasLoaded(float) {}
    void OnUpdate() {}
};
VX_REGISTER_CLASS(Heir, "Tests", "ScriptAPITests.dll") {}

// Registers every callback it declares.
class Diligent : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(Diligent, VE::MonoBehaviour)
    void Awake() {}
    void Update() {}
};
VX_REGISTER_CLASS(Diligent, "Tests", "ScriptAPITests.dll")
{
    VX_METHOD(Awake);
    VX_METHOD(Update);
}

class ScriptClassContractTest : public BehaviourFixture
{
};

// An image of classes with the given full names ("" namespace allowed).
struct FakeImage
{
    FakeImage(const char* assembly, std::vector<std::pair<const char*, const char*>> names)
    {
        image.name = assembly;
        for (const auto& [nameSpace, name] : names)
        {
            vx::ScriptClass& klass = classes.emplace_back();
            klass.nameSpace = nameSpace;
            klass.name = name;
        }
        for (const vx::ScriptClass& klass : classes)
            image.classes.push_back(&klass);
    }
    vx::ScriptImage image;
    std::deque<vx::ScriptClass> classes;
};
}

TEST_F(ScriptClassContractTest, DeclaredButUnregisteredCallbacksAreReportedOnceAtFirstUse)
{
    EXPECT_EQ((std::vector<std::string>{"OnGUI", "OnMouseDown"}), Forgetful::StaticScriptClass().unregisteredCallbacks);
    EXPECT_TRUE(Heir::StaticScriptClass().unregisteredCallbacks.empty());
    EXPECT_TRUE(Diligent::StaticScriptClass().unregisteredCallbacks.empty());

    log.lines.clear();
    ASSERT_TRUE(AddScript<Heir>());
    const std::string report =
        "The script class 'Tests.Forgetful' declares OnGUI, OnMouseDown but does not register them, so the engine "
        "never calls them.";
    EXPECT_EQ(1, log.Count(report));
    ASSERT_TRUE(AddScript<Forgetful>());
    ASSERT_TRUE(AddScript<Diligent>());
    EXPECT_EQ(1, log.Count(report));
    EXPECT_EQ(0, log.Count("Tests.Diligent"));
    EXPECT_EQ(0, log.Count("Tests.Heir'"));
    // The registered one runs as ever.
    TakeTrace();
    Frame();
    EXPECT_EQ("Update Update", TakeTrace());
}

TEST(ScriptClassRegistry, NamesRegisteredTwiceAreListedWithTheirAssemblies)
{
    FakeImage engine("VexelEngine.dll", {{"VexelEngine", "Behaviour"}, {"VexelEngine", "Transform"}});
    FakeImage game("Assembly-CSharp.dll", {{"", "HorseInfoF"}, {"VexelEngine", "Behaviour"}, {"Game", "Transform"}});
    FakeImage extra("Extra.dll", {{"", "HorseInfoF"}, {"", "PubF"}});
    EXPECT_EQ((std::vector<std::string>{"HorseInfoF (Assembly-CSharp.dll, Extra.dll)",
                                        "VexelEngine.Behaviour (VexelEngine.dll, Assembly-CSharp.dll)"}),
              vx::FindDuplicateClassNames({&engine.image, &game.image, &extra.image}));
    EXPECT_TRUE(vx::FindDuplicateClassNames({&engine.image, &extra.image}).empty());
    // This program's own registry has none.
    EXPECT_EQ(std::vector<std::string>(), vx::FindDuplicateClassNames(vx::ClassRegistry::GetImages()));
}
}  // namespace file_ScriptAPI_VexelEngine_ScriptClassContractTests
