/*
 * Turns the command line into ServiceOptions from one table of options that serves both parsing
 * and the help text. Parse walks the arguments, looks each one up by name or alias, and takes as
 * many following arguments as the option's ValueNames has words. It hands them to the option's
 * Apply function, which checks and stores them. After all arguments are applied, one rule spanning
 * several options is checked. HelpText renders the same table, filling each "{default}" from a
 * default-constructed ServiceOptions.
 */
#include "service/ServiceOptions.h"

#include "service/AccountRules.h"
#include "service/WholeNumber.h"

#include <iterator>
#include <sstream>

namespace
{
using Values = std::vector<std::string>;

// One option, declared once: the parser and the help text both come from it.
struct Option {
    const char* Name;
    const char* ValueNames; // the names of the values it takes, separated by spaces; empty for a switch
    // Lines separated by '\n'; "{default}" stands for Default's text.
    const char* Help;
    // Takes the option's values; false with a message in error when one is bad.
    bool (*Apply)(ServiceOptions& options, const Values& values, std::string& error);
    // Null for options whose help names no default; HelpEntry then leaves the text as written.
    std::string (*Default)(const ServiceOptions& defaults) = nullptr;
    const char* Alias = nullptr; // another spelling, left out of the help
};

// One instance per member pointer, so every plain text option shares this code. values[0] exists
// because Parse already counted the values; given twice, the later value wins.
template <std::string ServiceOptions::*Field> bool SetText(ServiceOptions& options, const Values& values, std::string&)
{
    options.*Field = values[0];
    return true;
}

template <std::string ServiceOptions::*Field> std::string ShowText(const ServiceOptions& defaults)
{
    return defaults.*Field;
}

template <int ServiceOptions::*Field> std::string ShowNumber(const ServiceOptions& defaults)
{
    return std::to_string(defaults.*Field);
}

bool SetPort(ServiceOptions& options, const Values& values, std::string& error)
{
    const std::optional<int> port = WholeNumber<int>(values[0]);
    // 0 is accepted, as the help says it picks a free port; anything outside 0 to 65535 is
    // refused.
    if (!port || *port < 0 || *port > 65535) {
        error = "bad port: " + values[0];
        return false;
    }
    options.Port = *port;
    return true;
}

bool SetMaxPerAddress(ServiceOptions& options, const Values& values, std::string& error)
{
    const std::optional<int> count = WholeNumber<int>(values[0]);
    if (!count || *count < 1) {
        error = "bad connection count: " + values[0];
        return false;
    }
    options.MaxPerAddress = *count;
    return true;
}

bool SetSavesPerHour(ServiceOptions& options, const Values& values, std::string& error)
{
    const std::optional<int> count = WholeNumber<int>(values[0]);
    if (!count || *count < 1) {
        error = "bad save count: " + values[0];
        return false;
    }
    options.SavesPerHour = *count;
    return true;
}

// The password is stored as given, "-" included.
bool SetAddUser(ServiceOptions& options, const Values& values, std::string& error)
{
    // Such addresses all fold into one account, and no login could name it.
    if (!AccountRules::ValidUtf8(values[0])) {
        error = "the e-mail address is not valid UTF-8";
        return false;
    }
    options.AddUser = true;
    options.AddUserEmail = values[0];
    options.AddUserPassword = values[1];
    return true;
}

// Appends, so each repetition adds a block, unlike the text options, where the last value wins.
bool AddTrustedProxy(ServiceOptions& options, const Values& values, std::string& error)
{
    const std::optional<AddressRange> range = AddressRange::Parse(values[0]);
    if (!range) {
        error = "bad address block: " + values[0];
        return false;
    }
    options.TrustedProxies.push_back(*range);
    return true;
}

bool SetPlainHttp(ServiceOptions& options, const Values&, std::string&)
{
    options.PlainHttp = true;
    return true;
}

bool Loopback(const std::string& host)
{
    return AddressRange::Parse("127.0.0.0/8")->Contains(host) || AddressRange::Parse("::1")->Contains(host);
}

bool SetDatabaseConnections(ServiceOptions& options, const Values& values, std::string& error)
{
    const std::optional<int> count = WholeNumber<int>(values[0]);
    if (!count || *count < 1) {
        error = "bad connection count: " + values[0];
        return false;
    }
    options.DatabaseConnections = *count;
    return true;
}

// Both values are stored as given; whether they name usable databases is not checked here.
bool SetCopyDatabase(ServiceOptions& options, const Values& values, std::string&)
{
    options.CopyDatabase = true;
    options.CopyFrom = values[0];
    options.CopyTo = values[1];
    return true;
}

bool SetHelp(ServiceOptions& options, const Values&, std::string&)
{
    options.Help = true;
    return true;
}

// Order here is the order of the help text, and Find returns the first entry whose name or alias
// matches.
const Option kOptions[] = {
    {"--listen", "ADDRESS", "address to listen on (default {default})", SetText<&ServiceOptions::Listen>,
     ShowText<&ServiceOptions::Listen>},
    {"--port", "PORT", "port to listen on (default {default}; 0 picks a free one)", SetPort,
     ShowNumber<&ServiceOptions::Port>},
    {"--database", "FILE|URI",
     "SQLite database file (default {default}),\n"
     "or a postgresql:// URI of a PostgreSQL database that several\n"
     "instances may share",
     SetText<&ServiceOptions::Database>, ShowText<&ServiceOptions::Database>},
    {"--database-connections", "N", "connections to PostgreSQL one instance may hold (default {default})",
     SetDatabaseConnections, ShowNumber<&ServiceOptions::DatabaseConnections>},
    {"--cert", "FILE", "server certificate chain, PEM (required to serve)", SetText<&ServiceOptions::Certificate>},
    {"--key", "FILE", "server private key, PEM (required to serve)", SetText<&ServiceOptions::Key>},
    {"--salt", "TEXT", "salt the clients mix into password hashes (default: the build's)",
     SetText<&ServiceOptions::Salt>},
    {"--token", "TEXT",
     "User-Agent every gateway request must carry (default: the build's);\n"
     "other requests are answered \"ERROR\"",
     SetText<&ServiceOptions::Token>},
    {"--version", "TEXT", "version string of the newest program (default: this build's)",
     SetText<&ServiceOptions::Version>},
    {"--archive", "FILE", "file served as /program/kestrova.7z (a regular file)", SetText<&ServiceOptions::Archive>},
    {"--max-connections-per-address", "N", "connections one client address may hold at once (default {default})",
     SetMaxPerAddress, ShowNumber<&ServiceOptions::MaxPerAddress>},
    {"--saves-per-hour", "N", "saves one account, and one client address, may make in an\nhour (default {default})",
     SetSavesPerHour, ShowNumber<&ServiceOptions::SavesPerHour>},
    {"--trusted-proxy", "CIDR",
     "a load balancer's address or block (e.g. 10.0.0.0/8); its connections\n"
     "must begin with a PROXY header (version 2), whose client address\n"
     "the limits count; may be given several times",
     AddTrustedProxy},
    {"--plain-http", "",
     "speak plain HTTP, for a balancer that ends TLS; only on a loopback\n"
     "address or with --trusted-proxy, whose balancers alone are let in",
     SetPlainHttp},
    {"--add-user", "EMAIL PASSWORD",
     "add an account to the database and exit; a PASSWORD of \"-\"\n"
     "reads it from the first line of standard input instead\n"
     "(a password on the command line is visible to other users)",
     SetAddUser},
    {"--copy-database", "FROM TO",
     "copy every account and run from one database (a file or\n"
     "URI) into another, empty one, and exit",
     SetCopyDatabase},
    {"--help", "", "show this text", SetHelp, nullptr, "-h"},
};

// Where the help column starts; a longer synopsis puts its help on the next line.
constexpr size_t kHelpColumn = 23;

// Splits on whitespace: "EMAIL PASSWORD" gives two words and an empty string gives none, so a
// switch takes no values.
Values Words(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// --port gives "option --port needs a value"; --add-user gives "--add-user needs EMAIL and
// PASSWORD".
std::string MissingValues(const Option& option)
{
    const Values names = Words(option.ValueNames);
    if (names.size() == 1)
        return "option " + std::string(option.Name) + " needs a value";
    std::string error = std::string(option.Name) + " needs " + names[0];
    for (size_t i = 1; i < names.size(); ++i)
        error += " and " + names[i];
    return error;
}

// The synopsis "  --port PORT" is 13 characters and is padded to column 23. "
// --database-connections N" is 26, so its help starts on the next line, indented 23 spaces.
std::string HelpEntry(const Option& option, const ServiceOptions& defaults)
{
    std::string help = option.Help;
    const std::string mark = "{default}";
    // Only the first "{default}" is replaced, and only when the option has a Default.
    if (const size_t at = help.find(mark); at != std::string::npos && option.Default)
        help.replace(at, mark.size(), option.Default(defaults));
    std::string entry =
        "  " + std::string(option.Name) + (*option.ValueNames ? " " + std::string(option.ValueNames) : "");
    entry += entry.size() < kHelpColumn ? std::string(kHelpColumn - entry.size(), ' ')
                                        : "\n" + std::string(kHelpColumn, ' ');
    // Each '\n' in the help continues at the help column, keeping multi-line entries aligned.
    for (const char c : help)
        entry += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    return entry + "\n";
}

const Option* Find(const std::string& name)
{
    for (const Option& option : kOptions)
        if (name == option.Name || (option.Alias && name == option.Alias))
            return &option;
    return nullptr;
}
} // namespace

std::string ServiceOptions::HelpText()
{
    std::string text = "Usage: kestrova-service [options]\n"
                       "A reference implementation of the Kestrova Test web service (HTTPS; SQLite or PostgreSQL).\n"
                       "\n";
    // Defaults come from the member initializers; Salt, Token and Version are empty here, and
    // their help uses no "{default}".
    const ServiceOptions defaults;
    for (const Option& option : kOptions)
        text += HelpEntry(option, defaults);
    return text + "\nPrints \"listening on PORT\" once it accepts connections.\n";
}

std::optional<ServiceOptions> ServiceOptions::Parse(const std::vector<std::string>& args, std::string& error)
{
    ServiceOptions o;
    // Build-time values are set before the arguments are read, so --salt, --token and --version
    // override them.
    o.Salt = KESTROVA_SERVICE_SALT;
    o.Token = KESTROVA_CLIENT_TOKEN;
    o.Version = KESTROVA_VERSION;
    for (size_t i = 0; i < args.size(); ++i) {
        const Option* option = Find(args[i]);
        if (!option) {
            error = "unknown option: " + args[i];
            return std::nullopt;
        }
        const size_t count = Words(option->ValueNames).size();
        // i is below args.size(), so the subtraction cannot wrap. For ["--add-user", "a@b"] at i =
        // 0 it leaves 1 value where 2 are needed.
        if (args.size() - i - 1 < count) {
            error = MissingValues(*option);
            return std::nullopt;
        }
        // The next count arguments are taken whatever they look like, so "--listen --port" sets
        // Listen to "--port".
        const Values values(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            args.begin() + static_cast<std::ptrdiff_t>(i + count) + 1);
        if (!option->Apply(o, values, error))
            return std::nullopt;
        // Skips the consumed values; the loop's own increment then moves to the next option.
        i += count;
    }
    // Unencrypted on a public address, passwords and ids would cross the network in the clear.
    if (o.PlainHttp && o.TrustedProxies.empty() && !Loopback(o.Listen)) {
        error = "--plain-http on " + o.Listen + " needs --trusted-proxy: plain HTTP only from a balancer that ends TLS";
        return std::nullopt;
    }
    return o;
}
