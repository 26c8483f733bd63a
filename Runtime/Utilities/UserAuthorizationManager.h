// Camera and microphone authorisation as scripts see it: the rights granted,
// a pending request that a script made, and the asynchronous operation that
// a script coroutine waits on until the request is answered.
//
// No right is granted at start: nothing on this device uses the camera or
// the microphone, and a right must never count as granted unasked.
#pragma once

class AsyncOperation;

enum UserAuthorization
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
};

class UserAuthorizationManager
{
public:
    // Resumes the coroutine waiting on the operation and releases the
    // operation; supplied by the owner of asynchronous operations.
    typedef void ResumeAndReleaseFunction(AsyncOperation* operation);
    static void SetResumeAndReleaseFunction(ResumeAndReleaseFunction* function);

    // Grants the pending rights when allowed, clears the request and
    // resumes a waiting coroutine. The second flag is not read.
    void ReplyToUserAuthorizationRequest(bool allowed, bool unused = false);

    // A script's request: the rights asked for and the operation its
    // coroutine waits on (or none).
    void SetPendingRequest(int rights, AsyncOperation* waitingOperation);

    int GetGrantedRights() const { return m_GrantedRights; }
    // What Application.GetUserAuthorizationRequestMode reads; 0 when none.
    int GetPendingRequest() const { return m_PendingRequest; }
    AsyncOperation* GetWaitingOperation() const { return m_WaitingOperation; }

private:
    int m_GrantedRights = 0;
    int m_PendingRequest = 0;
    AsyncOperation* m_WaitingOperation = nullptr;
};

UserAuthorizationManager& GetUserAuthorizationManager();
