#pragma once
// The password policy: the rules a new password must meet beyond the -p minimum length (character
// classes, repeats and sequences, not the user's name, not a dictionary word), checked by libpwquality,
// and a generator of passwords that meet them. Read from the [PasswordPolicy] section of an INI file
// whose keys are libpwquality's option names, plus warn = true|false.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace editusr {

// Why a password does not meet the policy.
enum class PasswordProblem {
    None,
    TooShort,        // fewer characters than the minimum (the number)
    NotDigits,       // a numeric password holds something else than digits
    MinDigits,       // fewer digits than the number
    MinUppers,       // fewer upper-case letters than the number
    MinLowers,       // fewer lower-case letters than the number
    MinOthers,       // fewer other characters than the number
    MinClasses,      // characters of fewer kinds than the number
    MaxRepeat,       // the same character more than the number of times in a row
    MaxClassRepeat,  // more than the number of characters of one kind in a row
    MaxSequence,     // a sequence (abc, 123) longer than the number
    UserName,        // holds the user's name, in any letter case, forwards or reversed
    Dictionary,      // based on a dictionary word
    TooSimple,       // too simple or systematic for the dictionary check
    Palindrome,
    BadWords,  // holds a word of the policy's badwords
    Other,     // any other reason of libpwquality (its own text in detail)
};

struct CPasswordVerdict {
    PasswordProblem problem = PasswordProblem::None;
    int32_t number = 0;     // the number the reason names, where it names one
    bool warnOnly = false;  // the policy only warns: the password is taken all the same
    std::string detail;     // libpwquality's own text, for Other

    bool Passed() const { return problem == PasswordProblem::None; }
    // Whether the password must be refused (a failed check of a policy that does not only warn).
    bool Refused() const { return !Passed() && !warnOnly; }
};

class CPasswordPolicy {
public:
    CPasswordPolicy();
    ~CPasswordPolicy();
    CPasswordPolicy(CPasswordPolicy&&) noexcept;
    CPasswordPolicy& operator=(CPasswordPolicy&&) noexcept;

    // Reads the [PasswordPolicy] section of an INI text (other sections are passed over). A section that
    // is not there leaves no policy, unless required. False with a message naming the line and key of an
    // unknown key or a bad value; the policy is then unchanged.
    bool ReadText(std::string_view text, std::string& error, bool required = true);
    // The same from a file; the message names the file.
    bool ReadFile(const std::string& path, std::string& error, bool required = true);

    // Whether a [PasswordPolicy] section was read. Without one only the -p minimum applies, as it always has.
    bool IsConfigured() const { return m_configured; }
    bool Warns() const { return m_warn; }
    // -pN: the minimum length of passwords. With a policy the larger of it and the policy's minlen counts.
    void SetMinimumLength(int32_t minimum) { m_commandLineMinimum = minimum; }
    int32_t MinimumLength() const;

    // Checks a password to be stored for the user. An empty password (no password) always passes, as it
    // did with -p alone. The first reason found is given.
    CPasswordVerdict Check(std::u16string_view password, std::u16string_view userName) const;
    // Check of many passwords, each with its user's name, the verdicts in the same order; the work is shared
    // among the processor's cores.
    struct PasswordOfUser {
        std::u16string_view password, userName;
    };
    std::vector<CPasswordVerdict> CheckAll(const std::vector<PasswordOfUser>& passwords) const;
    // A numeric password: digits only and the minimum length, no dictionary; no rule without a policy.
    CPasswordVerdict CheckNumeric(std::u16string_view password) const;

    // A new password that meets the policy for the user, from the system's secure random source: length
    // characters (0: the minimum length, at least 12) of letters, digits and a few signs, none that look
    // alike (0/O, 1/l/I). Empty with the reason in error when the length is below the minimum or no
    // password meets the policy.
    std::u16string Generate(std::u16string_view userName, int32_t length, std::string& error) const;

private:
    struct Settings;
    // libpwquality's verdict on the password for the user (its rules but the dictionary).
    CPasswordVerdict RulesVerdict(const std::string& password, const std::string& user) const;
    // The same without a user, kept for each password.
    CPasswordVerdict RulesVerdictOfPassword(const std::string& password) const;
    bool m_configured = false;
    bool m_warn = false;
    bool m_dictionary = true;  // dictcheck
    bool m_userCheck = true;   // usercheck
    int32_t m_minLength = 8;   // minlen, in characters
    int32_t m_commandLineMinimum = 0;
    // libpwquality's, with its dictionary check off; the dictionary's verdict on each password already
    // looked up (it depends on the password alone, and one lookup costs a good part of a millisecond).
    std::unique_ptr<Settings> m_settings;
};

// The string id of a reason's text (followed by the number where the reason names one).
int PasswordProblemTextId(PasswordProblem problem);
// Whether the reason's text is followed by the verdict's number.
bool PasswordProblemNamesNumber(PasswordProblem problem);
// The reason in words: the text of its id as text gives it (the language file's, else the built-in one),
// the number where it names one, libpwquality's or cracklib's own words for the reasons it alone knows.
std::u16string PasswordVerdictText(const CPasswordVerdict& verdict, const std::function<std::u16string(int)>& text);

}  // namespace editusr
