# Values that must match the web service. They are compiled in as defaults;
# kestrova.ini beside the programs (or the file named by KESTROVA_CONFIG) overrides them.
set(KESTROVA_SERVICE_BASE_ADDRESS "https://kestrova.pl" CACHE STRING "Base address of the web service")
set(KESTROVA_CLIENT_TOKEN "KestrovaClient01Benchmark2024v12" CACHE STRING "Access value sent as the User-Agent")
set(KESTROVA_SERVICE_SALT "Kt7qW2xZ" CACHE STRING "Salt mixed into password hashes and results-page checks (8 letters or digits)")
set(KESTROVA_STORE_KEY "Kx7!pQ2mZ@4rT9vB&3wY" CACHE STRING "Key of the password scrambling of earlier versions (20 printable characters)")
set(KESTROVA_SIBLING_ADDRESS "https://dralmin.pl" CACHE STRING "Address of the optimisation product's site")

# The version the programs report; a release build of a new version sets it
# (the update archive of that version is made from such a build).
set(KESTROVA_PROGRAM_VERSION "${PROJECT_VERSION}" CACHE STRING "Program version, major.minor.release.build")
