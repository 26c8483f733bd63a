// Gradient: the script object owns the native gradient it makes, and frees
// it once however its script makes it again or cleans it up.
#include <gtest/gtest.h>

#include "Runtime/Math/Gradient.h"
#include "ScriptAPI/VexelEngine/Gradient.h"

namespace
{
TEST(GradientScriptObject, MadeAgainOrCleanedUpByItsScriptFreesItsGradientOnce)
{
    vx::Ref<VexelEngine::Gradient> fade = vx::New<VexelEngine::Gradient>();
    fade->Construct();
    ASSERT_NE(nullptr, fade->m_Ptr);
    fade->m_Ptr->m_ColorTimes[1] = 4321;
    // Made again, the object holds a new gradient with its defaults alone
    // (the one before is freed, which the address pass's leak check sees).
    fade->Init();
    ASSERT_NE(nullptr, fade->m_Ptr);
    EXPECT_NE(4321, fade->m_Ptr->m_ColorTimes[1]);
    fade->Cleanup();
    EXPECT_EQ(nullptr, fade->m_Ptr);
    // A second clean-up, and the finalizer after it, have nothing to free.
    fade->Cleanup();
    EXPECT_EQ(nullptr, fade->m_Ptr);
    fade = nullptr;
}
}
