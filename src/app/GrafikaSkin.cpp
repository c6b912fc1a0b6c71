/*
 * Maps the artwork names, which the windows also use as object names, to the pictures SkinArt
 * draws; the other pictures come from the Grafika collection.
 */
#include "app/GrafikaSkin.h"

#include "skin/SkinArt.h"

QPixmap GrafikaSkin::Art(const QString& name) const
{
    // An unknown name leaves this image null, so the returned pixmap is null as well.
    QImage image;
    if (name == QLatin1String("TloImg"))
        image = SkinArt::Background();
    else if (name == QLatin1String("SplashLogo"))
        image = SkinArt::Splash();
    else if (name == QLatin1String("Image1"))
        image = SkinArt::About();
    else if (name == QLatin1String("CpuWynikiImg"))
        image = SkinArt::ResultGroup(SkinArt::Group::Cpu);
    else if (name == QLatin1String("RamWynikiImg"))
        image = SkinArt::ResultGroup(SkinArt::Group::Ram);
    else if (name == QLatin1String("GpuWynikiImg"))
        image = SkinArt::ResultGroup(SkinArt::Group::Gpu);
    else if (name == QLatin1String("HddWynikiImg"))
        image = SkinArt::ResultGroup(SkinArt::Group::Hdd);
    else if (name == QLatin1String("WynikImg"))
        image = SkinArt::ResultOverall();
    else if (name == QLatin1String("SzpilkiInfoImg"))
        image = SkinArt::InfoConnections();
    else if (name == QLatin1String("DralminBtn"))
        image = SkinArt::Dralmin();
    return QPixmap::fromImage(image);
}
