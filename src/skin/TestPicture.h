#pragma once

#include <QImage>

// The 1024 x 768 RGBA test picture that the picture and compression workloads
// read: a star field with glowing gas clouds on a dark sky.
//
// It is computed with integer arithmetic only (hashes, fixed-point value
// noise), so every machine and compiler produces the same pixels, and its
// fine grain keeps the PNG file in the size range the workloads were tuned
// for (about 1.5 MB).
class TestPicture
{
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // Format_ARGB32, fully opaque.
    static QImage Generate();
};
