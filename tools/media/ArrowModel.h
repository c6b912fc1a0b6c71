#pragma once

class MediaFolder;

// The flat floor marker "UI/arrow.x".
class ArrowModel
{
public:
    static void Write(const MediaFolder& folder);
};
