#pragma once

// The application object (widgets included) for window tests, made on first use so that listing
// the tests needs no display. False when there is no display to open.
bool EnsureGuiApp();
