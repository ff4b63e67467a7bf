// The command line: every option, and a clear message with exit status 2 for anything wrong.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Runs app::ParseOptions on made-up command lines and checks both the status it returns and the
// Options it fills. Each test goes through one helper, which builds the argument array, catches
// both output streams in strings and hands back the error text when asked. A good command line
// gives -1, help gives 0 and a bad one gives 2.
int parse(std::vector<std::string> args, app::Options& o, std::string* errText = nullptr) {
    // The program's name takes slot 0, as in a real argv. It goes in before any pointer is taken,
    // since inserting moves the strings.
    args.insert(args.begin(), "citybus");
    std::vector<const char*> argv;
    // The pointers lead into args, this function's own copy, so they hold until it returns. No
    // null pointer ends the array; its size is passed instead.
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, out, err);
    if (errText) *errText = err.str();
    return status;
}

TEST(Options, EveryOptionIsTaken) {
    app::Options o;
    ASSERT_EQ(parse({"--headless", "--script", "-", "--data-dir", "/tmp/cb", "--seed", "42", "--now",
                     "2024-03-01T09:30:00", "--offline", "--config-url", "https://cfg.example.org/base", "--ads",
                     "unavailable", "--permissions", "denied"},
                    o),
              -1);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.dataDir, "/tmp/cb");
    EXPECT_EQ(o.seed, 42u);
    ASSERT_TRUE(o.now);
    // The T of the input comes back as a blank, so the time was parsed and not kept as text.
    EXPECT_EQ(o.now->toString(), "2024-03-01 09:30:00");
    EXPECT_TRUE(o.offline);
    EXPECT_EQ(o.configUrl, "https://cfg.example.org/base");
    EXPECT_EQ(o.ads, AdOutcome::Unavailable);
    EXPECT_FALSE(o.permissionsGranted);
}

TEST(Options, Defaults) {
    app::Options o;
    ASSERT_EQ(parse({}, o), -1);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.script);
    EXPECT_TRUE(o.dataDir.empty());
    // An unset seed differs from a seed of 0.
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.now);
    EXPECT_FALSE(o.configUrl);
    EXPECT_EQ(o.ads, AdOutcome::Complete);
    EXPECT_TRUE(o.permissionsGranted);
    app::Options f;
    ASSERT_EQ(parse({"--ads", "fail"}, f), -1);
    EXPECT_EQ(f.ads, AdOutcome::Fail);
}

TEST(Options, HelpExitsZero) {
    app::Options o;
    EXPECT_EQ(parse({"--help"}, o), 0);
}

TEST(Options, BadOptionsExitTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // The near misses matter most: 18446744073709551616 is 2^64, one more than 64 bits hold, and
    // February 2024 ends on the 29th. A date with a blank for the T is refused too.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--ads", "maybe"}, "--ads"},
        {{"--permissions", "yes"}, "--permissions"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--now", "2024-02-30T00:00:00"}, "--now"},
        {{"--now", "2024-03-01 09:00:00"}, "--now"},
        {{"--now", "yesterday"}, "--now"},
        {{"--config-url", "ftp://example.org"}, "--config-url"},
        {{"--config-url", "file:///etc/passwd"}, "--config-url"},
        {{"--config-url", "example.org"}, "--config-url"},
        {{"--script"}, "--script"},
        {{"--data-dir", ""}, "--data-dir"},
    };
    for (const Case& c : cases) {
        app::Options o;
        std::string err;
        // The first argument labels a failure, and the loop goes on to the other cases.
        EXPECT_EQ(parse(c.args, o, &err), 2) << c.args[0];
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.args[0] << ": " << err;
    }
}

}  // namespace
