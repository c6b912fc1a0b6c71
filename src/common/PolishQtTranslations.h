#pragma once

// Qt's own texts (standard buttons, file dialogs, error texts) in Polish, to
// match the rest of the interface whatever the system locale is.
class PolishQtTranslations
{
public:
    // Loads Qt's Polish catalogue from Qt's translations folder into the
    // running application. False when the catalogue is not installed; the
    // texts then stay English.
    static bool Install();
};
