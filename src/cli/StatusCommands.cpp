// list and check --expiry: the users' states (locked, disabled, must change, expired, expiring, unknown),
// read by the core's status rules at the time now.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "platform/System.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserFilter.h"
#include "usersfile/UserStatus.h"

namespace editusr {

namespace {

// "locked, expired", or "-" for none.
std::string StatesText(UserStates states) {
    std::string text;
    // States come out in the order of kAllStates, joined with ", ", so a user who is both locked
    // and expired gets one line part holding the two names; the separator is added only once text
    // is no longer empty.
    for (UserState state : kAllStates)
        if (states & state) text += (text.empty() ? "" : ", ") + std::string(StateName(state));
    return text.empty() ? "-" : text;
}

// Gives an empty string when PasswordExpiry has no date for the user; ListCommand's JSON turns
// that into null.
std::string ExpiryText(const CUser& user) {
    const std::optional<LocalTime> expiry = PasswordExpiry(user);
    return expiry ? Utf16ToUtf8(CRecordEditor::PasswordTimeStamp(*expiry)) : std::string();
}

}  // namespace

// True for one match or several, so groups that differ only in letter case do not make the name
// ambiguous here, unlike in CUsersFileEdit::FindGroup.
bool HasGroupIgnoringCase(const CUserGroupList& groups, std::u16string_view name) {
    return !groups.KeysIgnoringCase(name).empty();
}

int ListCommand(const CCliOptions& options) {
    CRuntimeUsersProject project;
    if (!LoadUsersFile(PathFromNative(options.m_files[0]), project)) return kFileError;
    CUserQuery query;
    // The clock is read once: the filter and the states shown then judge every user at the same
    // moment, even if an expiry passes while the list is built.
    query.now = CSystem::Current().GetLocalTime();
    if (!options.m_status.empty()) ParseStatusOption(options.m_status, false, query.status, query.expiringDays);
    query.text = FromUtf8(options.m_match);
    // The flag, not the text, tells whether a group was asked for, so an empty name is looked up
    // too. An unknown group is refused instead of giving an empty list, which would look like a
    // group without users.
    if (options.m_groupGiven) {
        query.group = FromUtf8(options.m_group);
        if (!HasGroupIgnoringCase(project.m_groups, *query.group)) {
            Fail("no group named '" + TerminalText(*query.group) + "'");
            return kRefused;
        }
    }
    // States are shown with the days asked for expiring=DAYS, else the default.
    const int days = query.expiringDays;
    if (options.m_json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        ForEachMatch(project.m_users, query, [&](std::u16string_view, const CUser& user) {
            nlohmann::ordered_json states = nlohmann::ordered_json::array();
            const UserStates set = StatesOf(user, query.now, days);
            for (UserState state : kAllStates)
                if (set & state) states.push_back(std::string(StateName(state)));
            // "Expires" is present for every user listed, null when there is no date, so a reader
            // of the JSON can rely on the key.
            const std::string expires = ExpiryText(user);
            list.push_back({{"Name", Utf16ToUtf8(user.Get(CUser::Name))},
                            {"Group", Utf16ToUtf8(user.Get(CUser::GroupName))},
                            {"States", std::move(states)},
                            {"Expires", expires.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(expires)}});
        });
        // Text that is no valid UTF-16 (a lone surrogate) is written with replacement characters.
        return Emit(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n', kOk);
    }
    // The text is gathered whole and handed to Emit in one call, whose result becomes the exit
    // status.
    std::string out;
    ForEachMatch(project.m_users, query, [&](std::u16string_view, const CUser& user) {
        out += Who(user.Get(CUser::GroupName), user.Get(CUser::Name)) + ": " +
               StatesText(StatesOf(user, query.now, days)) + '\n';
    });
    return Emit(out, kOk);
}

// Gives at most one line per user, and none for a user who is neither expired, expiring nor of
// unknown expiry; being locked or disabled alone adds nothing.
std::vector<std::string> ExpiryLines(const CUserList& users, int expiringDays) {
    const LocalTime now = CSystem::Current().GetLocalTime();
    std::vector<std::string> lines;
    users.ForEach([&](std::u16string_view, const CUser& user) {
        const UserStates states = StatesOf(user, now, expiringDays);
        const std::string who = Who(user.Get(CUser::GroupName), user.Get(CUser::Name));
        // The order of the tests decides when several bits are set: expired wins over expiring,
        // and both win over unknown. The unknown line quotes the two raw fields, since there is no
        // date to print.
        if (states & kStateExpired)
            lines.push_back(who + ": password expired at " + ExpiryText(user));
        else if (states & kStateExpiring)
            lines.push_back(who + ": password expires at " + ExpiryText(user));
        else if (states & kStateUnknown)
            lines.push_back(who + ": password expiry unknown: ExpDaysPassw '" +
                            TerminalText(user.Get(CUser::ExpDaysPassw)) + "', TimePassword '" +
                            TerminalText(user.Get(CUser::TimePassword)) + "'");
    });
    return lines;
}

}  // namespace editusr
