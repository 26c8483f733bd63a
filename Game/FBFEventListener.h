// New_FacebookEventListener: while enabled, hears the social-network
// plug-in's eleven events; the log-in and re-authorisation outcomes move
// the job's status, the others are only logged.
#pragma once

#include "Game/FBF.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

class New_FacebookEventListener : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(New_FacebookEventListener, VexelEngine::MonoBehaviour)

    ~New_FacebookEventListener() override;
    void OnEnable();
    void OnDisable();

    void sessionOpenedEvent();
    void loginFailedEvent(const vx::String& error);
    void dialogCompletedWithUrlEvent(const vx::String& url);
    void dialogFailedEvent(const vx::String& error);
    void graphRequestCompletedEvent(const FBF::GraphValue& obj);
    void facebookCustomRequestFailed(const vx::String& error);
    void facebookComposerCompletedEvent(bool didSucceed);
    void reauthorizationFailedEvent(const vx::String& error);
    void reauthorizationSucceededEvent();
    void shareDialogFailedEvent(const vx::String& error);
    void shareDialogSucceededEvent(const FBF::GraphValue& dict);

    // The plug-in's printing of a response: texts and booleans as their
    // text, lists in brackets and maps in braces, entries comma-separated.
    static std::string PrintObject(const FBF::GraphValue& value);
};
