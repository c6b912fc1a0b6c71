#pragma once

// The picture and state rules of the two menus, without widgets.
//
// Main menu buttons are numbered 1..5 (start tests, my results, my computer,
// my account, information); top menu buttons 1..7 (Info, CPU, RAM, disk, 2D,
// 3D, results). Stages 1..7: information page, CPU, RAM, disk, 2D, 3D, results.
class Navigation
{
public:
    static constexpr int kMainButtons = 5;
    static constexpr int kTopButtons = 7;

    // ZmienKarte: the picture and enabled state of top button j in a stage, and
    // the page shown. False from IsKnownStage for other numbers.
    static bool IsKnownStage(int stage) { return stage >= 1 && stage <= 7; }
    static int TopPictureForStage(int stage, int button);
    static bool TopEnabledForStage(int stage, int button);
    static int PageForStage(int stage) { return stage - 1; }

    // The main-menu pictures with button hovered (0: none) and selection.
    static int MainPicture(int button, int hovered, int selection);
    static int MainNormal(int button) { return button - 1; }
    static int MainSelected(int button) { return button + 9; }
    // The top-menu pictures with button hovered (0: none) and selection.
    static int TopPicture(int button, int hovered, int selection);
    static int TopNormal(int button) { return button + 18; }
    static int TopSelected(int button) { return button + 25; }
    static int TopHovered(int button) { return button + 32; }

    // The page a top-menu click shows in stage 7 (button 2..7).
    static int PageForTopButton(int button) { return button - 1; }
};
