// The motion sensors' state: the gyroscope's update switch and the last
// gravity vector.
#include "Platform/Host/MotionSensors.h"

namespace
{
struct MotionState
{
    bool enabled = false;
    Vector3f gravity{0.0f, 0.0f, 0.0f};
};
MotionState gMotion;
}

int GetGyro() { return 0; }

Vector3f GetGravity(int) { return gMotion.gravity; }

void SetGyroEnabled(int, bool enabled) { gMotion.enabled = enabled; }

bool IsGyroEnabled() { return gMotion.enabled; }

bool IsGyroAvailable() { return true; }

// Stopped sensors send no updates, so a report then is dropped.
void ReportGravity(const Vector3f& gravity)
{
    if (gMotion.enabled)
        gMotion.gravity = gravity;
}

void ResetMotionSensors() { gMotion = MotionState(); }
