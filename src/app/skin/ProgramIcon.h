#pragma once

#include <QIcon>

// The window icon of every program (Benchmark, hdd, Aktualizacja): the
// product mark of the skin, drawn at the sizes desktops ask for.
class ProgramIcon
{
public:
    static QIcon Make();
    // Sets the icon application-wide, so every window (message boxes and
    // dialogs included) carries it without setting it one by one.
    static void Install();
};
