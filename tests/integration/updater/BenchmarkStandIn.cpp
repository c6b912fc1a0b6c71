// Stands for the main program in the update tool's tests. Started, it notes
// "pid version" in the file named by KESTROVA_STANDIN_LOG and waits to be
// ended; with --version it prints its version and exits. The version is the
// first line of the file "standin-version" beside the executable, so that an
// update archive can carry a new one.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

std::string Version()
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "?";
    std::string folder(exe, static_cast<std::size_t>(n));
    folder.erase(folder.rfind('/') + 1);
    std::ifstream file(folder + "standin-version");
    std::string line;
    return std::getline(file, line) ? line : "?";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--version") {
        std::printf("%s\n", Version().c_str());
        return 0;
    }
    if (const char* log = std::getenv("KESTROVA_STANDIN_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%d %s\n", static_cast<int>(::getpid()), Version().c_str());
            std::fclose(file);
        }
    }
    for (;;)
        ::pause();
}
