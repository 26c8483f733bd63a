// The authorisation state for camera and microphone.
#include "Runtime/Utilities/UserAuthorizationManager.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
UserAuthorizationManager::ResumeAndReleaseFunction* gResumeAndRelease = nullptr;
}

void UserAuthorizationManager::SetResumeAndReleaseFunction(ResumeAndReleaseFunction* function)
{
    gResumeAndRelease = function;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool allowed, bool)
{
    if (allowed)
        m_GrantedRights |= m_PendingRequest;
    m_PendingRequest = 0;
    if (m_WaitingOperation != nullptr)
    {
        AsyncOperation* operation = m_WaitingOperation;
        m_WaitingOperation = nullptr;
        if (gResumeAndRelease != nullptr)
            gResumeAndRelease(operation);
        else
            ErrorString("No handler resumes the coroutine waiting for the authorisation reply");
    }
}

void UserAuthorizationManager::SetPendingRequest(int rights, AsyncOperation* waitingOperation)
{
    m_PendingRequest = rights;
    m_WaitingOperation = waitingOperation;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager manager;
    return manager;
}
