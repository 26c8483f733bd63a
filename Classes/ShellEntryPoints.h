// The shell's side of the boundary with the engine: the functions with C
// linkage that the engine's player layer and graphics device call (the
// selected rendering interface, the graphics-initialised and present
// callbacks, the main screen's rendering set-up, the contexts, the screens
// and the game view's orientation), and the record the present callback
// takes. The player layer above calls these directly; the shell calls it
// back through IPlayerLayer.
#pragma once

class HostGLContext;
class HostGLBackend;
struct VexelDisplaySurfaceBase;

// The frame-statistics record handed to the shell's present callback: the
// engine's frame timings, then the device's draw counters.
struct FrameStatisticsRecord
{
    unsigned long long behaviourUpdateTime = 0;
    unsigned long long renderTime = 0;
    unsigned fixedStepCount = 0;
    int drawCalls = 0;
    int batches = 0;
    int triangles = 0;
    int vertices = 0;
};

extern "C"
{
// The interface chosen at launch: 4 Metal, 3 OpenGL ES 3, 2 OpenGL ES 2, 0
// none yet.
int VexelSelectedRenderingAPI();
// The context made when OpenGL ES support was tested; its share group is
// every display's.
HostGLContext* VexelGetDataContextEAGL();
// The engine's graphics device exists: the shell sets up its rendering.
void GfxInited_VexelCallback();
// One rendered frame is to be presented.
void PresentContext_VexelCallback(const FrameStatisticsRecord* statistics);
// Called while the device is made: the target resolution is chosen and
// requested, the main display's rendering is set up, and its size given.
void VexelInitMainScreenRenderingCallback(int* width, int* height);
// The main display's OpenGL ES context.
HostGLContext* VexelGetMainScreenContextGLES();
void VexelMakeCurrentContextEAGL(HostGLContext* context);
// The main display's surface record (null before rendering starts).
VexelDisplaySurfaceBase* GetMainDisplaySurface();
// Every display gives its surfaces back to the engine, before the engine's
// graphics device goes.
void VexelDestroyDisplayRenderBuffers();
// The content orientation of the game view.
int VexelCurrentOrientation();
// One frame, not forced and forced.
void VexelRepaint();
void VexelForcedRepaint();
}

// The host's OpenGL ES backend (the running application's).
HostGLBackend& ShellGL();
// The screens that the display manager lists, in the system's order.
void ListAvailableScreens(void** screens, int capacity, int* count);
