#pragma once

class MediaFolder;

// The stone cell the dwarf stands in, "misc/cell.x": a room seen from inside with a few fittings.
class CellModel
{
public:
    static void Write(const MediaFolder& folder);
};
