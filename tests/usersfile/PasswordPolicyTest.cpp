/*
 * Runs the password rules on settings text held in the tests: a policy is read from the text, then
 * checks single passwords, many at once or numeric ones, and generates new ones. Most tests append
 * a few rules to a base text with the name and dictionary checks off, so a verdict can be traced
 * to the rule under test. A verdict names the first rule broken; whether the password is refused
 * also depends on the policy's warning mode. Generated passwords go back through the same check.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Text.h"
#include "usersfile/PasswordPolicy.h"

namespace editusr {
namespace {

// Every rule off but the ones a case switches on: the minimum length 6, no user name, no dictionary.
constexpr const char* kBase = "[PasswordPolicy]\nminlen = 6\nusercheck = 0\ndictcheck = 0\n";

// The rules follow the base text, so a key given twice must take its last value: "minlen = 10"
// after the base's "minlen = 6" gives 10. A failed read is reported but does not stop the test,
// and the policy is still returned.
CPasswordPolicy Policy(const std::string& rules) {
    CPasswordPolicy policy;
    std::string error;
    EXPECT_TRUE(policy.ReadText(std::string(kBase) + rules, error)) << error;
    return policy;
}

// number is the limit a verdict reports, such as 10 for a password shorter than minlen = 10. A 0
// here means that the number is not compared.
struct Case {
    const char* rules;
    const char16_t* password;
    const char16_t* user;
    PasswordProblem problem;
    int32_t number;
};

TEST(PasswordPolicy, EachRuleAloneAndCombined) {
    // The limits are inclusive: with maxrepeat = 2 "aa" passes and "aaa" does not, and with
    // maxsequence = 3 "123" passes and "1234" does not. A negative credit is a count to be
    // reached, so dcredit = -2 refuses a single digit. Of "benedetto" the piece "nede" is found
    // forwards and "EDEN" in the reversed "ottedeneb", while "ned" is shorter than usersubstr = 4.
    // In the combined cases "Smith12" has seven characters, so the length is named before the user
    // name, and "smithsmith" fails first on its single class.
    const Case cases[] = {
        // minlen counts characters, never bytes or credits.
        {"minlen = 10", u"abcdefghi", u"", PasswordProblem::TooShort, 10},
        {"minlen = 10", u"xkcdqwrtzp", u"", PasswordProblem::None, 0},
        {"minlen = 6", u"\u00e4\u00f6\u00fc\u00df\u00e9", u"", PasswordProblem::TooShort, 6},  // 10 bytes
        {"minlen = 6", u"\u00e4\u00f6\u00fc\u00df\u00e9\u00e8", u"", PasswordProblem::None, 0},
        {"minlen = 6", u"ab\U0001F600cd", u"", PasswordProblem::TooShort, 6},  // a surrogate pair is one
        {"minlen = 6", u"ab\U0001F600cde", u"", PasswordProblem::None, 0},
        {"minlen = 6",
         u"abc\xD800"
         u"de",
         u"", PasswordProblem::None, 0},  // half a pair: checked, no crash
        {"dcredit = -2", u"abcdefg1", u"", PasswordProblem::MinDigits, 2},
        {"ucredit = -1", u"abcdefg1", u"", PasswordProblem::MinUppers, 1},
        {"lcredit = -1", u"ABCDEFG1", u"", PasswordProblem::MinLowers, 1},
        {"ocredit = -1", u"ABCDefg1", u"", PasswordProblem::MinOthers, 1},
        {"minclass = 3", u"abcdefg1", u"", PasswordProblem::MinClasses, 3},
        {"minclass = 3", u"abcdefG1", u"", PasswordProblem::None, 0},
        {"maxrepeat = 2", u"xaaakmpz", u"", PasswordProblem::MaxRepeat, 2},
        {"maxrepeat = 2", u"xaakmpaz", u"", PasswordProblem::None, 0},
        {"maxclassrepeat = 3", u"abcdXYZ1", u"", PasswordProblem::MaxClassRepeat, 3},
        {"maxsequence = 3", u"xk1234zq", u"", PasswordProblem::MaxSequence, 3},
        {"maxsequence = 3", u"xk123zqw", u"", PasswordProblem::None, 0},
        {"badwords = plant", u"myPlant#77", u"", PasswordProblem::BadWords, 0},
        // The user's name in any letter case, forwards or reversed.
        {"usercheck = 1", u"Xy7#SMITHq!", u"smith", PasswordProblem::UserName, 0},
        {"usercheck = 1", u"Xy7#smithq!", u"SMITH", PasswordProblem::UserName, 0},
        {"usercheck = 1", u"Xy7#htImSq!", u"Smith", PasswordProblem::UserName, 0},
        {"usercheck = 1", u"Xy7#J\u00dcRGENq!", u"j\u00fcrgen", PasswordProblem::UserName, 0},
        {"usercheck = 1", u"Xy7#j\u00fcrgenq!", u"J\u00dcRGEN", PasswordProblem::UserName, 0},
        {"usercheck = 0", u"Xy7#SMITHq!", u"smith", PasswordProblem::None, 0},
        // Pieces of the name, usersubstr long; names shorter than four are not looked for.
        {"usercheck = 1\nusersubstr = 4", u"Xy7#nedeQq!9", u"Benedetto", PasswordProblem::UserName, 0},
        {"usercheck = 1\nusersubstr = 4", u"Xy7#EDENQq!9", u"benedetto", PasswordProblem::UserName, 0},
        {"usercheck = 1\nusersubstr = 4", u"Xy7#nedQq!9x", u"benedetto", PasswordProblem::None, 0},
        {"usercheck = 1", u"Xy7#nedeQq!9", u"benedetto", PasswordProblem::None, 0},
        {"usercheck = 1", u"Xy7#uteQq!9xz", u"ute", PasswordProblem::None, 0},
        // The dictionary (cracklib's).
        {"dictcheck = 1", u"password1", u"", PasswordProblem::Dictionary, 0},
        {"dictcheck = 1", u"Monkey12", u"", PasswordProblem::Dictionary, 0},
        {"dictcheck = 1", u"zk7Qp!vLm2", u"", PasswordProblem::None, 0},
        {"dictcheck = 1", u"P\u00e4\u00dfw\u00f6rter-Gr\u00fcn7", u"", PasswordProblem::None, 0},
        // Combined: the first rule broken is named.
        {"minlen = 8\nminclass = 3\nusercheck = 1\ndictcheck = 1", u"Smith12", u"smith", PasswordProblem::TooShort, 8},
        {"minlen = 8\nminclass = 3\nusercheck = 1\ndictcheck = 1", u"smithsmith", u"smith", PasswordProblem::MinClasses,
         3},
        {"minlen = 8\nminclass = 3\nusercheck = 1\ndictcheck = 1", u"Xy7#smithq", u"Smith", PasswordProblem::UserName,
         0},
        {"minlen = 8\nminclass = 3\nusercheck = 1\ndictcheck = 1", u"Xy7#q!zP4v", u"smith", PasswordProblem::None, 0},
        // An empty password is no password: never refused.
        {"minlen = 8\nminclass = 3", u"", u"smith", PasswordProblem::None, 0},
    };
    for (const Case& c : cases) {
        const CPasswordPolicy policy = Policy(c.rules);
        const CPasswordVerdict verdict = policy.Check(c.password, c.user);
        const std::string what = std::string(c.rules) + " / " + Utf16ToUtf8(c.password);
        EXPECT_EQ(verdict.problem, c.problem) << what << " " << verdict.detail;
        if (c.number != 0) {
            EXPECT_EQ(verdict.number, c.number) << what;
        }
        EXPECT_EQ(verdict.Refused(), c.problem != PasswordProblem::None) << what;
    }
}

// Verdicts are kept per password (the rules without the name, the dictionary's): one user's pass never
// carries to another user whose name the same password holds, and many passwords checked at once (on
// every core) get the verdicts of one by one.
TEST(PasswordPolicy, VerdictsKeptPerPasswordStayRightForEachUser) {
    const CPasswordPolicy policy = Policy("minclass = 3\nusercheck = 1\ndictcheck = 1");
    // The password passes for jones, fails for Smith, then must pass for jones again: neither
    // verdict may stay behind for the other user. It has all four character classes, so minclass
    // plays no part here.
    EXPECT_TRUE(policy.Check(u"Xy7#smithq!", u"jones").Passed());
    EXPECT_EQ(policy.Check(u"Xy7#smithq!", u"Smith").problem, PasswordProblem::UserName);
    EXPECT_TRUE(policy.Check(u"Xy7#smithq!", u"jones").Passed());
    EXPECT_EQ(policy.Check(u"Xy7#htimsq!", u"smith").problem, PasswordProblem::UserName);

    const std::u16string passwords[] = {u"Xy7#smithq!", u"password1", u"zk7Qp!vLm2", u"abc", u"Monkey12#", u"Qq!9kvzmrt"};
    const std::u16string users[] = {u"smith", u"jones", u"Benedetto", u""};
    std::vector<std::u16string> texts;
    // There are only 36 different texts, six passwords with no ending or one of the letters a to
    // e, so the 5000 checks repeat each many times.
    for (int i = 0; i < 5000; ++i) texts.push_back(passwords[i % 6] + (i % 7 == 0 ? u"" : std::u16string(1, u'a' + i % 5)));
    std::vector<CPasswordPolicy::PasswordOfUser> all;
    // i % 6 and i % 4 agree on odd and even, so each text meets two of the four users. Those
    // starting with "Xy7#smithq!" come with smith, whose name they hold, and with Benedetto, whose
    // name they do not.
    for (int i = 0; i < 5000; ++i) all.push_back({texts[i], users[i % 4]});
    const std::vector<CPasswordVerdict> verdicts = Policy("minclass = 3\nusercheck = 1\ndictcheck = 1").CheckAll(all);
    ASSERT_EQ(verdicts.size(), all.size());
    std::set<PasswordProblem> seen;
    for (size_t i = 0; i < all.size(); ++i) {
        // This policy object has checked nothing before, so its verdict serves as the measure for
        // the one from the batch.
        const CPasswordVerdict one = Policy("minclass = 3\nusercheck = 1\ndictcheck = 1").Check(all[i].password, all[i].userName);
        ASSERT_EQ(verdicts[i].problem, one.problem) << i << ": " << Utf16ToUtf8(texts[i]);
        seen.insert(one.problem);
    }
    EXPECT_GE(seen.size(), 4u) << "passes, the name, classes and the dictionary among them";
}

TEST(PasswordPolicy, WarnTakesThePasswordAndStillNamesTheReason) {
    const CPasswordPolicy policy = Policy("minclass = 3\nwarn = true");
    EXPECT_TRUE(policy.Warns());
    // Eight lower-case letters are one class of the three asked for. The problem is set although
    // the password is taken, so a caller that decides on acceptance must ask Refused() and not
    // compare problem with None.
    const CPasswordVerdict verdict = policy.Check(u"abcdefgh", u"x");
    EXPECT_EQ(verdict.problem, PasswordProblem::MinClasses);
    EXPECT_TRUE(verdict.warnOnly);
    EXPECT_FALSE(verdict.Refused());
    EXPECT_TRUE(Policy("minclass = 3\nwarn = false").Check(u"abcdefgh", u"x").Refused());
}

TEST(PasswordPolicy, WithoutAPolicyOnlyTheMinimumLengthAppliesAsBefore) {
    CPasswordPolicy none;
    std::string error;
    // With required false, a text without the section is accepted and leaves the policy
    // unconfigured. Without that argument, as further down, the missing section is an error.
    EXPECT_TRUE(none.ReadText("[General]\nminlen = 3\n", error, /*required=*/false)) << error;
    EXPECT_FALSE(none.IsConfigured());
    for (const char16_t* password : {u"", u"a", u"password", u"smith", u"\u00e4"})
        EXPECT_TRUE(none.Check(password, u"smith").Passed());
    // A minimum set by the caller works without a configured policy, and it refuses rather than
    // warns. The empty password still passes under it.
    none.SetMinimumLength(4);
    EXPECT_EQ(none.Check(u"abc", u"x").problem, PasswordProblem::TooShort);
    EXPECT_EQ(none.Check(u"abc", u"x").number, 4);
    EXPECT_FALSE(none.Check(u"abc", u"x").warnOnly);
    EXPECT_TRUE(none.Check(u"password", u"x").Passed()) << "no dictionary without a policy";
    EXPECT_TRUE(none.Check(u"", u"x").Passed());
    EXPECT_TRUE(none.CheckNumeric(u"12ab").Passed()) << "numeric passwords are not checked without a policy";
    EXPECT_FALSE(none.ReadText("[General]\n", error)) << "a policy file must have the section";
    EXPECT_EQ(error, "no [PasswordPolicy] section");
}

TEST(PasswordPolicy, CommandLineMinimumCountsWhenLarger) {
    CPasswordPolicy policy = Policy("minlen = 8");
    // The larger minimum counts: 8 from the rules against 4, then 12 against 8. The ten characters
    // checked last would satisfy the rules' 8 but not 12.
    policy.SetMinimumLength(4);
    EXPECT_EQ(policy.MinimumLength(), 8);
    policy.SetMinimumLength(12);
    EXPECT_EQ(policy.MinimumLength(), 12);
    EXPECT_EQ(policy.Check(u"xkqwzpvm7!", u"").number, 12);
}

TEST(PasswordPolicy, NumericPasswordsAreDigitsOfTheMinimumLength) {
    // The class and dictionary rules are on to show that the numeric check leaves them out: 123456
    // has a single class.
    const CPasswordPolicy policy = Policy("minlen = 6\nminclass = 3\ndictcheck = 1");
    EXPECT_TRUE(policy.CheckNumeric(u"123456").Passed()) << "no classes, no dictionary, no sequence rule";
    EXPECT_TRUE(policy.CheckNumeric(u"").Passed());
    EXPECT_EQ(policy.CheckNumeric(u"12345").problem, PasswordProblem::TooShort);
    EXPECT_EQ(policy.CheckNumeric(u"12345a").problem, PasswordProblem::NotDigits);
    EXPECT_EQ(policy.CheckNumeric(u"12345\u0663").problem, PasswordProblem::NotDigits) << "ASCII digits only";
}

TEST(PasswordPolicy, BadSettingsNameLineAndKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"[PasswordPolicy]\nminlen = 8\nminlenght = 9\n", "line 3: unknown key 'minlenght' in [PasswordPolicy]"},
        {"[PasswordPolicy]\nminlen = eight\n",
         "line 2: minlen takes a whole number of characters, 6 or more, not 'eight'"},
        {"[PasswordPolicy]\nminlen = 4\n", "line 2: minlen takes a whole number of characters, 6 or more, not '4'"},
        {"# rules\n[PasswordPolicy]\n\ndcredit = 1\n",
         "line 4: dcredit takes 0 or a negative number (-2: at least 2 such characters), not '1'"},
        {"[PasswordPolicy]\nminclass = 5\n", "line 2: minclass takes a number from 0 to 4, not '5'"},
        {"[PasswordPolicy]\nwarn = maybe\n", "line 2: warn takes true or false, not 'maybe'"},
        {"[PasswordPolicy]\ndifok = 3\n", "line 2: unknown key 'difok' in [PasswordPolicy]"},
        {"[PasswordPolicy]\nmaxrepeat\n", "line 2: expected key = value, not 'maxrepeat'"},
        {"[PasswordPolicy]\ndictpath = /nonexistent/dict\n",
         "dictcheck: the dictionary /nonexistent/dict.pwd cannot be read (No such file or directory; Debian package "
         "cracklib-runtime)"},
    };
    for (const auto& [text, message] : cases) {
        CPasswordPolicy policy;
        std::string error;
        EXPECT_FALSE(policy.ReadText(text, error)) << text;
        EXPECT_EQ(error, message);
        // In the first text minlen = 8 is read before the bad key, and still the policy must not
        // count as configured.
        EXPECT_FALSE(policy.IsConfigured());
    }
}

TEST(PasswordPolicy, ReadsOnlyItsSectionWithQtSettingsForms) {
    CPasswordPolicy policy;
    std::string error;
    // A settings file of Qt: other sections, quoted values, true and false for flags, keys in any case.
    ASSERT_TRUE(
        policy.ReadText("[General]\nAlphaNumericPadFontSize=14\n[passwordpolicy]\nMinLen=9\nusercheck=true\n"
                        "dictcheck=false\nbadwords=\"acme plant\"\nwarn=false\n[Other]\nminlen=zz\n",
                        error))
        << error;
    // The 9 comes from a section and a key in other letter case. The later minlen=zz belongs to
    // [Other] and would be an error if it were read.
    EXPECT_EQ(policy.MinimumLength(), 9);
    EXPECT_EQ(policy.Check(u"myacme#77X", u"").problem, PasswordProblem::BadWords);
    EXPECT_TRUE(policy.Check(u"password77", u"").Passed()) << "dictcheck=false";
}

// Draws count passwords under one policy and puts each through Check. It fits rules with a minimum
// of at most 12, since length 0 gives the larger of the minimum and 12. A failed ASSERT leaves
// only this function, so the first bad password ends the run.
void ExpectGeneratedPass(const std::string& rules, int count) {
    const CPasswordPolicy policy = Policy(rules);
    std::set<std::u16string> seen;
    std::string error;
    for (int i = 0; i < count; ++i) {
        const std::u16string password = policy.Generate(u"operator", 0, error);
        ASSERT_FALSE(password.empty()) << error;
        ASSERT_EQ(password.size(), 12u) << "the minimum, at least 12";
        ASSERT_TRUE(policy.Check(password, u"operator").Passed()) << Utf16ToUtf8(password);
        ASSERT_TRUE(seen.insert(password).second) << "twice: " << Utf16ToUtf8(password);
    }
}

TEST(PasswordGenerator, TenThousandPasswordsMeetThePolicyAndDiffer) {
    ExpectGeneratedPass("minlen = 10\nminclass = 4\nmaxrepeat = 2\nmaxclassrepeat = 4\nmaxsequence = 3\nusercheck = 1",
                        10000);
}

TEST(PasswordGenerator, PasswordsPassTheDictionary) {
    // A dictionary lookup takes milliseconds: fewer of them.
    ExpectGeneratedPass("minlen = 10\nminclass = 4\nusercheck = 1\ndictcheck = 1", 100);
}

TEST(PasswordGenerator, LengthIsTheOneAskedForAndNotBelowTheMinimum) {
    const CPasswordPolicy policy = Policy("minlen = 10");
    std::string error;
    EXPECT_EQ(policy.Generate(u"x", 20, error).size(), 20u);
    // A length below the minimum is not raised to it: the result is empty and error says why.
    EXPECT_TRUE(policy.Generate(u"x", 9, error).empty());
    EXPECT_EQ(error, "the length of a generated password must be from 10 to 1024, not 9");
    CPasswordPolicy none;
    EXPECT_EQ(none.Generate(u"x", 0, error).size(), 12u);
    const std::u16string password = none.Generate(u"x", 40, error);
    EXPECT_EQ(password.find_first_of(u"0O1lI"), std::u16string::npos) << "no characters that look alike";
}

}  // namespace
}  // namespace editusr
