#pragma once

// The program entry of Benchmark: single instance, splash, the windows in
// their order, the two network steps, then the event loop.
class StartUp
{
public:
    static int Run(int argc, char** argv);
    // Names the application. No display name: the platform would add it to
    // every window's caption, message boxes included.
    static void NameApplication();
    // Name, window icon and Qt's Polish texts, before the first window.
    static void PrepareApplication();
};
