#pragma once

class MediaFolder;

// The lamp drawn where the shadow-map scene's light stands, "spotlight.x"; it shines along +z.
class SpotlightModel
{
public:
    static void Write(const MediaFolder& folder);
};
