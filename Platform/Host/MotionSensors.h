// The motion sensors of the host: one gyroscope (index 0) whose updates can
// be started and stopped, and the last gravity vector the sensors reported.
// The window or headless host (and tests) report gravity with
// ReportGravity. Main thread only.
#pragma once

#include "Runtime/Math/Vector3.h"

// The index of the one gyroscope: always 0.
int GetGyro();
// The last reported gravity vector; the index is ignored.
Vector3f GetGravity(int gyroIndex);
// Starts (true) or stops (false) the motion updates; the index is ignored.
void SetGyroEnabled(int gyroIndex, bool enabled);
bool IsGyroEnabled();
// Whether the device has a gyroscope: the host's device always has its one.
bool IsGyroAvailable();

// A new gravity vector from the sensors, kept while the updates run.
void ReportGravity(const Vector3f& gravity);
// Stops the updates and forgets the last vector.
void ResetMotionSensors();
