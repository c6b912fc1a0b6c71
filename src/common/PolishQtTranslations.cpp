/*
 * Parents a translator to the application object, loads qtbase_pl from Qt's translations path and
 * installs it.
 */
#include "common/PolishQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool PolishQtTranslations::Install()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // On failure it is deleted at once rather than left attached.
        delete translator;
        return false;
    }
    return true;
}
