#pragma once

// The wait cursor over every window of the program for as long as the object
// lives: the GUI thread is busy with a request or a long build and takes no
// input meanwhile. Guards nest. Without a window system (console tools, unit
// tests) it does nothing.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_ = false;
};
