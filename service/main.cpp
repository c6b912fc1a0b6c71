#include "common/GatewayDigest.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceOptions.h"
#include "service/ServiceServer.h"

#include <pthread.h>
#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <string>

namespace
{
ServiceServer* running = nullptr;

// Every connection costs descriptors: the usual soft limit of 1024 holds only about three hundred.
void RaiseDescriptorLimit()
{
    rlimit limit{};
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
        if (password == "-" && !std::getline(std::cin, password)) {
            std::cerr << "kestrova-service: no password on standard input\n";
            return 1;
        }
        ServiceDatabase database(options->Database);
        const std::string value = GatewayDigest::Password(password, options->Salt);
        std::string id;
        switch (database.IsOpen() ? database.AddUser(options->AddUserEmail, value, &id)
                                  : ServiceDatabase::AddResult::Error) {
        case ServiceDatabase::AddResult::Added:
            std::cout << "added user " << id << "\n";
            return 0;
        case ServiceDatabase::AddResult::Exists:
            std::cerr << "kestrova-service: the user exists already\n";
            return 1;
        case ServiceDatabase::AddResult::Error:
            break;
        }
        std::cerr << "kestrova-service: cannot add the user to " << options->Database << "\n";
        return 1;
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
        running = nullptr;
        std::cerr << "kestrova-service: " << error << "\n";
        return 1;
    }
    std::cout << "listening on " << server.Port() << std::endl;
    server.Run();
    running = nullptr;
    return 0;
}
