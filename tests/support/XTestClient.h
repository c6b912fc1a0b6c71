#pragma once

struct _XDisplay;

// A second X client: presses keys as a user would and probes for keyboard
// grabs. Kept apart so that Xlib's macros stay out of the Qt and test code.
class XTestClient
{
public:
    XTestClient();
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool IsOpen() const { return display_ != nullptr; }
    void PressEscape();
    // True when another client holds the keyboard grab.
    bool KeyboardGrabbedElsewhere();

private:
    _XDisplay* display_;
};
