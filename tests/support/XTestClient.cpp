#include "support/XTestClient.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestClient::XTestClient() : m_display(XOpenDisplay(nullptr)) {}

XTestClient::~XTestClient()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestClient::PressEscape()
{
    const KeyCode code = XKeysymToKeycode(m_display, XK_Escape);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

bool XTestClient::KeyboardGrabbedElsewhere()
{
    const int result =
        XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
    return result == AlreadyGrabbed;
}
