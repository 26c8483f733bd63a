// Making scriptable objects: the checks on the named script and their
// messages, the warning for an instance made with the constructor, and the
// hand-over to the script component that binds the new object.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/SystemType.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_ScriptableObjectCreationTests
{
namespace
{
using namespace ScriptManagerTest;

// What the script component was asked to make.
struct Requests
{
    std::vector<std::string> log;
    ScriptingObjectPtr made;
};
Requests gRequests;

ScriptingObjectPtr BindToScript(MonoScript& script)
{
    gRequests.log.push_back("script " + script.GetScriptClassName());
    return gRequests.made;
}

ScriptingObjectPtr BindToClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    gRequests.log.push_back("class " + klass->name + (instance ? " with instance" : ""));
    return instance ? instance : gRequests.made;
}

class ScriptableObjectCreationTest : public ScriptManagerFixture
{
protected:
    void SetUp() override
    {
        ScriptManagerFixture::SetUp();
        gRequests = Requests();
        gRequests.made = vx::New<Settings>();
        CreateMonoScriptFromScriptingType(&Settings::StaticScriptClass());
        CreateMonoScriptFromScriptingType(&Walker::StaticScriptClass());
        entries.clear();
    }
    void TearDown() override
    {
        Scripting::SetScriptableObjectHooks(Scripting::ScriptableObjectHooks());
        gRequests = Requests();
        ScriptManagerFixture::TearDown();
    }
    void InstallHooks()
    {
        Scripting::ScriptableObjectHooks hooks;
        hooks.createBoundToScript = &BindToScript;
        hooks.createBoundToClass = &BindToClass;
        Scripting::SetScriptableObjectHooks(hooks);
    }
};

TEST_F(ScriptableObjectCreationTest, ByNameRefusesWhatIsNoScriptableObjectScript)
{
    InstallHooks();
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"Missing", "Instance of Missing couldn't be created because there is no script with that name."},
        {"Walker", "Instance of Walker couldn't be created. The the script class needs to derive from "
                   "ScriptableObject."},
    };
    for (const auto& c : cases)
    {
        entries.clear();
        EXPECT_FALSE(Scripting::CreateScriptableObject(c.name)) << c.name;
        ASSERT_EQ(1u, entries.size()) << c.name;
        EXPECT_EQ(c.error, entries[0].message);
        EXPECT_EQ(LogType_Error, entries[0].type);
    }
    EXPECT_TRUE(gRequests.log.empty());
}

TEST_F(ScriptableObjectCreationTest, ByNameAndByTypeHandTheBindingToTheScriptComponent)
{
    // Without the script component nothing can be made.
    EXPECT_FALSE(Scripting::CreateScriptableObject("Settings"));
    EXPECT_FALSE(Scripting::CreateScriptableObjectWithType(vx::TypeObjectFor(Settings::StaticScriptClass())));
    EXPECT_TRUE(gRequests.log.empty());

    InstallHooks();
    EXPECT_EQ(gRequests.made.Get(), Scripting::CreateScriptableObject("Settings").Get());
    EXPECT_EQ(gRequests.made.Get(),
              Scripting::CreateScriptableObjectWithType(vx::TypeObjectFor(Settings::StaticScriptClass())).Get());
    // A null type gives null without a message.
    EXPECT_FALSE(Scripting::CreateScriptableObjectWithType(nullptr));
    EXPECT_EQ((std::vector<std::string>{"script Settings", "class Settings"}), gRequests.log);
    EXPECT_TRUE(entries.empty());
}

TEST_F(ScriptableObjectCreationTest, ConstructorWarnsOnlyForInstancesNoCreateInstanceMade)
{
    InstallHooks();
    ScriptingObjectPtr made = vx::New<Settings>();
    Scripting::SetInstanceIDOnScriptingWrapper(made, -40);  // made by CreateInstance
    Scripting::CreateEngineScriptableObject(made);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(gRequests.log.empty());

    ScriptingObjectPtr constructed = vx::New<Settings>();
    Scripting::CreateEngineScriptableObject(constructed);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Tests.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new "
              "Settings.",
              entries[0].message);
    EXPECT_EQ(LogType_Warning, entries[0].type);
    EXPECT_EQ((std::vector<std::string>{"class Settings with instance"}), gRequests.log);
}
}  // namespace
}  // namespace file_Runtime_Scripting_ScriptableObjectCreationTests
