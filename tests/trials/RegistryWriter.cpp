// Writes rising numbers into the user store as fast as it can and prints each
// number once its transaction has committed, so that a trial can kill it at
// any moment and check that nothing it reported is lost.
//   registry_writer STORE NAME [COUNT]
#include "platform/UserRegistry.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: registry_writer STORE NAME [COUNT]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const long count = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 1000000;
    const QString key = QStringLiteral("Software\\KestrovaTest\\Trial");
    for (long i = 1; i <= count; ++i) {
        // A fresh connection each time, as the programs use the store.
        UserRegistry store(path);
        const auto n = static_cast<std::int32_t>(i);
        // Two values in one transaction: a reader must never see one without the other.
        if (!store.WriteAll(key, {{name, RegistryValue::OfInteger(n)},
                                  {name + QStringLiteral("_copy"), RegistryValue::OfInteger(n)}})) {
            std::fprintf(stderr, "write %ld failed\n", i);
            return 1;
        }
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    return 0;
}
