// The motion sensors (see MotionSensors.h).
#include "Platform/Host/MotionSensors.h"

#include <cmath>
#include <memory>

#include "Platform/Host/TouchInput.h"
#include "Platform/Host/HostView.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Takes motion, location and heading reports from the host, turns them to the orientation of the
// game's content and keeps the latest for the engine to read. HostMotionManager holds raw motion
// samples; VexelUpdateGyroData() pulls them, turns them and stores them in gSensors, where the
// getters find them, so the getters are as fresh as the last such call. Accelerometer samples skip
// that store and go through a handler straight to the touch input code. Location and heading
// arrive by their own callbacks and need no manager. SetGyroscopeAllowed() must come before
// VexelCoreMotionStart(), which reads the permission.
struct SensorRecord
{
    Vector3f rotationRate{0, 0, 0};
    Vector3f gravity{0, 0, 0};
    Vector3f rotationRateUnbiased{0, 0, 0};
    Vector3f userAcceleration{0, 0, 0};
    Quaternionf attitude{0, 0, 0, 1};
};

SensorRecord gSensors;
// Null until the first VexelCoreMotionStart() and again after SensorsCleanup(); the functions here
// treat that as no sensors.
std::unique_ptr<HostMotionManager> sMotionManager;
bool gEnableGyroscope = false;
const bool gCompensateSensors = true;
LocationServiceInfo gLocationServiceStatus;
LocationReport gLastLocation;
HeadingReport gLastHeading;

// About 0.7071, the sine and cosine of 45 degrees: a quaternion holds half the angle, so this
// makes quarter turns. It must stay above gQuatRot, which is built from it.
const float kHalfSqrt2 = float(std::sqrt(2.0) * 0.5);
// Turns about z, written x, y, z, w: none, -90, 180 and +90 degrees. Entry 3 has both parts
// negative, which is the same rotation as both positive.
const Quaternionf gQuatRot[4] = {
    Quaternionf(0, 0, 0, 1),
    Quaternionf(0, 0, kHalfSqrt2, -kHalfSqrt2),
    Quaternionf(0, 0, 1, 0),
    Quaternionf(0, 0, -kHalfSqrt2, -kHalfSqrt2),
};

// Read afresh for each sample, so a rotation of the content takes effect with the next one. The
// view must exist by then.
int ContentOrientation() { return VexelGetGLView()->ContentOrientation(); }

void OnAccelerometerSample(const Vector3f& acceleration, double timestamp)
{
    iphone::OnDidAccelerate(VexelReorientVector3(acceleration.x, acceleration.y, acceleration.z), timestamp);
}
}

// Checked again on every report, so making a sensor unavailable stops its new samples even while
// it is started.
void HostMotionManager::SetAvailability(bool gyro, bool deviceMotion, bool accelerometer)
{
    m_GyroAvailable = gyro;
    m_DeviceMotionAvailable = deviceMotion;
    m_AccelerometerAvailable = accelerometer;
}

void HostMotionManager::StartAccelerometerUpdates(AccelerometerHandler handler, float interval)
{
    m_AccelerometerHandler = handler;
    m_AccelerometerInterval = interval;
}

// A null handler is the stopped state that ReportAcceleration() tests for.
void HostMotionManager::StopAccelerometerUpdates() { m_AccelerometerHandler = nullptr; }

// One report can feed both streams, each behind its own running and available flags; the gyro
// takes just the rotation rate, device motion the whole record.
void HostMotionManager::ReportMotion(const DeviceMotion& motion)
{
    if (m_GyroRunning && m_GyroAvailable)
    {
        m_GyroRate = motion.rotationRate;
        m_HaveGyroData = true;
    }
    if (m_DeviceMotionRunning && m_DeviceMotionAvailable)
    {
        m_Motion = motion;
        m_HaveDeviceMotion = true;
    }
}

void HostMotionManager::ReportAcceleration(const Vector3f& acceleration, double timestamp)
{
    if (m_AccelerometerHandler != nullptr && m_AccelerometerAvailable)
        m_AccelerometerHandler(acceleration, timestamp);
}

// On false the output is untouched. VexelUpdateGyroData() relies on this to keep its own starting
// values, here and in GetDeviceMotion().
bool HostMotionManager::GetGyroData(Vector3f& rotationRate) const
{
    if (!m_HaveGyroData)
        return false;
    rotationRate = m_GyroRate;
    return true;
}

bool HostMotionManager::GetDeviceMotion(DeviceMotion& motion) const
{
    if (!m_HaveDeviceMotion)
        return false;
    motion = m_Motion;
    return true;
}

HostMotionManager* GetHostMotionManager() { return sMotionManager.get(); }

extern "C" void VexelCoreMotionStart()
{
    const bool existed = sMotionManager != nullptr;
    if (!existed)
        sMotionManager = std::make_unique<HostMotionManager>();
    HostMotionManager& manager = *sMotionManager;
    if (gEnableGyroscope && manager.IsGyroAvailable())
        manager.StartGyroUpdates();
    if (gEnableGyroscope && manager.IsDeviceMotionAvailable())
        manager.StartDeviceMotionUpdates();
    // The accelerometer is set up by the call that creates the manager. Later calls, such as those
    // from SetGyroEnabled(), can start the gyro streams but leave the accelerometer as it is.
    if (existed)
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without settings the frequency is 0, which leaves the accelerometer off and avoids the
    // division below. A frequency of 50 gives an interval of 0.02.
    const int frequency = settings != nullptr ? settings->accelerometerFrequency : 0;
    if (manager.IsAccelerometerAvailable() && frequency > 0)
        manager.StartAccelerometerUpdates(&OnAccelerometerSample, 1.0f / float(frequency));
}

// Leaves the manager and its accelerometer handler in place, so switching the gyro off does not
// cut the tilt input.
extern "C" void VexelCoreMotionStop()
{
    if (sMotionManager)
    {
        sMotionManager->StopGyroUpdates();
        sMotionManager->StopDeviceMotionUpdates();
    }
}

extern "C" void SensorsCleanup()
{
    if (sMotionManager)
    {
        sMotionManager->StopGyroUpdates();
        sMotionManager->StopDeviceMotionUpdates();
        sMotionManager->StopAccelerometerUpdates();
    }
    // With the manager gone, the next VexelCoreMotionStart() builds a new one and sets up the
    // accelerometer again.
    sMotionManager.reset();
}

extern "C" bool VexelIsGyroAvailable() { return sMotionManager != nullptr && sMotionManager->IsGyroAvailable(); }

extern "C" void VexelUpdateGyroData()
{
    Vector3f rotationRate(0, 0, 0);
    DeviceMotion motion;
    // Gravity reads as zero until a device motion sample has arrived.
    motion.gravity = Vector3f(0, 0, 0);
    if (sMotionManager)
    {
        sMotionManager->GetGyroData(rotationRate);
        sMotionManager->GetDeviceMotion(motion);
    }
    const Vector3f rate = VexelReorientVector3(rotationRate.x, rotationRate.y, rotationRate.z);
    // The unbiased rate comes from the device motion record, the plain rate above from the gyro;
    // either may have data without the other.
    const Vector3f unbiased = VexelReorientVector3(motion.rotationRate.x, motion.rotationRate.y, motion.rotationRate.z);
    const Vector3f user =
        VexelReorientVector3(motion.userAcceleration.x, motion.userAcceleration.y, motion.userAcceleration.z);
    const Vector3f gravity = VexelReorientVector3(motion.gravity.x, motion.gravity.y, motion.gravity.z);
    const Quaternionf attitude =
        VexelReorientQuaternion(motion.attitude.x, motion.attitude.y, motion.attitude.z, motion.attitude.w);
    SetGyroRotationRate(0, rate.x, rate.y, rate.z);
    SetGyroRotationRateUnbiased(0, unbiased.x, unbiased.y, unbiased.z);
    SetUserAcceleration(0, user.x, user.y, user.z);
    SetGravity(0, gravity.x, gravity.y, gravity.z);
    SetAttitude(0, attitude.x, attitude.y, attitude.z, attitude.w);
}

// The Hamilton product a times b, with w last. Order matters: as a rotation, b acts first and then
// a.
Quaternionf MultQuat(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

bool IsCompensatingSensors() { return gCompensateSensors; }

// Turns a device vector about z into content axes, so z never changes. For (1, 0, 0), orientation
// 3 gives (0, 1, 0) and 4 gives (0, -1, 0); values other than 2 to 4 leave it as it is.
Vector3f VexelReorientVector3(float x, float y, float z)
{
    if (!IsCompensatingSensors())
        return Vector3f(x, y, z);
    switch (ContentOrientation())
    {
        case 2: return Vector3f(-x, -y, z);
        case 3: return Vector3f(-y, x, z);
        case 4: return Vector3f(y, -x, z);
        default: return Vector3f(x, y, z);
    }
}

// The inverse of VexelReorientVector3(), so 3 and 4 swap their signs: in orientation 3, (1, 2)
// becomes (-2, 1) there and (1, 2) again here. The two must change together.
Vector3f VexelDeviceVector3(float x, float y, float z)
{
    if (!IsCompensatingSensors())
        return Vector3f(x, y, z);
    switch (ContentOrientation())
    {
        case 2: return Vector3f(-x, -y, z);
        case 3: return Vector3f(y, -x, z);
        case 4: return Vector3f(-y, x, z);
        default: return Vector3f(x, y, z);
    }
}

Quaternionf VexelReorientQuaternion(float x, float y, float z, float w)
{
    const Quaternionf q(x, y, z, w);
    if (!IsCompensatingSensors())
        return q;
    // The turn is the right-hand factor, so it acts in the device's own axes, and it is the
    // inverse of the vector turn: orientation 3 turns vectors by +90 degrees and takes entry 1,
    // which is -90.
    switch (ContentOrientation())
    {
        case 2: return MultQuat(q, gQuatRot[2]);
        case 3: return MultQuat(q, gQuatRot[1]);
        case 4: return MultQuat(q, gQuatRot[3]);
        default: return q;
    }
}

float VexelReorientHeading(float heading)
{
    if (!IsCompensatingSensors())
        return heading;
    float turn = 0.0f;
    switch (ContentOrientation())
    {
        case 2: turn = 180.0f; break;
        case 3: turn = 270.0f; break;
        case 4: turn = 90.0f; break;
        default: break;
    }
    // The added 360 keeps the value positive, as fmod keeps the sign of its first argument:
    // heading 10 in orientation 2 gives 370 - 180 = 190, not -170. In orientation 3 it gives 100.
    return std::fmod(360.0f + heading - turn, 360.0f);
}

// Changes the permission alone: streams already running go on until they are stopped, and a new
// permission waits for the next VexelCoreMotionStart().
void SetGyroscopeAllowed(bool allowed) { gEnableGyroscope = allowed; }

// There is one set of sensors, so the index is ignored in these setters and getters.
void SetGyroRotationRate(int, float x, float y, float z) { gSensors.rotationRate = Vector3f(x, y, z); }
void SetGyroRotationRateUnbiased(int, float x, float y, float z) { gSensors.rotationRateUnbiased = Vector3f(x, y, z); }
void SetGravity(int, float x, float y, float z) { gSensors.gravity = Vector3f(x, y, z); }
void SetUserAcceleration(int, float x, float y, float z) { gSensors.userAcceleration = Vector3f(x, y, z); }
void SetAttitude(int, float x, float y, float z, float w) { gSensors.attitude = Quaternionf(x, y, z, w); }
Vector3f GetGravity(int) { return gSensors.gravity; }
Vector3f GetRotationRate(int) { return gSensors.rotationRate; }
Quaternionf GetAttitude(int) { return gSensors.attitude; }

int GetGyro() { return 0; }

// Enabling is a request. Without the permission or the sensor nothing starts, so ask
// IsGyroEnabled() for the outcome.
void SetGyroEnabled(int, bool enabled)
{
    if (enabled)
        VexelCoreMotionStart();
    else
        VexelCoreMotionStop();
}

bool IsGyroEnabled()
{
    return sMotionManager != nullptr && (sMotionManager->IsGyroActive() || sMotionManager->IsDeviceMotionActive());
}

// False before the manager exists, whatever the device has.
bool IsGyroAvailable() { return VexelIsGyroAvailable(); }

// A reference to the live record, so a caller can change the status as well as read it.
LocationServiceInfo& GetLocationServiceStatus() { return gLocationServiceStatus; }
void VexelSetLastLocation(const LocationReport& location) { gLastLocation = location; }
void VexelSetLastHeading(const HeadingReport& heading) { gLastHeading = heading; }
const LocationReport& GetLastLocation() { return gLastLocation; }
const HeadingReport& GetLastHeading() { return gLastHeading; }

void LocationDidUpdate(const LocationReport& location)
{
    gLocationServiceStatus.locationStatus = 2;
    VexelSetLastLocation(location);
}

// The heading is turned on arrival, so a stored report keeps the orientation it came in; a later
// rotation does not correct it until the next update.
void LocationDidUpdateHeading(float magneticHeading, float trueHeading, const Vector3f& raw, double timestamp)
{
    gLocationServiceStatus.headingStatus = 2;
    const Vector3f turned = VexelReorientVector3(raw.x, raw.y, raw.z);
    HeadingReport report;
    report.magneticHeading = VexelReorientHeading(magneticHeading);
    report.trueHeading = VexelReorientHeading(trueHeading);
    report.rawX = turned.x;
    report.rawY = turned.y;
    report.rawZ = turned.z;
    report.timestamp = timestamp;
    VexelSetLastHeading(report);
}

// One failure marks both services, but the last location and heading stay readable.
void LocationDidFail()
{
    gLocationServiceStatus.locationStatus = 3;
    gLocationServiceStatus.headingStatus = 3;
}

// Clears the motion side only: the gyro permission, the location and heading reports and their
// status keep their values.
void ResetMotionSensors()
{
    SensorsCleanup();
    gSensors = SensorRecord();
}
