/*
 * Fixes how the command line becomes a CCommandLine, along two routes. ParseCommandLine works on
 * one joined text, where option strings are found even inside a path; ParseArguments takes the
 * separate process arguments and leaves such strings alone. JoinArguments leads from the second
 * form to the first by quoting arguments with blanks. In both, what remains after the options are
 * taken out is the project path.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "platform/Text.h"

namespace editusr {
namespace {

TEST(CommandLine, Cases) {
    struct Case {
        std::u16string text;
        std::u16string path;
        bool e;
        int32_t u;
        int32_t p;
        bool c;
    };
    // An option is cut from wherever it stands, and what is left becomes the path. -e takes one
    // more character with it, so in \my-eproject the three characters -ep go and \myroject
    // remains. -u and -p take the text up to the next blank: -u12 gives 12, -uabc gives 0, and -u
    // followed by a blank has an empty value, which leaves the 5 in the path.
    const Case cases[] = {
        {u"", u"", false, 0, 0, false},
        {u"-e -u4 -p6 -c \\Storage\\Plant\\Plant.quelprj", u"\\Storage\\Plant\\Plant.quelprj", true, 4, 6, true},
        {u"-u5 -p5 \\x.quelprj", u"\\x.quelprj", false, 5, 5, false},
        {u"-u 5 \\x.quelprj", u"5 \\x.quelprj", false, 0, 0, false},  // the value must follow directly
        {u"-u12 \\x", u"\\x", false, 12, 0, false},
        {u"-c -c \\x", u"-c \\x", false, 0, 0, true},                                // only the first occurrence counts
        {u"\\my-eproject\\P.quelprj", u"\\myroject\\P.quelprj", true, 0, 0, false},  // "-e" inside the path
        {u"\"\\Storage Card\\Plant.quelprj\"", u"\\Storage Card\\Plant.quelprj", false, 0, 0, false},
        {u"-e \"\\a b\\P.prj\" ", u"\\a b\\P.prj", true, 0, 0, false},
        {u"-u-3 \\x", u"\\x", false, -3, 0, false},
        {u"-uabc \\x", u"\\x", false, 0, 0, false},
        {u"-e", u"", true, 0, 0, false},
        // A value that ends the text is the rest of the text; the text before the option stays the path.
        {u"\\x.quelprj -u8", u"\\x.quelprj", false, 8, 0, false},
        {u"\\x.quelprj -p6", u"\\x.quelprj", false, 0, 6, false},
        {u"-p", u"", false, 0, 0, false},
        {u"-e-c", u"c", true, 0, 0, false},  // -e takes the character after it, here the '-' of -c
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        CCommandLine result = ParseCommandLine(c.text);
        EXPECT_EQ(result.m_projectPath, c.path);
        EXPECT_EQ(result.m_checkDescriptions, c.e);
        EXPECT_EQ(result.m_minNameLength, c.u);
        EXPECT_EQ(result.m_minPasswordLength, c.p);
        EXPECT_EQ(result.m_saveEncrypted, c.c);
    }
}

TEST(CommandLine, ArgumentsJoinWithQuotesAroundBlanks) {
    EXPECT_EQ(JoinArguments({}), u"");
    EXPECT_EQ(JoinArguments({"-e", "-u4", "/plant/Plant.prj"}), u"-e -u4 /plant/Plant.prj");
    EXPECT_EQ(JoinArguments({"-c", "/my plant/Plant.prj"}), u"-c \"/my plant/Plant.prj\"");

    // The quotes added by JoinArguments must be removed again by ParseCommandLine, and the
    // non-ASCII name must survive the step to UTF-16.
    CCommandLine parsed = ParseCommandLine(JoinArguments({"-u3", "/my plant/Pläne.prj"}));
    EXPECT_EQ(parsed.m_minNameLength, 3);
    EXPECT_EQ(parsed.m_projectPath, u"/my plant/Pläne.prj");
}

TEST(CommandLine, ProcessArgumentsKeepOptionStringsInsideThePath) {
    struct Case {
        std::vector<std::string> arguments;
        std::u16string path;
        bool e;
        int32_t u;
        int32_t p;
        bool c;
    };
    // /tmp/ci-clone holds -c, and /srv/line-e2/my-project.prj holds -e and -p, yet those strings
    // neither set an option nor lose characters. Leftover arguments are joined with one blank,
    // without the quotes JoinArguments would add.
    const Case cases[] = {
        {{}, u"", false, 0, 0, false},
        {{"-e", "-u4", "-p6", "-c", "/srv/plant/Plant.quelprj"}, u"/srv/plant/Plant.quelprj", true, 4, 6, true},
        {{"/tmp/ci-clone/Plant.quelprj"}, u"/tmp/ci-clone/Plant.quelprj", false, 0, 0, false},
        {{"-c", "/srv/line-e2/my-project.prj"}, u"/srv/line-e2/my-project.prj", false, 0, 0, true},
        {{"/srv/Plant.prj", "-u3"}, u"/srv/Plant.prj", false, 3, 0, false},  // options may follow the path
        {{"-u", "5", "/x.prj"}, u"5 /x.prj", false, 0, 0, false},            // as in the joined text
        {{"-c", "-c", "/x"}, u"-c /x", false, 0, 0, true},
        {{"-x", "/x"}, u"-x /x", false, 0, 0, false},  // unknown text stays in the path
        {{"/my plant/P.prj"}, u"/my plant/P.prj", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        CCommandLine result = ParseArguments(c.arguments);
        EXPECT_EQ(result.m_projectPath, c.path) << Utf16ToUtf8(c.path);
        EXPECT_EQ(result.m_checkDescriptions, c.e) << Utf16ToUtf8(c.path);
        EXPECT_EQ(result.m_minNameLength, c.u) << Utf16ToUtf8(c.path);
        EXPECT_EQ(result.m_minPasswordLength, c.p) << Utf16ToUtf8(c.path);
        EXPECT_EQ(result.m_saveEncrypted, c.c) << Utf16ToUtf8(c.path);
    }
}

TEST(CommandLine, PolicyFileIsTakenOutBeforeThePath) {
    // The policy's file may follow as the next argument or after an equals sign, blanks included.
    // It has to leave the list first, or it would end up in the path.
    const std::pair<std::vector<std::string>, std::u16string> cases[] = {
        {{"-p6", "--policy", "/etc/editusr/policy.ini", "/srv/P.prj"}, u"/etc/editusr/policy.ini"},
        {{"/srv/P.prj", "--policy=/etc/my policy.ini"}, u"/etc/my policy.ini"},
        {{"/srv/P.prj"}, u""},
    };
    for (const auto& [arguments, policy] : cases) {
        const CCommandLine result = ParseArguments(arguments);
        EXPECT_EQ(result.m_policyFile, policy);
        EXPECT_EQ(result.m_projectPath, u"/srv/P.prj") << "the policy's file is no part of the path";
    }
    // --policy itself contains -p, so the length from -p6 must not be disturbed by it.
    EXPECT_EQ(ParseArguments({"-p6", "--policy", "/p.ini", "/srv/P.prj"}).m_minPasswordLength, 6);
}

}  // namespace
}  // namespace editusr
