#pragma once

class MediaFolder;

// The standing dwarf of the shadow-volume scene, "dwarf/dwarf.x": not skinned, with open sleeves,
// boot tops and robe hem and neck, so the shadow-volume builder has openings to close.
class DwarfModel
{
public:
    static void Write(const MediaFolder& folder);
};
