#pragma once

#include <vector>

// One sphere of a 2D test frame: position, radius and colour.
struct SphereRecord {
    float x = 0;
    float y = 0;
    float z = 0;
    float radius = 0;
    float red = 0;
    float green = 0;
    float blue = 0;
};

// Refills the array with count fresh spheres from the process-wide generator.
// Per sphere the draws are: for x, y and z two integers a, b below 10000
// (the coordinate is a / 100 - b / 100), then four reals for radius, red,
// green and blue. The generator is not seeded here.
void GenerateSpheres(std::vector<SphereRecord>& spheres, int count);
