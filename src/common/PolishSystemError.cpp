/*
 * Both lookups walk one table that pairs errno codes with Polish wording. Of(int) matches the code
 * itself. Of(QString) matches the C library's strerror text for each code, so a reason that
 * repeats that text is translated.
 */
#include "common/PolishSystemError.h"

#include <cerrno>
#include <cstring>

namespace
{
// One errno value with its Polish text, as a UTF-8 literal decoded by fromUtf8.
struct Wording {
    int code;
    const char* polish;
};

// The first four in the words of Qt's own Polish catalogue, which translates
// them where it is installed.
constexpr Wording kWordings[] = {
    {EACCES, "Brak uprawnień"},
    {EMFILE, "Zbyt wiele otwartych plików"},
    {ENOENT, "Brak pliku lub katalogu"},
    {ENOSPC, "Brak wolnego miejsca na urządzeniu"},
    {EROFS, "System plików tylko do odczytu"},
    {EISDIR, "To jest katalog"},
    {ENOTDIR, "To nie jest katalog"},
    {EEXIST, "Plik już istnieje"},
    {EPERM, "Operacja niedozwolona"},
    {EDQUOT, "Przekroczono przydział dyskowy"},
    {ENAMETOOLONG, "Zbyt długa nazwa pliku"},
    {EFBIG, "Plik jest zbyt duży"},
    {EIO, "Błąd wejścia/wyjścia"},
    {ELOOP, "Zbyt wiele poziomów dowiązań symbolicznych"},
    {EBUSY, "Urządzenie lub zasób jest zajęty"},
    {ETXTBSY, "Plik wykonywalny jest w użyciu"},
    {EXDEV, "Nie można przenieść pliku między systemami plików"},
    {EINVAL, "Nieprawidłowy argument"},
    {ENOMEM, "Brak pamięci"},
    {EPIPE, "Przerwany potok"},
    {ENXIO, "Brak takiego urządzenia lub adresu"},
    {ENODEV, "Brak takiego urządzenia"},
    {ENFILE, "Zbyt wiele otwartych plików w systemie"},
    {EBADF, "Nieprawidłowy deskryptor pliku"},
    {EAGAIN, "Zasób chwilowo niedostępny"},
    {ENOTEMPTY, "Katalog nie jest pusty"},
    {ESTALE, "Nieaktualny uchwyt pliku"},
};
} // namespace

QString PolishSystemError::Of(int code)
{
    for (const Wording& wording : kWordings)
        if (wording.code == code)
            return QString::fromUtf8(wording.polish);
    // A code missing from the table falls back to strerror in the local 8-bit encoding, so it
    // reads in the system's language.
    return QString::fromLocal8Bit(std::strerror(code));
}

QString PolishSystemError::Of(const QString& reason)
{
    for (const Wording& wording : kWordings)
        if (reason == QString::fromLocal8Bit(std::strerror(wording.code)))
            return QString::fromUtf8(wording.polish);
    return reason;
}
