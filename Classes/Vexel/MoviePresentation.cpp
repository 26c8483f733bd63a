// The presented movie view controller (see MoviePresentation.h).
#include "Classes/Vexel/MoviePresentation.h"

#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/Vexel/MoviePlayerViewController.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"

namespace
{
// Keeps at most one movie view controller over the game's window, in a single pointer that the
// functions here test before acting. Presenting puts its view in the window between the two
// notices that the main view goes; dismissing reverses this, with the last steps on the next turn.
// Drawing and rotation go through the same pointer and do nothing once it is cleared.
std::shared_ptr<MoviePlayerViewController> gPresented;
}

void PresentMoviePlayerViewController(std::shared_ptr<MoviePlayerViewController> controller)
{
    // A second movie is ignored, not queued, while one is presented.
    if (!controller || gPresented)
        return;
    gPresented = std::move(controller);
    HostView& view = gPresented->view();
    AppController_SendMainViewControllerNotification(kVexelMainViewWillDisappear);
    if (VexelAppController* app = GetAppControllerPtr())
        view.SetFrame(0, 0, app->mainScreen().width, app->mainScreen().height);
    AddWindowSubview(view);
    gPresented->viewDidAppear();
    AppController_SendMainViewControllerNotification(kVexelMainViewDidDisappear);
}

void DismissMoviePlayerViewController()
{
    if (!gPresented)
        return;
    // The pointer is cleared before the listeners are told, so one that dismisses again finds
    // nothing to do. The local, then the closure's copy, keeps the controller alive until
    // viewDidDisappear() has returned.
    std::shared_ptr<MoviePlayerViewController> dismissed = std::move(gPresented);
    gPresented.reset();
    RemoveWindowSubview(dismissed->view());
    AppController_SendMainViewControllerNotification(kVexelMainViewWillAppear);
    // Its view is gone once the dismissal has run its course, and the
    // game's view is back in sight.
    PerformOnNextTurn([dismissed] {
        dismissed->viewDidDisappear();
        AppController_SendMainViewControllerNotification(kVexelMainViewDidAppear);
    });
}

void ForgetPresentedMovie()
{
    if (!gPresented)
        return;
    RemoveWindowSubview(gPresented->view());
    gPresented.reset();
}

MoviePlayerViewController* PresentedMoviePlayerViewController() { return gPresented.get(); }

bool DrawPresentedMovie(VexelDisplaySurfaceGLES& surface)
{
    if (!gPresented)
        return false;
    // The controller is kept for the frame: its drawing may end the movie.
    const std::shared_ptr<MoviePlayerViewController> presented = gPresented;
    presented->moviePlayer()->Draw(surface);
    return true;
}

void RotatePresentedMovie(int fromOrientation, int toOrientation)
{
    // The copy keeps the controller alive for both calls, even if the first one leads to a
    // dismissal.
    if (const std::shared_ptr<MoviePlayerViewController> presented = gPresented)
    {
        presented->willRotateToInterfaceOrientation(toOrientation);
        presented->didRotateFromInterfaceOrientation(fromOrientation);
    }
}
