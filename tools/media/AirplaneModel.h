#pragma once

class MediaFolder;

// A small propeller aeroplane, "airplane/airplane 2.x", nose towards -z (the way it circles).
class AirplaneModel
{
public:
    static void Write(const MediaFolder& folder);
};
