// An animation event: a clip time and the name of a script function to
// call when playback passes it, with one argument of each kind; and
// FireEvent, which calls that function on the scripts of a game object.
#pragma once

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"

class AnimationState;
namespace Vexel
{
class Component;
}

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    int messageOptions = 0;
    // The state whose update is firing the event, only while its function
    // runs.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Align();
        transfer.Transfer(stringParameter, "data");
        transfer.Align();
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// Calls the event's function on every script of the component's game
// object that has it; false when the game object is inactive.
bool FireEvent(AnimationEvent& event, AnimationState* state, Vexel::Component& component);
