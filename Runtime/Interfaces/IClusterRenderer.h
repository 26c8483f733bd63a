// Cluster rendering: no module provides it on this device.
#pragma once

class IClusterRenderer;

// Always null.
IClusterRenderer* GetIClusterRenderer();
