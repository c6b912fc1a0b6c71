/*
 * Fills a sphere array with random positions, radii and colours, drawn in a fixed order from the
 * process-wide generator.
 */
#include "bench/gl2d/SphereRecord.h"

#include "common/Random.h"

#include <algorithm>

namespace
{

float Coordinate()
{
    // Two separate draws, a before b: the order decides the sphere sequence.
    const double a = Random::Below(10000);
    const double b = Random::Below(10000);
    // With a and b below 10000, the coordinate lies between -99.99 and 99.99; for example, a =
    // 5000 and b = 2500 give 25.
    return static_cast<float>(a / 100.0 - b / 100.0);
}

} // namespace

void GenerateSpheres(std::vector<SphereRecord>& spheres, int count)
{
    spheres.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (SphereRecord& s : spheres) {
        s.x = Coordinate();
        s.y = Coordinate();
        s.z = Coordinate();
        s.radius = static_cast<float>(Random::Real());
        s.red = static_cast<float>(Random::Real());
        s.green = static_cast<float>(Random::Real());
        s.blue = static_cast<float>(Random::Real());
    }
}
