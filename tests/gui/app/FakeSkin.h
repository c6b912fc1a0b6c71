#pragma once

#include "app/SkinSource.h"

#include <QSet>

// Plain pictures: a colour per entry, so tests can tell entries apart without
// the real skin.
class FakeSkin : public SkinSource
{
public:
    QPixmap Picture(int entry) const override;
    QPixmap Art(const QString& name) const override;
    // Frame n is a plain grey of level 10 * (n mod 8), so tests can read the frame back.
    QPixmap HourglassFrame(int frame) const override;
    QImage TestPicture() const override;
};
