// The native bodies behind the script Event class: each works on the
// InputEvent its script object owns through m_Ptr. The internal-call
// registry enters each under "VexelEngine.Event::<member>".
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

struct InputEvent;
using ICallEvent = ScriptingObjectWithIntPtrField<InputEvent>;

void Event_CUSTOM_Init(ICallEvent self);
void Event_CUSTOM_Cleanup(ICallEvent self);
int32_t Event_Get_Custom_PropRawType(ICallEvent self);
int32_t Event_Get_Custom_PropType(ICallEvent self);
int32_t Event_CUSTOM_GetTypeForControl(ICallEvent self, int32_t controlID);
void Event_CUSTOM_Internal_GetMousePosition(ICallEvent self, Vector2f& value);
void Event_CUSTOM_Internal_GetMouseDelta(ICallEvent self, Vector2f& value);
int32_t Event_Get_Custom_PropModifiers(ICallEvent self);
uint16_t Event_Get_Custom_PropCharacter(ICallEvent self);
int32_t Event_Get_Custom_PropKeyCode(ICallEvent self);
ScriptingStringPtr Event_Get_Custom_PropCommandName(ICallEvent self);
void Event_CUSTOM_Internal_SetNativeEvent(void* event);
void Event_CUSTOM_Use(ICallEvent self);
bool Event_CUSTOM_PopEvent(ICallEvent self);
