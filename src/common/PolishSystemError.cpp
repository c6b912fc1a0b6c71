#include "common/PolishSystemError.h"

#include <cerrno>
#include <cstring>

namespace
{
struct Wording {
    int code;
    const char* polish;
};

// Qt already translates EACCES, EMFILE, ENOENT and ENOSPC itself.
constexpr Wording kWordings[] = {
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
    {EXDEV, "Nie można przenieść pliku między systemami plików"},
    {EINVAL, "Nieprawidłowy argument"},
    {ENOMEM, "Brak pamięci"},
};
} // namespace

QString PolishSystemError::Of(const QString& reason)
{
    for (const Wording& wording : kWordings)
        if (reason == QString::fromLocal8Bit(std::strerror(wording.code)))
            return QString::fromUtf8(wording.polish);
    return reason;
}
