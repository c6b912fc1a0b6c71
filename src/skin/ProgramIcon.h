#pragma once

#include <QIcon>
#include <QImage>

#include <array>

class QPainter;

// The window icon of every program (Benchmark, hdd, Aktualizacja): the
// product mark of the skin, drawn at the sizes desktops ask for.
class ProgramIcon
{
public:
    // The sizes the icon is drawn at, smallest first.
    static constexpr std::array<int, 7> Sizes() { return {16, 24, 32, 48, 64, 128, 256}; }
    // The mark on a transparent square of size pixels.
    static QImage Picture(int size);
    // The mark filling (0, 0, size, size) of any paint device.
    static void Draw(QPainter& painter, int size);
    static QIcon Make();
    // Sets the icon application-wide, so every window (message boxes and
    // dialogs included) carries it without setting it one by one.
    static void Install();
};
