// The shader library finds the shader assets a parse names (fallback,
// dependency, used pass) only through the installed lookup: what it asks
// and what the answers do, and a parse without any lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "External/facetry/Library/IShaderLookup.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Forwards to the lookup the shader classes installed and notes each name.
class RecordingShaderLookup : public Facetry::IShaderLookup
{
public:
    // Borrows the installed lookup, which must outlive this object.
    explicit RecordingShaderLookup(Facetry::IShaderLookup* installed) : m_Installed(installed) {}
    Shader* FindShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked) override
    {
        // Noted before forwarding, so a name that is not found is listed too. The answer is passed
        // on unchanged, and the parse behaves as without the recorder.
        names.push_back(name);
        return m_Installed->FindShader(name, dependencies, baked);
    }
    Shader* GetDefaultShader() override { return m_Installed->GetDefaultShader(); }
    void MarkShaderHasErrors(Shader* shader) override { m_Installed->MarkShaderHasErrors(shader); }

    std::vector<std::string> names;

private:
    Facetry::IShaderLookup* m_Installed;
};

class ShaderLookup : public ShaderRuntimeTest
{
protected:
    void SetUp() override
    {
        ShaderRuntimeTest::SetUp();
        // Read after the base set-up and kept, because the tests replace the global pointer.
        installed = Facetry::GetIShaderLookup();
    }
    void TearDown() override
    {
        // A recorder lives in the test body and is already gone here, so the real lookup is put
        // back before the base teardown runs.
        Facetry::SetIShaderLookup(installed);
        ShaderRuntimeTest::TearDown();
    }
    Facetry::IShaderLookup* installed = nullptr;
};

TEST_F(ShaderLookup, TheShaderClassesInstallIt)
{
    ASSERT_NE(installed, nullptr);
    // Cleared first, so that the comparison proves the call installs something. It must be the
    // same object as before, not a second one.
    Facetry::SetIShaderLookup(nullptr);
    InstallShaderAssetLookup();
    EXPECT_EQ(Facetry::GetIShaderLookup(), installed);
}

TEST_F(ShaderLookup, FallbackDependencyAndUsedPassAreAskedByName)
{
    ASSERT_NE(installed, nullptr);
    RegisterShader("Shader \"Base\" { SubShader { Pass { } } SubShader { Pass { } } }");
    RegisterShader("Shader \"Used\" { SubShader { Pass { Name \"ONE\" Cull Front } } }");
    RegisterShader("Shader \"Dep\" { SubShader { Pass { } } }");
    // Put in only after the three shaders are registered, so their own parses leave no names in
    // the list.
    RecordingShaderLookup lookup(installed);
    Facetry::SetIShaderLookup(&lookup);
    Shader* derived = MakeShader("Shader \"Derived\" { SubShader { UsePass \"Used/ONE\" } "
                                 "Fallback \"Base\" Dependency \"D\" = \"Dep\" }");
    // The order in which a parse asks is left open; sorted, the list still shows that each name
    // was asked for exactly once.
    std::sort(lookup.names.begin(), lookup.names.end());
    EXPECT_EQ(lookup.names, (std::vector<std::string>{"Base", "Dep", "Used"}));
    // Its own sub-shader (the used pass) and the fallback's two.
    ASSERT_NE(derived->GetRuntimeShader(), nullptr);
    EXPECT_EQ(derived->GetRuntimeShader()->GetSubShaders().size(), 3u);
}

TEST_F(ShaderLookup, WithoutOneNothingIsFound)
{
    RegisterShader("Shader \"Base\" { SubShader { Pass { } } SubShader { Pass { } } }");
    // The fallback is registered and could be found, so the message below comes from the missing
    // lookup alone.
    Facetry::SetIShaderLookup(nullptr);
    StdoutCapture out;
    Shader* derived = MakeShader("Shader \"Derived\" { SubShader { Pass { } } Fallback \"Base\" }");
    const std::string printed = out.Finish();
    EXPECT_NE(printed.find("Shader 'Derived': fallback shader 'Base' not found"), std::string::npos) << printed;
    ASSERT_NE(derived->GetRuntimeShader(), nullptr);
    // A fallback that is not found does not fail the parse: the shader keeps its own sub-shader
    // and lacks only the two of "Base".
    EXPECT_EQ(derived->GetRuntimeShader()->GetSubShaders().size(), 1u);
}
}  // namespace
