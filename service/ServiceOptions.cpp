#include "service/ServiceOptions.h"

#include <charconv>

std::string ServiceOptions::HelpText()
{
    return "Usage: kestrova-service [options]\n"
           "A reference implementation of the Kestrova Test web service (HTTPS, SQLite).\n"
           "\n"
           "  --listen ADDRESS     address to listen on (default 127.0.0.1)\n"
           "  --port PORT          port to listen on (default 8443; 0 picks a free one)\n"
           "  --database FILE      SQLite database (default kestrova-service.sqlite3)\n"
           "  --cert FILE          server certificate chain, PEM (required to serve)\n"
           "  --key FILE           server private key, PEM (required to serve)\n"
           "  --salt TEXT          salt the clients mix into password hashes (default: the build's)\n"
           "  --token TEXT         User-Agent every gateway request must carry (default: the build's);\n"
           "                       other requests are answered \"ERROR\"\n"
           "  --version TEXT       version string of the newest program (default: this build's)\n"
           "  --archive FILE       file served as /program/kestrova.7z (a regular file)\n"
           "  --max-connections-per-address N\n"
           "                       connections one client address may hold at once (default 32)\n"
           "  --add-user EMAIL PASSWORD\n"
           "                       add an account to the database and exit; a PASSWORD of \"-\"\n"
           "                       reads it from the first line of standard input instead\n"
           "                       (a password on the command line is visible to other users)\n"
           "  --help               show this text\n"
           "\n"
           "Prints \"listening on PORT\" once it accepts connections.\n";
}

std::optional<ServiceOptions> ServiceOptions::Parse(const std::vector<std::string>& args, std::string& error)
{
    ServiceOptions o;
    o.Salt = KESTROVA_SERVICE_SALT;
    o.Token = KESTROVA_CLIENT_TOKEN;
    o.Version = KESTROVA_VERSION;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            target = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.Help = true;
        } else if (a == "--listen") {
            if (!next(o.Listen))
                return std::nullopt;
        } else if (a == "--port") {
            std::string text;
            if (!next(text))
                return std::nullopt;
            int port = -1;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
                error = "bad port: " + text;
                return std::nullopt;
            }
            o.Port = port;
        } else if (a == "--database") {
            if (!next(o.Database))
                return std::nullopt;
        } else if (a == "--cert") {
            if (!next(o.Certificate))
                return std::nullopt;
        } else if (a == "--key") {
            if (!next(o.Key))
                return std::nullopt;
        } else if (a == "--salt") {
            if (!next(o.Salt))
                return std::nullopt;
        } else if (a == "--token") {
            if (!next(o.Token))
                return std::nullopt;
        } else if (a == "--version") {
            if (!next(o.Version))
                return std::nullopt;
        } else if (a == "--archive") {
            if (!next(o.Archive))
                return std::nullopt;
        } else if (a == "--max-connections-per-address") {
            std::string text;
            if (!next(text))
                return std::nullopt;
            int count = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
            if (ec != std::errc() || end != text.data() + text.size() || count < 1) {
                error = "bad connection count: " + text;
                return std::nullopt;
            }
            o.MaxPerAddress = count;
        } else if (a == "--add-user") {
            if (i + 2 >= args.size()) {
                error = "--add-user needs EMAIL and PASSWORD";
                return std::nullopt;
            }
            o.AddUser = true;
            o.AddUserEmail = args[++i];
            o.AddUserPassword = args[++i];
        } else {
            error = "unknown option: " + a;
            return std::nullopt;
        }
    }
    return o;
}
