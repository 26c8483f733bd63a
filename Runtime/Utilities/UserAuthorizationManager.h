// Camera and microphone authorisation as scripts see it: the rights granted,
// a pending request that a script made, the asynchronous operation that a
// script coroutine waits on until the request is answered, and the modal
// dialog that asks the user while a request is pending.
//
// Every right counts as granted at start (nothing here asks before using
// the camera or the microphone, and nothing reads the granted rights to
// refuse them); a request only ever adds rights.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

class AsyncOperation;
namespace Vexel
{
class Component;
}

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

    // Asked before every GUI event. While a request is pending: the
    // dialog's script behaviour, made on the first call as a hidden game
    // object with a transform and the "UserAuthorizationDialog" script
    // (none when that script cannot be added). With no request pending:
    // the dialog's game object is destroyed and the answer is none.
    Vexel::Component* GetAuthorizationDialog();
    // The engine destroyed every object: the dialog is gone with them, and
    // its id may be handed to another object of a later start.
    void ForgetAuthorizationDialog() { m_Dialog = PPtr<Object>(); }

private:
    int m_GrantedRights = kUserAuthorizationWebCam | kUserAuthorizationMicrophone;
    int m_PendingRequest = 0;
    AsyncOperation* m_WaitingOperation = nullptr;
    PPtr<Object> m_Dialog;
};

UserAuthorizationManager& GetUserAuthorizationManager();
