/*
 * Opens its own connection to the default display, sends a faked Escape press and release through
 * XTest, and probes for another client's keyboard grab; both calls need an open display (IsOpen).
 */
#include "support/XTestClient.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestClient::XTestClient() : display_(XOpenDisplay(nullptr)) {}

XTestClient::~XTestClient()
{
    if (display_)
        XCloseDisplay(display_);
}

void XTestClient::PressEscape()
{
    const KeyCode code = XKeysymToKeycode(display_, XK_Escape);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
}

bool XTestClient::KeyboardGrabbedElsewhere()
{
    const int result =
        XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // A grab this client won is given back at once, so the probe leaves no grab behind.
    if (result == GrabSuccess)
        XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    return result == AlreadyGrabbed;
}
