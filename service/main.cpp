/*
 * Either does one administrative task or runs the service, depending on the parsed options. Help
 * prints the help. Adding a user stores the salted password value. A copy is left to
 * StorageFactory::Copy. Otherwise it raises the descriptor limit, binds the server and serves
 * until SIGINT or SIGTERM. It exits with 2 for bad options, 1 for a failed task or bind, and 0
 * otherwise.
 */
#include "common/GatewayDigest.h"
#include "service/ServiceOptions.h"
#include "service/ServiceServer.h"
#include "service/StorageFactory.h"

#include <pthread.h>
#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <string>

namespace
{
// The server a signal stops. It is null whenever no server is live, so a signal then does nothing.
ServiceServer* running = nullptr;

// Every connection costs descriptors: the usual soft limit of 1024 holds only about three hundred.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    // Only the soft limit is raised, and only up to the hard one. A failing setrlimit leaves the
    // limit as it was.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void OnSignal(int)
{
    if (running)
        running->Stop();
}
} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<ServiceOptions> options =
        ServiceOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "kestrova-service: " << error << "\n" << ServiceOptions::HelpText();
        return 2;
    }
    if (options->Help) {
        std::cout << ServiceOptions::HelpText();
        return 0;
    }
    if (options->AddUser) {
        std::string password = options->AddUserPassword;
        // A password of "-" is read as the first line of standard input, so it need not appear on
        // the command line.
        if (password == "-" && !std::getline(std::cin, password)) {
            std::cerr << "kestrova-service: no password on standard input\n";
            return 1;
        }
        const std::unique_ptr<ServiceStorage> database = StorageFactory::Open(options->Database, 1);
        // The store receives the same salted value a client sends, never the password itself.
        const std::string value = GatewayDigest::Password(password, options->Salt);
        std::string id;
        // An unopened store goes straight to the Error case, without attempting AddUser.
        switch (database->IsOpen() ? database->AddUser(options->AddUserEmail, value, &id)
                                   : ServiceStorage::AddResult::Error) {
        case ServiceStorage::AddResult::Added:
            std::cout << "added user " << id << "\n";
            return 0;
        case ServiceStorage::AddResult::Exists:
            std::cerr << "kestrova-service: the user exists already\n";
            return 1;
        case ServiceStorage::AddResult::Error:
            break;
        }
        // A URI may carry a password: named only when it is a file.
        std::cerr << "kestrova-service: cannot add the user to "
                  << (StorageFactory::IsPostgres(options->Database) ? "the PostgreSQL database" : options->Database)
                  << "\n";
        return 1;
    }
    if (options->CopyDatabase) {
        if (!StorageFactory::Copy(options->CopyFrom, options->CopyTo, error)) {
            std::cerr << "kestrova-service: " << error << "\n";
            return 1;
        }
        std::cout << "copied\n";
        return 0;
    }

    RaiseDescriptorLimit();
    ServiceServer server(*options);
    // Taken before Bind makes the private folder, so that a stop asked for while starting still removes it; and
    // unblocked, as a parent may have left them blocked.
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    if (!server.Bind(error)) {
        // Cleared before returning, so a signal during exit does not reach a server that is being
        // destroyed.
        running = nullptr;
        std::cerr << "kestrova-service: " << error << "\n";
        return 1;
    }
    std::cout << "listening on " << server.Port() << std::endl;
    // Returns after a signal's Stop has ended the gate and the server.
    server.Run();
    running = nullptr;
    return 0;
}
