/*
 * Parses hdd's command line, which takes only the help option. Parse and HelpText each build a
 * fresh QCommandLineParser through Describe, so the options accepted and the help shown come from
 * the same description. Parse puts any parser error or stray argument into error, and otherwise
 * reports only whether help was asked for.
 */
#include "hdd/HddOptions.h"

#include "hdd/HddConfig.h"

#include <QCommandLineParser>

namespace
{

void Describe(QCommandLineParser& parser)
{
    // The two sizes in the description are filled from HddConfig's constants.
    parser.setApplicationDescription(
        QStringLiteral("Test dysku programu Kestrova Test. Uruchamiany przez program Benchmark bez argumentów "
                       "mierzy w folderze data/hdd/ obok programu (gdy folder programu jest tylko do odczytu: "
                       "w $XDG_CACHE_HOME/kestrova-test/data/hdd/, domyślnie ~/.cache/kestrova-test/data/hdd/) "
                       "zapis i odczyt %1 MiB (testdata1.dat) oraz "
                       "czas 500 odczytów po 4 KiB (testdata2.dat, %2 MiB), a wyniki zapisuje w ustawieniach "
                       "użytkownika (Software\\KestrovaTest: wynik1, wynik2, wynik3 w milisekundach oraz znacznik "
                       "przebiegu podany przez Benchmark). Kończy pracę razem z programem, który go uruchomił. Drugi "
                       "program hdd na tym samym folderze kończy pracę od razu, bez pomiaru (kod wyjścia 4); gdy "
                       "ustawień nie da się zapisać, program nie mierzy (kod wyjścia 5).")
            .arg(HddConfig::kFullSizeMiB)
            .arg(HddConfig::kSeekFileMiB));
    parser.addHelpOption();
}

} // namespace

HddOptions HddOptions::Parse(const QStringList& arguments)
{
    HddOptions options;
    QCommandLineParser parser;
    Describe(parser);
    // parse, unlike process, does not end the program on an unknown option; it hands back the
    // error text instead.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        // Only the first stray argument is named: "hdd x y" gives "Nieoczekiwany argument: x".
        options.error = QStringLiteral("Nieoczekiwany argument: %1").arg(parser.positionalArguments().first());
        return options;
    }
    // Parse never prints the help itself; the caller gets it from HelpText.
    options.help = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
    return options;
}

QString HddOptions::HelpText()
{
    QCommandLineParser parser;
    Describe(parser);
    return parser.helpText();
}
