/*
 * Derives picture indices and enabled states for both menus from button and stage numbers alone,
 * by fixed offsets, so callers only hand the results to widgets.
 */
#include "app/Navigation.h"

namespace {
// Locked pictures: 72 for Info, 40..45 for CPU..results.
int TopLocked(int button)
{
    // Example: button 2 (CPU) gives 40, button 7 (results) gives 45.
    return button == 1 ? 72 : 38 + button;
}
} // namespace

int Navigation::TopPictureForStage(int stage, int button)
{
    // Stage 7 unlocks the whole top menu in its normal pictures.
    if (stage == 7)
        return TopNormal(button);
    if (stage == 1)
        return button == 1 ? TopSelected(1) : TopLocked(button);
    // Stages 2..6 show their own button selected and lock the rest.
    return button == stage ? TopSelected(button) : TopLocked(button);
}

bool Navigation::TopEnabledForStage(int stage, int button)
{
    if (stage == 7)
        return true;
    if (stage == 1)
        return button == 1;
    // Stages 2..6 disable every top button, their own selected one included.
    return false;
}

int Navigation::MainPicture(int button, int hovered, int selection)
{
    // Selection wins over hover: a selected button under the pointer keeps its selected picture.
    if (selection == button)
        return MainSelected(button);
    // The hovered picture is button + 4, so button 1 gives 5.
    if (hovered == button)
        return button + 4;
    return MainNormal(button);
}

int Navigation::TopPicture(int button, int hovered, int selection)
{
    if (selection == button)
        return TopSelected(button);
    if (hovered == button)
        return TopHovered(button);
    return TopNormal(button);
}
