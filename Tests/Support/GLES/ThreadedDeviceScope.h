// Draws through the threaded device for as long as it lives: a client over
// the current (real) device, whose worker replays the client's commands on
// a thread of its own, installed as the current device. The real device
// comes back to the calling thread and is current again afterwards.
#pragma once

#include <memory>

class GfxDevice;
class GfxDeviceClient;

class ThreadedDeviceScope
{
public:
    ThreadedDeviceScope();
    ~ThreadedDeviceScope();
    ThreadedDeviceScope(const ThreadedDeviceScope&) = delete;
    ThreadedDeviceScope& operator=(const ThreadedDeviceScope&) = delete;

    GfxDeviceClient& Client() { return *m_Client; }

private:
    GfxDevice* m_Real = nullptr;
    std::unique_ptr<GfxDeviceClient> m_Client;
};
