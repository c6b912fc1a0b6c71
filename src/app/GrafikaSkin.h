#pragma once

#include "app/SkinSource.h"
#include "skin/Grafika.h"

// The program's skin: the picture collection and the windows' artwork, all
// drawn in code at start-up.
class GrafikaSkin : public SkinSource
{
public:
    QPixmap Picture(int entry) const override { return grafika_.Picture(entry); }
    QPixmap Art(const QString& name) const override;
    QPixmap HourglassFrame(int frame) const override { return grafika_.HourglassFrame(frame); }
    QImage TestPicture() const override { return grafika_.Image(Grafika::kTestPicture); }

private:
    Grafika grafika_;
};
