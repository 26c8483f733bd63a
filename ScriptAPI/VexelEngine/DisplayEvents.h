// The engine's half of the display reports: the platform layer hands over
// its screens when they are first known and whenever they change; scripts
// get a new display list at once (Display.RecreateDisplayList) and the
// displays-updated event (Display.FireDisplaysUpdated) in the next frame's
// platform event delivery. Main thread only.
#pragma once

#include <vector>

// Raises the displays-updated event and replaces the scripts' display list
// with one display per screen handle, in the given order.
void UpdateScriptDisplayList(const std::vector<void*>& screens);
// Raises the displays-updated event for the next delivery; raising it
// again before then still delivers it once.
void ShouldFireDisplaysUpdated();
// Once per frame: when the event is raised, calls
// Display.FireDisplaysUpdated; the event is cleared either way.
void DeliverDisplaysUpdatedEvent();
// Makes the player loop's platform event delivery run
// DeliverDisplaysUpdatedEvent.
void InstallDisplayEventDelivery();
