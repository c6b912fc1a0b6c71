#pragma once

class MediaFolder;

// The walking robot of the skinned-mesh scene: "tiny.x" with one skinned mesh, a bone hierarchy
// and a one-second looping walk, and its texture.
class TinyModel
{
public:
    static void Write(const MediaFolder& folder);
};
