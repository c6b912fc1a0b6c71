// Generates the meshes and textures of the 3D tests into the given folder.
#include "AirplaneModel.h"
#include "ArrowModel.h"
#include "CarModel.h"
#include "CellModel.h"
#include "DwarfModel.h"
#include "MediaFolder.h"
#include "RingModel.h"
#include "RoomModel.h"
#include "SeafloorModel.h"
#include "SphereModel.h"
#include "SpotlightModel.h"
#include "TinyModel.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted; a wrong count exits with 2, separate
    // from the 1 used for failures.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova-media OUTPUT_FOLDER\n");
        return 2;
    }
    // The models are written in this order; the first exception skips all later models and is
    // reported on stderr.
    try {
        const MediaFolder folder(argv[1]);
        TinyModel::Write(folder);
        DwarfModel::Write(folder);
        CellModel::Write(folder);
        SeafloorModel::Write(folder);
        SphereModel::Write(folder);
        RoomModel::Write(folder);
        AirplaneModel::Write(folder);
        CarModel::Write(folder);
        ArrowModel::Write(folder);
        RingModel::Write(folder);
        SpotlightModel::Write(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrova-media: %s\n", e.what());
        return 1;
    }
    return 0;
}
