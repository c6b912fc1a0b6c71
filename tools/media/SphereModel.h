#pragma once

class MediaFolder;

// Unit spheres: the plain white light marker "misc/sphere0.x" and the painted ball "misc/sphere.x".
class SphereModel
{
public:
    static void Write(const MediaFolder& folder);
};
