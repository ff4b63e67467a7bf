// Splitting console lines and reading their numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Runs the console's text parsing over tables of input. ParseCommandLine decides whether a line is
// a command and parts the verb from the rest, SplitFirstWord and SplitWords cut the rest further,
// and ParseNumber and ParseInteger turn a word into a value or refuse it.
TEST(CommandLine, LinesThatAreNoCommand) {
    for (const char* line :
         {"", "   ", "\t", "\r", "# a comment", "   # indented comment", "#> {\"ok\":true}", "\r\n"}) {
        app::CommandLine cmd;
        EXPECT_FALSE(app::ParseCommandLine(line, cmd)) << '"' << line << '"';
    }
}

TEST(CommandLine, VerbAndRest) {
    struct Case {
        const char* line;
        const char* verb;
        const char* rest;
    };
    // Blanks before the verb and before the rest are dropped, as is the line ending, but a space
    // at the end of the rest is kept. A # inside a word starts no comment.
    const Case cases[] = {
        {"scene", "scene", ""},
        {"wait 0.5", "wait", "0.5"},
        {"  wait\t 2\r", "wait", "2"},
        {"type cdk_Text code with trailing space \r\n", "type", "cdk_Text code with trailing space "},
        {"set PlayerName  两个 空格", "set", "PlayerName  两个 空格"},
        {"click#notacomment", "click#notacomment", ""},
    };
    for (const Case& c : cases) {
        app::CommandLine cmd;
        ASSERT_TRUE(app::ParseCommandLine(c.line, cmd)) << c.line;
        EXPECT_EQ(cmd.verb, c.verb) << c.line;
        EXPECT_EQ(cmd.rest, c.rest) << c.line;
    }
}

TEST(CommandLine, FirstWordKeepsTheRestVerbatim) {
    struct Case {
        const char* text;
        const char* first;
        const char* rest;
    };
    // Only one separating space is removed, so with two of them the rest begins with a space.
    const Case cases[] = {
        {"cdk_Text abc ", "cdk_Text", "abc "},
        {"cdk_Text  abc", "cdk_Text", " abc"},
        {"cdk_Text", "cdk_Text", ""},
        {"cdk_Text ", "cdk_Text", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string first, rest;
        app::SplitFirstWord(c.text, first, rest);
        EXPECT_EQ(first, c.first) << '"' << c.text << '"';
        EXPECT_EQ(rest, c.rest) << '"' << c.text << '"';
    }
    EXPECT_EQ(app::SplitWords("  a\tb  c "), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CommandLine, Numbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The whole text must be a finite number. 1e400 is too large for a double, and hex or a
    // leading blank is refused although strtod would take both.
    const Case cases[] = {
        {"0.5", true, 0.5},  {"2", true, 2},     {"-1.25", true, -1.25}, {"1e3", true, 1000},
        {"", false, 0},      {"1.5s", false, 0}, {"nan", false, 0},      {"inf", false, 0},
        {"1e400", false, 0}, {"0x10", false, 0}, {" 1", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -99, so a success that writes nothing is noticed.
        double v = -99;
        EXPECT_EQ(app::ParseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(CommandLine, Integers) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    // The range passed is -100 to 100 with both ends included. The shorter run of nines fits a
    // long long and fails on the range; the longer one overflows the type.
    const Case cases[] = {
        {"15", true, 15},
        {"-3", true, -3},
        {"+4", true, 4},
        {"100", true, 100},
        {"101", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12x", false, 0},
        {"999999999999999999", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        long long v = -99;
        EXPECT_EQ(app::ParseInteger(c.text, v, -100, 100), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
