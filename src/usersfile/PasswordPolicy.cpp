/*
 * Reads password rules from an ini-style section, tests passwords against them and draws random
 * passwords that meet them. ReadText gathers a new Settings object and hands it to the policy only
 * when the whole text is accepted. Check then goes from the cheap tests to the costly one: length,
 * libpwquality's rules, the user's name in folded case, cracklib's dictionary, ending at the first
 * failure. CheckAll runs Check on several threads, which share the verdict tables in Settings
 * under one mutex. Generate uses Check as its filter, and the free functions at the end turn a
 * verdict into words.
 */
#include "usersfile/PasswordPolicy.h"

#include <pwquality.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <fstream>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <sstream>

#include "platform/Text.h"
#include "usersfile/CrackDictionary.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

// libpwquality checks no password shorter than this (a smaller minlen counts as this).
constexpr int32_t kLibraryMinimumLength = 6;
// Used when the caller asks for length 0: a policy minimum of 8 still gives 12 characters, while a
// minimum of 16 gives 16.
constexpr int32_t kGeneratedMinimumLength = 12;
// Kept in lower case because ReadText lowers the section name before comparing, so
// [PasswordPolicy] matches in any letter case.
constexpr const char* kSection = "passwordpolicy";

// The settings are allocated inside the C library, so they must go back through its own free
// function and not through delete.
struct SettingsDeleter {
    void operator()(pwquality_settings_t* settings) const { pwquality_free_settings(settings); }
};
using SettingsPtr = std::unique_ptr<pwquality_settings_t, SettingsDeleter>;

// Decides how ReadText validates a value and whether it is passed on to libpwquality.
enum class KeyKind { Length, Credit, Count, Flag, Text };

struct KeyInfo {
    const char* name;
    KeyKind kind;
};

// The options of libpwquality that apply to a users file. Those of PAM and of a password change
// (difok, gecoscheck, enforcing, retry, enforce_for_root, local_users_only) do not.
constexpr KeyInfo kKeys[] = {
    {"minlen", KeyKind::Length},   {"dcredit", KeyKind::Credit},       {"ucredit", KeyKind::Credit},
    {"lcredit", KeyKind::Credit},  {"ocredit", KeyKind::Credit},       {"minclass", KeyKind::Count},
    {"maxrepeat", KeyKind::Count}, {"maxclassrepeat", KeyKind::Count}, {"maxsequence", KeyKind::Count},
    {"usercheck", KeyKind::Flag},  {"usersubstr", KeyKind::Count},     {"dictcheck", KeyKind::Flag},
    {"dictpath", KeyKind::Text},   {"badwords", KeyKind::Text},
};

// The casts to unsigned char matter: std::isspace is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed. Text made of blanks only comes back empty.
std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Accepts a number only if it uses up the whole text: "12" is taken, "12x", "" and a number too
// large for int32_t are refused. std::from_chars does not accept a leading plus, so that is
// stepped over first.
bool ParseInt(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// true/false (as a settings file of Qt writes them), yes/no, on/off, 1/0.
std::optional<bool> ParseFlag(const std::string& text) {
    const std::string lower = Lower(text);
    if (lower == "true" || lower == "yes" || lower == "on" || lower == "1") return true;
    if (lower == "false" || lower == "no" || lower == "off" || lower == "0") return false;
    return std::nullopt;
}

// Counts code points in UTF-16: a high surrogate followed by a low one counts once, so U+1F600,
// two units long, is one character. A surrogate without its partner still counts as one.
size_t CountCharacters(std::u16string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ++count;
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            ++i;
    }
    return count;
}

bool HasNonAscii(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; });
}

// Whether libpwquality's check of the user's name could find it in the password: they share a piece of
// three characters (the whole name when shorter), forwards or backwards, ASCII letters in any case. The
// check takes pieces of at least that length, so without one it passes; text beyond ASCII always may.
bool MayHoldUserName(std::string_view password, std::string_view user) {
    if (user.empty()) return false;
    auto lower = [](std::string_view text, std::string& out) {
        out.assign(text);
        bool ascii = true;
        for (char& c : out) {
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return ascii;
    };
    std::string loweredPassword, loweredUser;
    if (!lower(password, loweredPassword) || !lower(user, loweredUser)) return true;
    // For the name "anna" the pieces are "ann" and "nna", and their reverses "nna" and "ann" are
    // tried too; for "al" the single piece is the whole name. A true result only means that the
    // full check has to run, so erring towards true costs time but not correctness.
    const size_t piece = std::min<size_t>(3, loweredUser.size());
    for (size_t i = 0; i + piece <= loweredUser.size(); ++i) {
        const std::string_view forwards = std::string_view(loweredUser).substr(i, piece);
        const std::string backwards(forwards.rbegin(), forwards.rend());
        if (loweredPassword.find(forwards) != std::string::npos || loweredPassword.find(backwards) != std::string::npos)
            return true;
    }
    return false;
}

// Translates a libpwquality error code into a verdict. What auxiliary holds depends on the code:
// for the counting rules the pointer value itself is the number, for the cracklib code it points
// to a sentence. It must therefore not be dereferenced before the code is known.
CPasswordVerdict VerdictOf(int code, const void* auxiliary) {
    CPasswordVerdict verdict;
    const int32_t number = static_cast<int32_t>(reinterpret_cast<intptr_t>(auxiliary));
    switch (code) {
        case PWQ_ERROR_MIN_LENGTH:
            verdict.problem = PasswordProblem::TooShort;
            verdict.number = number;
            break;
        case PWQ_ERROR_MIN_DIGITS:
            verdict.problem = PasswordProblem::MinDigits;
            verdict.number = number;
            break;
        case PWQ_ERROR_MIN_UPPERS:
            verdict.problem = PasswordProblem::MinUppers;
            verdict.number = number;
            break;
        case PWQ_ERROR_MIN_LOWERS:
            verdict.problem = PasswordProblem::MinLowers;
            verdict.number = number;
            break;
        case PWQ_ERROR_MIN_OTHERS:
            verdict.problem = PasswordProblem::MinOthers;
            verdict.number = number;
            break;
        case PWQ_ERROR_MIN_CLASSES:
            verdict.problem = PasswordProblem::MinClasses;
            verdict.number = number;
            break;
        case PWQ_ERROR_MAX_CONSECUTIVE:
            verdict.problem = PasswordProblem::MaxRepeat;
            verdict.number = number;
            break;
        case PWQ_ERROR_MAX_CLASS_REPEAT:
            verdict.problem = PasswordProblem::MaxClassRepeat;
            verdict.number = number;
            break;
        case PWQ_ERROR_MAX_SEQUENCE:
            verdict.problem = PasswordProblem::MaxSequence;
            verdict.number = number;
            break;
        case PWQ_ERROR_USER_CHECK:
            verdict.problem = PasswordProblem::UserName;
            break;
        case PWQ_ERROR_PALINDROME:
            verdict.problem = PasswordProblem::Palindrome;
            break;
        case PWQ_ERROR_BAD_WORDS:
            verdict.problem = PasswordProblem::BadWords;
            break;
        case PWQ_ERROR_CRACKLIB_CHECK: {
            // cracklib's own sentence: "it is based on a dictionary word", "it is too simplistic/systematic"...
            const std::string why = auxiliary != nullptr ? static_cast<const char*>(auxiliary) : "";
            // The longer phrase has to be tested first, since "dictionary word" also contains
            // "dictionary" and would otherwise be reported as a loading failure.
            if (why.find("dictionary word") != std::string::npos)
                verdict.problem = PasswordProblem::Dictionary;
            else if (why.find("dictionary") != std::string::npos)  // "error loading dictionary"
                verdict.problem = PasswordProblem::Other;
            else
                verdict.problem = PasswordProblem::TooSimple;
            verdict.detail = why;
            break;
        }
        // Codes without a case of their own keep the library's message as detail. The const_cast
        // is there because pwquality_strerror takes a plain void pointer.
        default: {
            char buffer[PWQ_MAX_ERROR_MESSAGE_LEN];
            const char* text = pwquality_strerror(buffer, sizeof buffer, code, const_cast<void*>(auxiliary));
            verdict.problem = PasswordProblem::Other;
            verdict.detail = text != nullptr ? text : "";
            break;
        }
    }
    return verdict;
}

}  // namespace

// libpwquality's settings of every rule but the dictionary, and cracklib's dictionary (its lookup is the
// slow part, made once per distinct password; the verdicts are shared by the threads of CheckAll).
struct CPasswordPolicy::Settings {
    // Null when the library could not allocate its settings; ReadText tests for that before using
    // them.
    SettingsPtr rules{pwquality_default_settings()};
    std::string dictionaryPath;  // empty: cracklib's default
    // Guards both tables below. It is held for lookups and insertions only, not while a password
    // is being checked, so threads do not wait for each other's checks here.
    std::mutex verdictsMutex;
    // Each password's verdict of the rules without the user's name.
    std::unordered_map<std::string, CPasswordVerdict> rulesVerdicts;
    // Each password's verdict of the dictionary, also while it is being looked up (a thread that needs it
    // then waits for it).
    std::unordered_map<std::string, std::shared_future<CPasswordVerdict>> dictionaryVerdicts;
};

// The special members are defined at this point because Settings is a complete type only from here
// on.
CPasswordPolicy::CPasswordPolicy() = default;
CPasswordPolicy::~CPasswordPolicy() = default;
CPasswordPolicy::CPasswordPolicy(CPasswordPolicy&&) noexcept = default;
CPasswordPolicy& CPasswordPolicy::operator=(CPasswordPolicy&&) noexcept = default;

// The file is read as raw bytes; ReadText deals with a byte order mark and with carriage returns.
// A message from ReadText gets the path put in front, so the user sees both the file and the line.
bool CPasswordPolicy::ReadFile(const std::string& path, std::string& error, bool required) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the password policy " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ReadText(text.str(), error, required)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Works on local variables until the last check has passed, so after a false return the policy is
// the same as before the call. The text is refused at its first error, with the line number
// counted from 1.
bool CPasswordPolicy::ReadText(std::string_view text, std::string& error, bool required) {
    auto settings = std::make_unique<Settings>();
    if (!settings->rules) {
        error = "out of memory";
        return false;
    }
    bool found = false, inSection = false, warn = false;
    int32_t minLength = 8;  // libpwquality's default
    bool dictionary = true, userCheck = true;
    std::string dictionaryPath;
    size_t lineNumber = 0;
    std::istringstream lines{std::string(text)};
    std::string raw;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        if (lineNumber == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        // Trimming also takes off the carriage return that std::getline leaves at the end of a
        // line from a CRLF file.
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (line.front() == '[') {
            // A lone "[" is refused here as well, because its last character is the bracket
            // itself. The line therefore has at least two characters below, and size() - 2 cannot
            // wrap around.
            if (line.back() != ']') {
                error = where + "a section name ends with ]";
                return false;
            }
            inSection = Lower(Trim(line.substr(1, line.size() - 2))) == kSection;
            if (inSection && found) {
                error = where + "a second [PasswordPolicy] section";
                return false;
            }
            found = found || inSection;
            continue;
        }
        // Lines of other sections are passed over without being parsed, so the section can sit in
        // a larger settings file. Section headers are still checked wherever they stand.
        if (!inSection) continue;
        // Only the first equals sign separates, so a value may contain further ones.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = where + "expected key = value, not '" + line + "'";
            return false;
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        std::string value = Trim(line.substr(equals + 1));
        // One pair of quotes is removed after trimming, which lets a value keep blanks at its
        // ends. The size test stops a single quote character from counting as both ends of a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Fills in the message and returns false, so that a caller can report and leave in one
        // statement. It captures by reference and shows the value as it stands after the quotes
        // are gone.
        auto bad = [&](const std::string& takes) {
            error = where + key + " takes " + takes + ", not '" + value + "'";
            return false;
        };
        // This key belongs to the program and not to libpwquality, so it is handled before the
        // table lookup, which would call it unknown.
        if (key == "warn") {
            const std::optional<bool> flag = ParseFlag(value);
            if (!flag) return bad("true or false");
            warn = *flag;
            continue;
        }
        const KeyInfo* info = nullptr;
        for (const KeyInfo& candidate : kKeys)
            if (key == candidate.name) info = &candidate;
        if (info == nullptr) {
            error = where + "unknown key '" + key + "' in [PasswordPolicy]";
            return false;
        }
        int32_t number = 0;
        switch (info->kind) {
            case KeyKind::Length:
                // A plain count of characters: libpwquality's credits are never added to it.
                if (!ParseInt(value, number) || number < kLibraryMinimumLength)
                    return bad("a whole number of characters, " + std::to_string(kLibraryMinimumLength) + " or more");
                // The continue belongs to the while loop, not to the switch: it skips the
                // pwquality_set_option call below, so the configured length does not reach the
                // library.
                minLength = number;
                continue;  // checked here; libpwquality keeps its lowest minimum
            case KeyKind::Credit:
                // Only as a requirement: -N asks for at least N such characters. A positive credit would let
                // a shorter password count as long enough.
                if (!ParseInt(value, number) || number > 0)
                    return bad("0 or a negative number (-2: at least 2 such characters)");
                break;
            case KeyKind::Count:
                // Four is the top for minclass because libpwquality knows four classes: digits,
                // upper case, lower case and other characters.
                if (!ParseInt(value, number) || number < 0 || (key == "minclass" && number > 4))
                    return bad(key == "minclass" ? "a number from 0 to 4" : "a whole number, 0 or more");
                break;
            case KeyKind::Flag: {
                const std::optional<bool> flag = ParseFlag(value);
                if (!flag) return bad("true or false (1 or 0)");
                number = *flag ? 1 : 0;
                // Both switches are copied because Check makes decisions of its own with them:
                // whether to ask the dictionary, and whether to look for the user's name.
                if (key == "dictcheck") dictionary = *flag;
                if (key == "usercheck") userCheck = *flag;
                break;
            }
            case KeyKind::Text:
                if (key == "dictpath") dictionaryPath = value;
                break;
        }
        // Numbers are written anew from the parsed value, so "+3" is passed as "3" and a flag
        // given as "yes" as "1". Text values go through as read.
        const std::string option = key + "=" + (info->kind == KeyKind::Text ? value : std::to_string(number));
        if (const int code = pwquality_set_option(settings->rules.get(), option.c_str()); code != 0) {
            char buffer[PWQ_MAX_ERROR_MESSAGE_LEN];
            const char* why = pwquality_strerror(buffer, sizeof buffer, code, nullptr);
            error = where + key + ": " + (why != nullptr ? why : "not taken");
            return false;
        }
    }
    if (!found) {
        // Where the section is optional its absence counts as success, and the policy is left as
        // it was, including whether it is configured.
        if (!required) return true;
        error = "no [PasswordPolicy] section";
        return false;
    }
    // The rules without the dictionary, the lowest minimum of libpwquality (the length is counted here, in
    // characters, not bytes); the dictionary is cracklib's own check.
    pwquality_set_int_value(settings->rules.get(), PWQ_SETTING_MIN_LENGTH, kLibraryMinimumLength);
    pwquality_set_int_value(settings->rules.get(), PWQ_SETTING_DICT_CHECK, 0);
    settings->dictionaryPath = dictionaryPath;
    // Without its dictionary cracklib refuses every password: said now, not at each password.
    if (std::string why; dictionary && !OpenCrackDictionary(dictionaryPath, why)) {
        error = "dictcheck: " + why;
        return false;
    }
    // Nothing can be refused from here on. The new Settings starts with empty verdict tables, so
    // no verdict made under earlier rules survives. These members are set without a lock, so a
    // policy must not be read while other threads check with it.
    m_settings = std::move(settings);
    m_configured = true;
    m_warn = warn;
    m_dictionary = dictionary;
    m_userCheck = userCheck;
    m_minLength = minLength;
    return true;
}

// The stricter of the two minimums counts: 8 in the file and 10 on the command line give 10.
// Without a policy the command line's value stands alone, and 0 there means no minimum.
int32_t CPasswordPolicy::MinimumLength() const {
    return m_configured ? std::max(m_minLength, m_commandLineMinimum) : m_commandLineMinimum;
}

// Returns the first problem found, or a verdict without one. An empty password passes whatever the
// rules are. Once a policy is read, warnOnly is set on passing verdicts too.
CPasswordVerdict CPasswordPolicy::Check(std::u16string_view password, std::u16string_view userName) const {
    CPasswordVerdict verdict;
    if (password.empty()) return verdict;
    if (!m_configured) {
        // -p alone: its count of text units, as it has always been.
        if (m_commandLineMinimum != 0 && static_cast<int64_t>(password.size()) < m_commandLineMinimum) {
            verdict.problem = PasswordProblem::TooShort;
            verdict.number = m_commandLineMinimum;
        }
        return verdict;
    }
    verdict.warnOnly = m_warn;
    const int32_t minimum = MinimumLength();
    if (static_cast<int64_t>(CountCharacters(password)) < minimum) {
        verdict.problem = PasswordProblem::TooShort;
        verdict.number = minimum;
        return verdict;
    }
    // Both libraries work on bytes, so the password is handed over as UTF-8; the same text is the
    // key of both verdict tables.
    const std::string text = Utf16ToUtf8(password);
    // libpwquality lowers ASCII letters only, in the password; the name is given lowered, so that it is
    // found in any letter case.
    const std::u16string folded = FoldCase(userName);
    const std::string user = Utf16ToUtf8(folded);
    // libpwquality's check of the name costs ten times its other rules together. Where the name cannot be
    // in the password, the password's verdict without the name stands: the same for every user who has it.
    CPasswordVerdict ruled = m_userCheck && MayHoldUserName(text, user) ? RulesVerdict(text, user)
                                                                         : RulesVerdictOfPassword(text);
    if (!ruled.Passed()) {
        // Verdicts are stored without the warning flag, which is put on the copy that is returned.
        ruled.warnOnly = m_warn;
        return ruled;
    }
    // A name with letters beyond ASCII, in other letter case, escapes libpwquality: looked for here too.
    if (m_userCheck && folded.size() >= 4 && HasNonAscii(folded)) {
        const std::u16string foldedPassword = FoldCase(password);
        std::u16string reversed(folded.rbegin(), folded.rend());
        if (foldedPassword.find(folded) != std::u16string::npos ||
            foldedPassword.find(reversed) != std::u16string::npos) {
            verdict.problem = PasswordProblem::UserName;
            return verdict;
        }
    }
    if (!m_dictionary) return verdict;
    Settings& settings = *m_settings;
    // Every thread prepares a promise, but only the one whose insertion succeeds uses it. This way
    // a password that several users share is looked up once.
    std::promise<CPasswordVerdict> lookup;
    std::shared_future<CPasswordVerdict> known;
    bool mine = false;
    {
        std::lock_guard<std::mutex> lock(settings.verdictsMutex);
        auto [entry, added] = settings.dictionaryVerdicts.try_emplace(text);
        // The future must be in place before the lock is released: try_emplace creates an empty
        // one, and another thread that found it like that could not wait on it.
        if (added) entry->second = lookup.get_future().share();
        known = entry->second;
        mine = added;
    }
    if (mine) {
        // The lookup runs outside the lock, so that verdicts of other passwords stay reachable
        // meanwhile. The promise must be fulfilled on both paths, with a verdict or with the
        // exception.
        try {
            CPasswordVerdict found;
            // The sentence lives in why until the end of the if statement, so the pointer stays
            // valid while VerdictOf copies the text. No sentence means the password passed, and
            // the default verdict is stored.
            if (const std::optional<std::string> why = CrackDictionaryCheck(settings.dictionaryPath, text))
                found = VerdictOf(PWQ_ERROR_CRACKLIB_CHECK, why->c_str());
            lookup.set_value(found);
        } catch (...) {
            lookup.set_exception(std::current_exception());  // those waiting for it fail the same way
            throw;
        }
    }
    // Waits here if another thread is still looking the password up. The result is a copy, so
    // setting the flag does not touch the verdict the threads share.
    CPasswordVerdict found = known.get();
    found.warnOnly = m_warn;
    return found;
}

// The verdicts come back in the order of the input. Each thread writes only to its own range of a
// vector sized beforehand, so those writes need no lock.
std::vector<CPasswordVerdict> CPasswordPolicy::CheckAll(const std::vector<PasswordOfUser>& passwords) const {
    std::vector<CPasswordVerdict> verdicts(passwords.size());
    std::mutex failedMutex;
    std::exception_ptr failed;  // the first failure of a thread (say, for want of memory), given to the caller
    auto checkRange = [&](size_t begin, size_t end) {
        try {
            for (size_t i = begin; i < end; ++i) verdicts[i] = Check(passwords[i].password, passwords[i].userName);
        } catch (...) {
            // An exception that left a thread's function would end the program, so it is kept here
            // for the caller. Only the first is kept; the other threads finish their ranges.
            std::lock_guard<std::mutex> lock(failedMutex);
            if (!failed) failed = std::current_exception();
        }
    };
    // Many passwords: shared among the cores (libpwquality's checks run side by side; cracklib's lookups,
    // one at a time, go on beside them).
    constexpr size_t kPerThread = 2000;
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    // With 5000 passwords and enough cores, 5000 / 2000 + 1 gives 3 threads, and the share rounds
    // up to 1667: ranges 0-1667, 1667-3334 and 3334-5000. Fewer than 2000 passwords stay on the
    // calling thread.
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
                                             passwords.size() / kPerThread + 1});
    std::vector<std::thread> workers;
    const size_t share = (passwords.size() + threads - 1) / threads;
    size_t begin = share;  // the first share is this thread's
    try {
        for (; begin < passwords.size(); begin += share)
            workers.emplace_back(checkRange, begin, std::min(begin + share, passwords.size()));
    } catch (const std::system_error&) {
        // When a thread cannot be started begin has not moved on, so this range begins exactly
        // where the last started worker's range ends.
        checkRange(begin, passwords.size());  // no more threads: the rest here
    }
    checkRange(0, std::min(share, passwords.size()));
    // Joining has to come before the rethrow: the workers use local variables of this function by
    // reference, and destroying a thread that is still joinable ends the program.
    for (std::thread& worker : workers) worker.join();
    if (failed) std::rethrow_exception(failed);
    return verdicts;
}

CPasswordVerdict CPasswordPolicy::RulesVerdict(const std::string& password, const std::string& user) const {
    void* auxiliary = nullptr;
    // A negative result is an error code, while zero or more is a quality score and counts as
    // passed. The first null stands for the old password, which is not compared here; a null user
    // leaves out the tests of the name.
    const int code = pwquality_check(m_settings->rules.get(), password.c_str(), nullptr,
                                     user.empty() ? nullptr : user.c_str(), &auxiliary);
    return code < 0 ? VerdictOf(code, auxiliary) : CPasswordVerdict();
}

// Remembers verdicts that depend on the password alone, which is why no user name may come in
// here. The lock is let go during the check, so two threads may work out the same password; the
// verdicts agree, and emplace keeps the first.
CPasswordVerdict CPasswordPolicy::RulesVerdictOfPassword(const std::string& password) const {
    Settings& settings = *m_settings;
    {
        std::lock_guard<std::mutex> lock(settings.verdictsMutex);
        if (auto known = settings.rulesVerdicts.find(password); known != settings.rulesVerdicts.end())
            return known->second;
    }
    const CPasswordVerdict verdict = RulesVerdict(password, {});
    std::lock_guard<std::mutex> lock(settings.verdictsMutex);
    settings.rulesVerdicts.emplace(password, verdict);
    return verdict;
}

// For passwords that must be digits only, neither libpwquality nor the dictionary is asked. With a
// minimum of 8, "12a" is reported as not digits and "1234" as too short with the number 8.
// Counting units is enough because at that point each one is a digit. Without a policy everything
// passes, the command line's minimum included.
CPasswordVerdict CPasswordPolicy::CheckNumeric(std::u16string_view password) const {
    CPasswordVerdict verdict;
    if (!m_configured || password.empty()) return verdict;
    verdict.warnOnly = m_warn;
    if (!std::all_of(password.begin(), password.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        verdict.problem = PasswordProblem::NotDigits;
    } else if (static_cast<int64_t>(password.size()) < MinimumLength()) {
        verdict.problem = PasswordProblem::TooShort;
        verdict.number = MinimumLength();
    }
    return verdict;
}

// Returns an empty string and sets error when the length is out of range, the random source fails
// or no draw passes. A negative length is caught by the range test, since only 0 asks for the
// default.
std::u16string CPasswordPolicy::Generate(std::u16string_view userName, int32_t length, std::string& error) const {
    // I, O, l, 0 and 1 are left out, as they are easily mistaken for one another when read or
    // typed. The other characters cover all four classes that libpwquality counts.
    static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!#%+-=?@_";
    const int32_t minimum = MinimumLength();
    if (length == 0) length = std::max(minimum, kGeneratedMinimumLength);
    if (length < std::max<int32_t>(minimum, 1) || length > 1024) {
        error = "the length of a generated password must be from " + std::to_string(std::max<int32_t>(minimum, 1)) +
                " to 1024, not " + std::to_string(length);
        return {};
    }
    // Uniform choices: random bytes above the last whole multiple of the alphabet's size are drawn again.
    constexpr unsigned kLimit = 256 - 256 % kAlphabet.size();
    unsigned char pool[256];
    // Starting at the end of the pool makes the first call of next fill it.
    size_t used = sizeof pool;
    auto next = [&]() -> std::optional<char> {
        for (;;) {
            if (used == sizeof pool) {
                ssize_t got = -1;
                do got = ::getrandom(pool, sizeof pool, 0);
                while (got < 0 && errno == EINTR);
                // A short read counts as a failure too, because the rest of the pool would hold
                // old or unset bytes.
                if (got != static_cast<ssize_t>(sizeof pool)) return std::nullopt;
                used = 0;
            }
            const unsigned byte = pool[used++];
            if (byte < kLimit) return kAlphabet[byte % kAlphabet.size()];
        }
    };
    // Each attempt draws a whole new password instead of mending the last one, which keeps the
    // choice uniform among those that pass. The bound is needed because a policy can be impossible
    // at the given length: dcredit=-13 asks for 13 digits, which 12 characters cannot hold.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::u16string password;
        for (int32_t i = 0; i < length; ++i) {
            const std::optional<char> c = next();
            if (!c) {
                error = std::string("the system's random source failed: ") + std::strerror(errno);
                return {};
            }
            password += static_cast<char16_t>(*c);
        }
        // The same Check that judges typed passwords decides here, with the user's name, so the
        // result also meets the name and dictionary rules when they are on.
        if (Check(password, userName).Passed()) return password;
    }
    error = "no password of " + std::to_string(length) + " characters met the password policy in 1000 attempts";
    return {};
}

// None shares the text of TooShort, so callers should ask for a text only when there is a problem.
// The return after the switch covers values outside the enumeration.
int PasswordProblemTextId(PasswordProblem problem) {
    switch (problem) {
        case PasswordProblem::None:
        case PasswordProblem::TooShort:
            return IDS_PASSWORD_LENGTH;
        case PasswordProblem::NotDigits:
            return IDS_PASSWORD_NOT_DIGITS;
        case PasswordProblem::MinDigits:
            return IDS_PASSWORD_MIN_DIGITS;
        case PasswordProblem::MinUppers:
            return IDS_PASSWORD_MIN_UPPERS;
        case PasswordProblem::MinLowers:
            return IDS_PASSWORD_MIN_LOWERS;
        case PasswordProblem::MinOthers:
            return IDS_PASSWORD_MIN_OTHERS;
        case PasswordProblem::MinClasses:
            return IDS_PASSWORD_MIN_CLASSES;
        case PasswordProblem::MaxRepeat:
            return IDS_PASSWORD_MAX_REPEAT;
        case PasswordProblem::MaxClassRepeat:
            return IDS_PASSWORD_MAX_CLASS_REPEAT;
        case PasswordProblem::MaxSequence:
            return IDS_PASSWORD_MAX_SEQUENCE;
        case PasswordProblem::UserName:
            return IDS_PASSWORD_USER_NAME;
        case PasswordProblem::Dictionary:
            return IDS_PASSWORD_DICTIONARY;
        case PasswordProblem::TooSimple:
            return IDS_PASSWORD_TOO_SIMPLE;
        case PasswordProblem::Palindrome:
            return IDS_PASSWORD_PALINDROME;
        case PasswordProblem::BadWords:
            return IDS_PASSWORD_BAD_WORDS;
        case PasswordProblem::Other:
            return IDS_PASSWORD_POLICY;
    }
    return IDS_PASSWORD_POLICY;
}

// Has to agree with the places that set number, which are VerdictOf, Check and CheckNumeric. A
// problem that carries a number but is missing here would be shown without it.
bool PasswordProblemNamesNumber(PasswordProblem problem) {
    switch (problem) {
        case PasswordProblem::TooShort:
        case PasswordProblem::MinDigits:
        case PasswordProblem::MinUppers:
        case PasswordProblem::MinLowers:
        case PasswordProblem::MinOthers:
        case PasswordProblem::MinClasses:
        case PasswordProblem::MaxRepeat:
        case PasswordProblem::MaxClassRepeat:
        case PasswordProblem::MaxSequence:
            return true;
        default:
            return false;
    }
}

// The number is appended directly, so the looked-up text must already end in a way that lets it
// follow. The detail, in the library's own words, is added only for Other, where the general text
// alone would not tell what went wrong.
std::u16string PasswordVerdictText(const CPasswordVerdict& verdict, const std::function<std::u16string(int)>& text) {
    std::u16string words = text(PasswordProblemTextId(verdict.problem));
    if (PasswordProblemNamesNumber(verdict.problem)) words += DecimalText(verdict.number);
    if (verdict.problem == PasswordProblem::Other && !verdict.detail.empty())
        words += u" (" + Utf8ToUtf16(verdict.detail) + u")";
    return words;
}

}  // namespace editusr
