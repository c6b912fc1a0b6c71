#pragma once

class MediaFolder;

// A brass ring, "ring.x", standing upright and half sunk into the floor as an arch that the
// circling car drives through.
class RingModel
{
public:
    static void Write(const MediaFolder& folder);
};
