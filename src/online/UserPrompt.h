#pragma once

#include <QString>

#include <functional>

// How the online features talk to the user: message boxes in the window, or
// whatever an unattended run puts in their place.
struct UserPrompt {
    // A plain message with the program's title.
    std::function<void(const QString& text)> Inform;
    // A Yes/No question captioned "Potwierdzenie"; true for Yes.
    std::function<bool(const QString& text)> Ask;
    // No browser could be started for a web address: show the address so the
    // user can copy it.
    std::function<void(const QString& address)> NoBrowser;
};
