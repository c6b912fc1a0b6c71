#pragma once

class MediaFolder;

// The shadow-map scene's hall, "room.x": seen from inside, floor, walls and a plain ceiling.
class RoomModel
{
public:
    static void Write(const MediaFolder& folder);
};
