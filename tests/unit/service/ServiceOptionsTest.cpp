/*
 * Checks ServiceOptions::Parse, which turns a list of argument strings into an optional set of
 * options and, on refusal, leaves only a message in its error out-parameter. The tests cover each
 * option reaching its field, the defaults, a repeated option keeping its last value, and the exact
 * refusal messages. They also cover trusted proxy blocks adding up, the rule that plain HTTP needs
 * a loopback address or a trusted proxy, and the help text down to its spacing. Parse is called
 * with no setup, so each test stands alone.
 */
#include "service/ServiceOptions.h"

#include <gtest/gtest.h>

TEST(ServiceOptions, EveryOptionSetsItsField)
{
    std::string error;
    // Every option appears once, with the short -h last: it is accepted as a help flag even though
    // a single-dash -port is refused below.
    const auto o = ServiceOptions::Parse({"--listen",
                                          "::1",
                                          "--port",
                                          "0",
                                          "--database",
                                          "d.sqlite3",
                                          "--cert",
                                          "c.pem",
                                          "--key",
                                          "k.pem",
                                          "--salt",
                                          "S",
                                          "--token",
                                          "T",
                                          "--version",
                                          "2.0",
                                          "--archive",
                                          "a.7z",
                                          "--max-connections-per-address",
                                          "5",
                                          "--saves-per-hour",
                                          "7",
                                          "--database-connections",
                                          "3",
                                          "--copy-database",
                                          "a.sqlite3",
                                          "postgresql://h/d",
                                          "--add-user",
                                          "a@b.pl",
                                          "pw",
                                          "-h"},
                                         error);
    // The error text is streamed into the failure so a refusal shows why.
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->Listen, "::1");
    // Port 0 is in range; the help text says it picks a free port.
    EXPECT_EQ(o->Port, 0);
    EXPECT_EQ(o->Database, "d.sqlite3");
    EXPECT_EQ(o->Certificate, "c.pem");
    EXPECT_EQ(o->Key, "k.pem");
    EXPECT_EQ(o->Salt, "S");
    EXPECT_EQ(o->Token, "T");
    EXPECT_EQ(o->Version, "2.0");
    EXPECT_EQ(o->Archive, "a.7z");
    EXPECT_EQ(o->MaxPerAddress, 5);
    EXPECT_EQ(o->SavesPerHour, 7);
    EXPECT_EQ(o->DatabaseConnections, 3);
    // --copy-database and --add-user each consume the two arguments after them, and set a flag as
    // well as storing both values.
    EXPECT_TRUE(o->CopyDatabase);
    EXPECT_EQ(o->CopyFrom, "a.sqlite3");
    EXPECT_EQ(o->CopyTo, "postgresql://h/d");
    EXPECT_TRUE(o->AddUser);
    EXPECT_EQ(o->AddUserEmail, "a@b.pl");
    EXPECT_EQ(o->AddUserPassword, "pw");
    EXPECT_TRUE(o->Help);
}

TEST(ServiceOptions, DefaultsAndTheLastOfARepeatedOption)
{
    std::string error;
    // 9443 is overwritten by 65535, so the last --port wins, and 65535, the top of the port range,
    // is accepted while 70000 is refused.
    const auto o = ServiceOptions::Parse({"--port", "9443", "--port", "65535", "--help"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->Port, 65535);
    EXPECT_TRUE(o->Help);
    // None of the options below were given, so these are the built-in defaults; Certificate and
    // Archive default to empty.
    EXPECT_EQ(o->Listen, "127.0.0.1");
    EXPECT_EQ(o->Database, "kestrova-service.sqlite3");
    EXPECT_EQ(o->MaxPerAddress, 32);
    EXPECT_EQ(o->DatabaseConnections, 8);
    EXPECT_FALSE(o->AddUser);
    EXPECT_FALSE(o->CopyDatabase);
    EXPECT_TRUE(o->Certificate.empty());
    EXPECT_TRUE(o->Archive.empty());
}

TEST(ServiceOptions, RefusalsSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Each refused argument is echoed verbatim after the message, even when empty. An out-of-range
    // count like 99999999999 gets the same message as 0, so overflow is refused like any other bad
    // number. The --database-connections count shares its wording with the per-address count.
    const Case cases[] = {
        {{"--port", "70000"}, "bad port: 70000"},
        {{"--port", "-1"}, "bad port: -1"},
        {{"--port", "8x"}, "bad port: 8x"},
        {{"--port", ""}, "bad port: "},
        {{"--max-connections-per-address", "0"}, "bad connection count: 0"},
        {{"--max-connections-per-address", "99999999999"}, "bad connection count: 99999999999"},
        {{"--saves-per-hour", "0"}, "bad save count: 0"},
        {{"--saves-per-hour", "-3"}, "bad save count: -3"},
        {{"--database-connections", "0"}, "bad connection count: 0"},
        {{"--copy-database", "a.sqlite3"}, "--copy-database needs FROM and TO"},
        {{"--cert"}, "option --cert needs a value"},
        {{"--listen", "::", "--port"}, "option --port needs a value"},
        {{"--add-user", "a@b.pl"}, "--add-user needs EMAIL and PASSWORD"},
        {{"--add-user", "\xff@b.pl", "pw"}, "the e-mail address is not valid UTF-8"},
        {{"--what"}, "unknown option: --what"},
        {{"-port", "1"}, "unknown option: -port"},
        {{"--port=1"}, "unknown option: --port=1"},
        {{"extra"}, "unknown option: extra"},
        {{"--trusted-proxy", "10.0.0.1/8"}, "bad address block: 10.0.0.1/8"},
        {{"--trusted-proxy"}, "option --trusted-proxy needs a value"},
    };
    // Parse must both return no value and set the error to exactly the expected text; the expected
    // text is also streamed, so a failing case names itself.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ServiceOptions::Parse(c.args, error).has_value()) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(ServiceOptions, TrustedProxiesAddUp)
{
    std::string error;
    // Each --trusted-proxy appends a block instead of replacing the last, keeping command-line
    // order, and IPv4 and IPv6 blocks may be mixed.
    const auto o = ServiceOptions::Parse({"--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "2001:db8::/32"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    ASSERT_EQ(o->TrustedProxies.size(), 2u);
    EXPECT_TRUE(o->TrustedProxies[0].Contains(std::string("10.9.8.7")));
    EXPECT_TRUE(o->TrustedProxies[1].Contains(std::string("2001:db8::5")));
    // Trusted proxies alone do not switch on PlainHttp.
    EXPECT_FALSE(o->PlainHttp);
}

// Plain HTTP carries passwords in the clear: only where nothing but this host, or a trusted balancer, sees it.
TEST(ServiceOptions, PlainHttpOnlyOnLoopbackOrBehindTrustedBalancers)
{
    const struct {
        std::vector<std::string> args;
        bool accepted;
    } cases[] = {
        {{"--plain-http"}, true}, // the default address is 127.0.0.1
        {{"--plain-http", "--listen", "127.0.0.5"}, true},
        {{"--plain-http", "--listen", "::1"}, true},
        {{"--plain-http", "--listen", "0.0.0.0"}, false},
        {{"--listen", "::", "--plain-http"}, false},
        {{"--plain-http", "--listen", "192.0.2.1"}, false},
        {{"--plain-http", "--listen", "localhost"}, false}, // a name could resolve anywhere
        {{"--plain-http", "--listen", "0.0.0.0", "--trusted-proxy", "10.0.0.0/8"}, true},
        {{"--trusted-proxy", "10.0.0.5", "--listen", "::", "--plain-http"}, true},
        {{"--listen", "0.0.0.0", "--trusted-proxy", "10.0.0.0/8"}, true},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto o = ServiceOptions::Parse(c.args, error);
        // The last argument is printed to tell the cases apart when one fails.
        EXPECT_EQ(o.has_value(), c.accepted) << c.args.back() << ": " << error;
        // A refusal has to point the user to --trusted-proxy in its message.
        if (!c.accepted)
            EXPECT_NE(error.find("needs --trusted-proxy"), std::string::npos) << error;
    }
}

TEST(ServiceOptions, HelpListsEveryOptionInColumns)
{
    // The text is compared whole, so any change to the help must be made here too. Descriptions
    // start in column 24. An option spelling of up to 20 characters, such as --trusted-proxy CIDR,
    // shares the line with its description. A longer one, such as --database-connections N at 24
    // characters, puts its description on the next line.
    EXPECT_EQ(ServiceOptions::HelpText(),
              "Usage: kestrova-service [options]\n"
              "A reference implementation of the Kestrova Test web service (HTTPS; SQLite or PostgreSQL).\n"
              "\n"
              "  --listen ADDRESS     address to listen on (default 127.0.0.1)\n"
              "  --port PORT          port to listen on (default 8443; 0 picks a free one)\n"
              "  --database FILE|URI  SQLite database file (default kestrova-service.sqlite3),\n"
              "                       or a postgresql:// URI of a PostgreSQL database that several\n"
              "                       instances may share\n"
              "  --database-connections N\n"
              "                       connections to PostgreSQL one instance may hold (default 8)\n"
              "  --cert FILE          server certificate chain, PEM (required to serve)\n"
              "  --key FILE           server private key, PEM (required to serve)\n"
              "  --salt TEXT          salt the clients mix into password hashes (default: the build's)\n"
              "  --token TEXT         User-Agent every gateway request must carry (default: the build's);\n"
              "                       other requests are answered \"ERROR\"\n"
              "  --version TEXT       version string of the newest program (default: this build's)\n"
              "  --archive FILE       file served as /program/kestrova.7z (a regular file)\n"
              "  --max-connections-per-address N\n"
              "                       connections one client address may hold at once (default 32)\n"
              "  --saves-per-hour N   saves one account, and one client address, may make in an\n"
              "                       hour (default 30)\n"
              "  --trusted-proxy CIDR a load balancer's address or block (e.g. 10.0.0.0/8); its connections\n"
              "                       must begin with a PROXY header (version 2), whose client address\n"
              "                       the limits count; may be given several times\n"
              "  --plain-http         speak plain HTTP, for a balancer that ends TLS; only on a loopback\n"
              "                       address or with --trusted-proxy, whose balancers alone are let in\n"
              "  --add-user EMAIL PASSWORD\n"
              "                       add an account to the database and exit; a PASSWORD of \"-\"\n"
              "                       reads it from the first line of standard input instead\n"
              "                       (a password on the command line is visible to other users)\n"
              "  --copy-database FROM TO\n"
              "                       copy every account and run from one database (a file or\n"
              "                       URI) into another, empty one, and exit\n"
              "  --help               show this text\n"
              "\n"
              "Prints \"listening on PORT\" once it accepts connections.\n");
}
