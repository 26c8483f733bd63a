// Named messages from scripts to the script components of one game object
// (GameObject.SendMessage): which components receive them, how the one
// argument is handed to the receiving method, and what is logged.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting
{
// How a message method receives the message's argument.
enum class MessageCall
{
    WithoutArgument,     // the method has no parameters
    WithArgument,        // the argument fits the one parameter
    ThroughInvokeMember, // one parameter the argument does not fit
    NullArgument,        // one parameter and no argument: not called
    TooManyParameters,   // not called
};
MessageCall DetermineMessageCall(ScriptingMethodPtr method, const ScriptingObjectPtr& argument);

// Calls the named method on every script component of an active game
// object, in component order; true when at least one method was called.
bool SendScriptingMessage(Vexel::GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The send options are accepted and not acted on.
bool SendScriptingMessage(Vexel::GameObject& gameObject, const char* name, ScriptingObjectPtr argument, int options);
}
