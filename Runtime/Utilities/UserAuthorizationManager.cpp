// The authorisation state for camera and microphone.
#include "Runtime/Utilities/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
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
    // Granted rights are or-ed in, so a refusal leaves m_GrantedRights as it was. With rights 1
    // granted and 2 pending, an allowed reply gives 3.
    if (allowed)
        m_GrantedRights |= m_PendingRequest;
    m_PendingRequest = 0;
    if (m_WaitingOperation != nullptr)
    {
        // The request and the member are both cleared before the handler runs. A handler that
        // calls SetPendingRequest therefore keeps its new operation, and a nested reply cannot
        // resume this one twice.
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

Vexel::Component* UserAuthorizationManager::GetAuthorizationDialog()
{
    constexpr int kScriptBehaviourClassID = 114;
    constexpr int kHideInHierarchy = 1;
    // The class is checked before the cast; an object of another class counts as no dialog, so a
    // pending request makes a new one.
    Object* object = m_Dialog;
    Vexel::GameObject* dialog =
        IsDerivedFromClass<Vexel::GameObject>(object) ? static_cast<Vexel::GameObject*>(object) : nullptr;
    if (m_PendingRequest == 0)
    {
        // With the reference dropped, later calls without a request find no dialog and destroy
        // nothing.
        m_Dialog = PPtr<Object>();
        if (dialog != nullptr)
            Vexel::DestroyObjectHighLevel(dialog, true);
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = &Vexel::CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        m_Dialog = PPtr<Object>(dialog);
        dialog->SetHideFlags(kHideInHierarchy);
    }
    return dialog->QueryComponentExactTypeImplementation(kScriptBehaviourClassID);
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    // Built on the first call and shared by every caller from then on.
    static UserAuthorizationManager manager;
    return manager;
}
