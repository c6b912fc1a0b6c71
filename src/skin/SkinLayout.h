#pragma once

#include <QRect>

// Where the skin's artwork expects the live controls, so labels and bars land
// on the places the pictures leave for them.
namespace SkinLayout
{

// Main window (844 x 577).
inline QSize Window()
{
    return QSize(844, 577);
}
inline QRect Page()
{
    return QRect(232, 120, 585, 430);
}
inline QRect MenuColumn()
{
    return QRect(8, 88, 204, 464);
}

// Splash window (353 x 166): the picture fills it; bar and label go here.
inline QSize Splash()
{
    return QSize(353, 166);
}
inline QRect SplashBar()
{
    return QRect(44, 124, 265, 9);
}
// The step the start-up waits on, between the logo and the bar.
inline QRect SplashStep()
{
    return QRect(0, 100, 353, 16);
}
inline QRect SplashLabel()
{
    return QRect(0, 140, 353, 18);
}

// Information panel, in page coordinates.
inline QRect InfoHeader()
{
    return QRect(0, 0, 585, 56);
}
inline QRect InfoConnections()
{
    return QRect(60, 64, 465, 236);
}
inline QRect InfoComputer()
{
    return QRect(232, 122, 120, 120);
}
inline QRect InfoProcessor()
{
    return QRect(60, 64, 110, 90);
}
inline QRect InfoMemory()
{
    return QRect(415, 64, 110, 90);
}
inline QRect InfoVideoAdapter()
{
    return QRect(60, 210, 110, 90);
}
inline QRect InfoDisk()
{
    return QRect(415, 210, 110, 90);
}

// Report page, in page coordinates: copy and save under the grid.
inline QRect ReportCopy()
{
    return QRect(162, 386, 120, 34);
}
inline QRect ReportSave()
{
    return QRect(303, 386, 120, 34);
}

// Results page, in page coordinates.
inline QRect ResultOverall()
{
    return QRect(142, 16, 300, 150);
}
// The dark window of the overall picture that the big lime digits sit on,
// relative to the picture.
inline QRect ResultOverallDigits()
{
    return QRect(50, 44, 200, 78);
}
inline QRect ResultCpu()
{
    return QRect(50, 186, 64, 64);
}
inline QRect ResultRam()
{
    return QRect(186, 186, 64, 64);
}
inline QRect ResultHdd()
{
    return QRect(322, 186, 64, 64);
}
inline QRect ResultGpu()
{
    return QRect(458, 186, 64, 64);
}
inline QRect ResultDralmin()
{
    return QRect(157, 356, 270, 60);
}

} // namespace SkinLayout
