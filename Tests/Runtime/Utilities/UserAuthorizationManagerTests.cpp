// Camera and microphone authorisation: the state at start, replies and the
// waiting coroutine.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/UserAuthorizationManager.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Checks what a reply does to the manager's pending request, waiting operation and granted rights.
// The fixture installs a recording callback as the static resume function; a test then sets a
// request with a fake operation, replies, and reads both the manager and the recorded list. The
// list is global and the callback static, so both outlive a single test and are reset around each
// one.
std::vector<AsyncOperation*> gResumed;
void RecordResume(AsyncOperation* operation) { gResumed.push_back(operation); }

// Makes distinct non-null pointers out of the addresses of a four-byte array, so n must be 0 to 3.
// No operation exists behind them: the tests only store and compare them.
AsyncOperation* FakeOperation(int n)
{
    static char storage[4];
    return reinterpret_cast<AsyncOperation*>(&storage[n]);
}

class UserAuthorizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gResumed.clear();
        UserAuthorizationManager::SetResumeAndReleaseFunction(RecordResume);
    }
    // The handler is static, so it would stay installed for later tests if it were not taken out
    // here.
    void TearDown() override { UserAuthorizationManager::SetResumeAndReleaseFunction(nullptr); }
    UserAuthorizationManager manager;
};
}

TEST_F(UserAuthorizationTest, EveryRightCountsAsGrantedAtStart)
{
    EXPECT_EQ(manager.GetGrantedRights(), kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
    EXPECT_EQ(GetUserAuthorizationManager().GetGrantedRights(), 3);
    EXPECT_EQ(manager.GetPendingRequest(), 0);
    EXPECT_EQ(manager.GetWaitingOperation(), nullptr);
}

TEST_F(UserAuthorizationTest, AllowedReplyKeepsTheRightsAndResumesTheCoroutine)
{
    manager.SetPendingRequest(kUserAuthorizationWebCam, FakeOperation(0));
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(manager.GetGrantedRights(), kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
    EXPECT_EQ(manager.GetPendingRequest(), 0);
    EXPECT_EQ(manager.GetWaitingOperation(), nullptr);
    ASSERT_EQ(gResumed.size(), 1u);
    EXPECT_EQ(gResumed[0], FakeOperation(0));

    // A request may come without an operation: the reply then resumes nothing, and the count stays
    // at the 1 left by the first half.
    manager.SetPendingRequest(kUserAuthorizationMicrophone, nullptr);
    manager.ReplyToUserAuthorizationRequest(true, true);
    EXPECT_EQ(manager.GetGrantedRights(), kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
    EXPECT_EQ(gResumed.size(), 1u);
}

TEST_F(UserAuthorizationTest, RefusedReplyClearsTheRequestResumesAndLeavesTheRights)
{
    manager.SetPendingRequest(kUserAuthorizationWebCam | kUserAuthorizationMicrophone, FakeOperation(1));
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_EQ(manager.GetGrantedRights(), kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
    EXPECT_EQ(manager.GetPendingRequest(), 0);
    ASSERT_EQ(gResumed.size(), 1u);
    EXPECT_EQ(gResumed[0], FakeOperation(1));
    manager.ReplyToUserAuthorizationRequest(false);  // nothing waits any more
    EXPECT_EQ(gResumed.size(), 1u);
}

TEST_F(UserAuthorizationTest, WithoutAResumeHandlerTheOperationIsDroppedWithAnError)
{
    // Undoes what SetUp installed, so the reply finds an operation but no handler.
    UserAuthorizationManager::SetResumeAndReleaseFunction(nullptr);
    ScopedLogCapture log;
    manager.SetPendingRequest(kUserAuthorizationWebCam, FakeOperation(2));
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(manager.GetWaitingOperation(), nullptr);
    EXPECT_EQ(log.Count("No handler resumes the coroutine"), 1);
}
