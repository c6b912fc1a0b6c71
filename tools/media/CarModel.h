#pragma once

class MediaFolder;

// A small car, "misc/car.x", nose towards -z (the way it circles), wheels on y = -2.375 so that
// the scene's placement puts them on the floor.
class CarModel
{
public:
    static void Write(const MediaFolder& folder);
};
