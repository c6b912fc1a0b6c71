# Values that must match the web service. They are compiled in as defaults;
# kestrova.ini beside the programs (or the file named by KESTROVA_CONFIG) overrides them.
set(KESTROVA_SERVICE_BASE_ADDRESS "https://kestrova.pl" CACHE STRING "Base address of the web service")
set(KESTROVA_CLIENT_TOKEN "KestrovaClient01Benchmark2024v12" CACHE STRING "Access value sent as the User-Agent")
set(KESTROVA_SERVICE_SALT "" CACHE STRING "Salt the service mixes into password hashes")
set(KESTROVA_STORE_KEY "" CACHE STRING "Key of the stored-password protection")
set(KESTROVA_SIBLING_ADDRESS "https://dralmin.pl" CACHE STRING "Address of the optimisation product's site")
