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
    QImage TestPicture() const override;
};
