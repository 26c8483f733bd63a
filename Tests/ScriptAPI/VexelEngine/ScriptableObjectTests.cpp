// ScriptableObject as scripts see it: instances by type and by class name
// through the registered native functions, handed to the script component
// that binds them, and the warning for an instance made with its
// constructor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "ScriptAPI/VexelEngine/ScriptableObject.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace scriptableobjecttest
{
class GameSettings : public VexelEngine::ScriptableObject
{
    VX_SCRIPT_CLASS(GameSettings, VexelEngine::ScriptableObject)
};
VX_REGISTER_CLASS(GameSettings, "ScriptAPITests", "ScriptAPITests.dll") {}
}

namespace
{
using scriptableobjecttest::GameSettings;
using VexelEngine::ScriptableObject;

// What the script component was asked to bind, and the instances it made.
std::vector<std::string> gBindings;

ScriptingObjectPtr BindToClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    gBindings.push_back(klass->name + (instance ? " given" : " new"));
    if (!instance)
        instance = vx::New<GameSettings>();
    Scripting::SetInstanceIDOnScriptingWrapper(instance, -100 - int(gBindings.size()));
    return instance;
}

class ScriptableObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gBindings.clear();
        Scripting::ScriptableObjectHooks hooks;
        hooks.createBoundToClass = &BindToClass;
        Scripting::SetScriptableObjectHooks(hooks);
    }
    void TearDown() override { Scripting::SetScriptableObjectHooks(Scripting::ScriptableObjectHooks()); }
};

TEST_F(ScriptableObjectTest, CreateInstanceByTypeBindsANewInstanceOfThatClass)
{
    vx::Ref<ScriptableObject> made = ScriptableObject::CreateInstance(vx::TypeObjectFor(GameSettings::StaticScriptClass()));
    // A fake binding: an instance, though bound to no engine object.
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(&GameSettings::StaticScriptClass(), &made->GetScriptClass());
    EXPECT_EQ(-101, made->GetInstanceID());
    EXPECT_FALSE(ScriptableObject::CreateInstance(vx::Ref<vx::SystemType>()));
    EXPECT_EQ(std::vector<std::string>{"GameSettings new"}, gBindings);

    // Without the script component nothing can be made.
    Scripting::SetScriptableObjectHooks(Scripting::ScriptableObjectHooks());
    EXPECT_FALSE(ScriptableObject::CreateInstance(vx::TypeObjectFor(GameSettings::StaticScriptClass())));
}

TEST_F(ScriptableObjectTest, CreateInstanceByAnUnknownNameLogsAndGivesNull)
{
    ScopedLogCapture log;
    EXPECT_FALSE(ScriptableObject::CreateInstance(vx::String("NoSuchSettings")));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(LogType_Error, log.lines[0].type);
    EXPECT_EQ(0u, log.lines[0].text.find(
                      "Instance of NoSuchSettings couldn't be created because there is no script with that name."))
        << log.lines[0].text;
    EXPECT_TRUE(gBindings.empty());
}

TEST_F(ScriptableObjectTest, TheConstructorBindsOnlyInstancesThatCreateInstanceDidNotMake)
{
    ScopedLogCapture log;
    vx::Ref<GameSettings> made = vx::RefCast<GameSettings>(
        ScriptableObject::CreateInstance(vx::TypeObjectFor(GameSettings::StaticScriptClass())));
    // A fake binding: an instance, though bound to no engine object.
    ASSERT_FALSE(made.IsNull());
    made->Init();  // the constructor of an instance CreateInstance made
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(std::vector<std::string>{"GameSettings new"}, gBindings);

    vx::Ref<GameSettings> constructed = vx::New<GameSettings>();
    constructed->Init();
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(LogType_Warning, log.lines[0].type);
    EXPECT_EQ(0u, log.lines[0].text.find("ScriptAPITests.GameSettings must be instantiated using the "
                                         "ScriptableObject.CreateInstance method instead of new GameSettings."))
        << log.lines[0].text;
    EXPECT_EQ((std::vector<std::string>{"GameSettings new", "GameSettings given"}), gBindings);
    EXPECT_EQ(-102, constructed->GetInstanceID());
}
}  // namespace
