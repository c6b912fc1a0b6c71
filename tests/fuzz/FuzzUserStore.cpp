/*
 * Feeds arbitrary bytes to the user store as its file, reads six value names every way the store
 * offers, and checks that a write reported as successful reads back. The scratch folder is static,
 * so it lasts across inputs.
 */
#include "FuzzInput.h"
#include "platform/UserRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Arbitrary bytes as the store file (a crash may leave anything there): reading
// fails quietly, and a write that reports success reads back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("registry.sqlite3"));
    // Clears every file in the folder, not only the store file, so nothing written while handling
    // the previous input carries over to this one.
    for (const QString& name : QDir(scratch.path()).entryList(QDir::Files))
        QFile::remove(scratch.filePath(name));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    const QString key = QStringLiteral("Software\\KestrovaTest");
    UserRegistry store(path);
    (void)store.KeyExists(key);
    for (const char* name : {"Login", "Hash", "Id", "wynik1", "wynik2", "wynik3"}) {
        const QString n = QString::fromLatin1(name);
        (void)store.Read(key, n);
        (void)store.ReadString(key, n);
        (void)store.ReadInteger(key, n);
        (void)store.ReadBinary(key, n);
    }
    // Only a write the store accepts is checked, so a corrupt file that makes the write fail is
    // fine.
    if (store.Write(key, QStringLiteral("wynik1"), RegistryValue::OfInteger(4242))) {
        const std::optional<std::int32_t> back = store.ReadInteger(key, QStringLiteral("wynik1"));
        fuzz::Require(back && *back == 4242, "a stored value reads back");
    }
    return 0;
}
