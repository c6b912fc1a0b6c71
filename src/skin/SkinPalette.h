#pragma once

#include <QColor>

// The skin's colours. Everything is built around the page blue #0E76CD so the
// pages, tabs and buttons read as one surface.
namespace SkinPalette
{

inline QColor Page()
{
    return QColor(0x0E, 0x76, 0xCD);
}
inline QColor Deep()
{
    return QColor(0x07, 0x33, 0x62);
}
inline QColor Night()
{
    return QColor(0x03, 0x16, 0x2E);
}
inline QColor Ice()
{
    return QColor(0xB8, 0xE2, 0xFF);
}
inline QColor Glow()
{
    return QColor(0x7F, 0xD8, 0xFF);
}
// The deep blue edge round a hovered button's caption.
inline QColor Shade()
{
    return QColor(0x03, 0x34, 0x70, 230);
}

inline QColor GreenTop()
{
    return QColor(0x6C, 0xE0, 0x78);
}
inline QColor GreenBottom()
{
    return QColor(0x16, 0x8C, 0x34);
}
inline QColor GreenEdge()
{
    return QColor(0x0C, 0x4E, 0x1C);
}
inline QColor LoginGreen()
{
    return QColor(0x7C, 0xFF, 0x82);
}
inline QColor Lime()
{
    return QColor(0xA6, 0xF0, 0x1E);
}

inline QColor LockedTop()
{
    return QColor(0x24, 0x37, 0x4E);
}
inline QColor LockedBottom()
{
    return QColor(0x13, 0x21, 0x33);
}
inline QColor LockedText()
{
    return QColor(0x6B, 0x80, 0x99);
}

inline QColor StopTop()
{
    return QColor(0xF0, 0x5A, 0x46);
}
inline QColor StopBottom()
{
    return QColor(0x9C, 0x17, 0x12);
}
inline QColor StopEdge()
{
    return QColor(0x55, 0x0A, 0x08);
}
inline QColor StopShade()
{
    return QColor(0x70, 0x08, 0x04, 220);
}

inline QColor Gold()
{
    return QColor(0xF2, 0xC2, 0x4B);
}

// The system hot-light blue the splash window is painted with.
inline QColor HotLight()
{
    return QColor(0x00, 0x66, 0xCC);
}

} // namespace SkinPalette
