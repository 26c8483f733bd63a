// The motion sensors: the host's motion manager (the device's gyroscope,
// device motion and accelerometer, fed by the window or headless host), the
// engine's sensor record that scripts read through the gyroscope API, and
// the re-orientation of every sensor value for the orientation in which the
// game view shows its content, so that the sensor axes match the screen's
// axes as the user sees them.
//
// Gyroscope and device motion are polled once per frame at the start of
// the input step (VexelUpdateGyroData); the accelerometer delivers its
// samples to the touch layer's queue as they come. Main thread, except the
// accelerometer samples (any thread).
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// What the host's motion manager reports, in the device's own axes.
struct DeviceMotion
{
    Vector3f rotationRate{0, 0, 0};
    Vector3f userAcceleration{0, 0, 0};
    Vector3f gravity{0, 0, 0};
    Quaternionf attitude{0, 0, 0, 1};
};

// The host's motion manager. A device without a sensor reports it
// unavailable; updates of a sensor flow only while they are started.
class HostMotionManager
{
public:
    typedef void (*AccelerometerHandler)(const Vector3f& acceleration, double timestamp);

    bool IsGyroAvailable() const { return m_GyroAvailable; }
    bool IsDeviceMotionAvailable() const { return m_DeviceMotionAvailable; }
    bool IsAccelerometerAvailable() const { return m_AccelerometerAvailable; }
    void SetAvailability(bool gyro, bool deviceMotion, bool accelerometer);

    void StartGyroUpdates() { m_GyroRunning = true; }
    void StopGyroUpdates() { m_GyroRunning = false; }
    void StartDeviceMotionUpdates() { m_DeviceMotionRunning = true; }
    void StopDeviceMotionUpdates() { m_DeviceMotionRunning = false; }
    void StartAccelerometerUpdates(AccelerometerHandler handler, float interval);
    void StopAccelerometerUpdates();
    bool IsGyroActive() const { return m_GyroRunning; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionRunning; }
    bool IsAccelerometerActive() const { return m_AccelerometerHandler != nullptr; }
    float AccelerometerUpdateInterval() const { return m_AccelerometerInterval; }

    // The host reports the device's motion; kept only while the sensor's
    // updates run (the last value stays otherwise).
    void ReportMotion(const DeviceMotion& motion);
    // One accelerometer sample, passed to the handler while it runs.
    void ReportAcceleration(const Vector3f& acceleration, double timestamp);

    // The latest data of each sensor; false before the first update.
    bool GetGyroData(Vector3f& rotationRate) const;
    bool GetDeviceMotion(DeviceMotion& motion) const;

private:
    bool m_GyroAvailable = true;
    bool m_DeviceMotionAvailable = true;
    bool m_AccelerometerAvailable = true;
    bool m_GyroRunning = false;
    bool m_DeviceMotionRunning = false;
    bool m_HaveGyroData = false;
    bool m_HaveDeviceMotion = false;
    Vector3f m_GyroRate{0, 0, 0};
    DeviceMotion m_Motion;
    AccelerometerHandler m_AccelerometerHandler = nullptr;
    float m_AccelerometerInterval = 0.0f;
};

// The motion manager of the process, made by the first start.
HostMotionManager* GetHostMotionManager();

extern "C"
{
// Starts the sensors: gyroscope and device motion when allowed and
// available; the accelerometer once per manager, when the player settings'
// accelerometer frequency is above 0.
void VexelCoreMotionStart();
// Stops gyroscope and device motion (the accelerometer keeps running).
void VexelCoreMotionStop();
// Stops everything and releases the manager.
void SensorsCleanup();
bool VexelIsGyroAvailable();
// Polls and reports rotation rate, unbiased rotation rate, user
// acceleration, gravity and attitude, re-oriented, in that order.
void VexelUpdateGyroData();
}

// Re-orientation for the game view's content orientation.
Vector3f VexelReorientVector3(float x, float y, float z);
// The way back: a vector in the screen's axes as the user sees them, in
// the device's own axes (what the host reports for a tilt it makes up).
Vector3f VexelDeviceVector3(float x, float y, float z);
Quaternionf VexelReorientQuaternion(float x, float y, float z, float w);
float VexelReorientHeading(float heading);
bool IsCompensatingSensors();
// The Hamilton product with w last.
Quaternionf MultQuat(const Quaternionf& a, const Quaternionf& b);

// Gyroscope use is allowed (set at process start).
void SetGyroscopeAllowed(bool allowed);

// The engine's sensor record; the gyroscope index is ignored (one gyro).
void SetGyroRotationRate(int gyroIndex, float x, float y, float z);
void SetGyroRotationRateUnbiased(int gyroIndex, float x, float y, float z);
void SetGravity(int gyroIndex, float x, float y, float z);
void SetUserAcceleration(int gyroIndex, float x, float y, float z);
void SetAttitude(int gyroIndex, float x, float y, float z, float w);
Vector3f GetGravity(int gyroIndex);
Vector3f GetRotationRate(int gyroIndex);
Quaternionf GetAttitude(int gyroIndex);

// The index of the one gyroscope: always 0.
int GetGyro();
// Flag true starts the motion updates (VexelCoreMotionStart), false stops
// them (VexelCoreMotionStop); the index is ignored.
void SetGyroEnabled(int gyroIndex, bool enabled);
// Whether gyroscope or device-motion updates run.
bool IsGyroEnabled();
// The shell's VexelIsGyroAvailable.
bool IsGyroAvailable();

// Last location and heading reports (written only; nothing reads them).
struct LocationServiceInfo
{
    int locationStatus = 0;  // 0 stopped, 2 running, 3 failed
    int headingStatus = 0;
    float desiredAccuracy = 1000.0f;
    float distanceFilter = 500.0f;
};
LocationServiceInfo& GetLocationServiceStatus();
struct LocationReport
{
    double timestamp = 0;
    float latitude = 0, longitude = 0, altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;
};
struct HeadingReport
{
    float magneticHeading = 0, trueHeading = 0, unused = 0, rawX = 0, rawY = 0, rawZ = 0;
    double timestamp = 0;
};
void VexelSetLastLocation(const LocationReport& location);
void VexelSetLastHeading(const HeadingReport& heading);
// The location delegate's callbacks.
void LocationDidUpdate(const LocationReport& location);
void LocationDidUpdateHeading(float magneticHeading, float trueHeading, const Vector3f& raw, double timestamp);
void LocationDidFail();
const LocationReport& GetLastLocation();
const HeadingReport& GetLastHeading();

// Back to the state at load: no manager, zero record (tests, restart).
void ResetMotionSensors();
