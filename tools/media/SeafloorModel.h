#pragma once

class MediaFolder;

// A rough patch of sandy ground, "misc/seafloor.x", the shadow-volume scene's second background.
class SeafloorModel
{
public:
    static void Write(const MediaFolder& folder);
};
