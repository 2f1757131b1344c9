// rtusers check --policy over a users file of 100,000 users (1,000 groups of 100), run in this process as
// the program runs it, against its peer of the same run: check of the same file without a policy. The bar:
// check --policy within 3 times the peer, the dictionary check included.
//
// cracklib's dictionary lookup costs a good part of a millisecond per password (with its dictionary held in
// memory; read from the files as cracklib does by itself, several times that), so it is made once per
// distinct password and only for passwords that pass the cheaper rules. The stored passwords of the files here:
//   Shared:   strong-looking passwords, 1,000 distinct ones, each used by 100 users (what the verdicts kept
//             per password serve);
//   Distinct: every password different, each looked up in the dictionary: the worst case, not run at
//             100,000 (seconds); BM_DictionaryLookup gives the cost of one lookup, to be added per
//             distinct password to BM_CheckPolicyWithoutDictionary.
// A policy without the dictionary (dictcheck = 0) shows what the other rules cost.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/Commands.h"
#include "common/QuietMain.h"
#include "common/SampleUsers.h"
#include "common/TempFolder.h"
#include "platform/HeapGrowth.h"
#include "platform/Text.h"
#include "usersfile/PasswordPolicy.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 1000;
constexpr int kUsersPerGroup = 100;
constexpr int kUsers = kGroups * kUsersPerGroup;
constexpr int kSharedPasswords = 1000;

// A password that passes the policies here (the dictionary too), different for each number below 19^4.
std::u16string StrongPassword(int number) {
    static constexpr char16_t kLetters[] = u"bcdfghjkmnpqrstvwxz";
    static constexpr char16_t kBetween[] = u"Qx#v";
    std::u16string password;
    for (int n = number, i = 0; i < 4; ++i, n /= 19) {
        password += kBetween[i];
        password += kLetters[n % 19];
    }
    return password + u"Kp" + DecimalText(number % 89 + 10);
}

struct Fixture {
    bench::TempFolder folder{"editusr-policybench"};
    std::string shared = (folder.path / "Shared.rtusers").string();
    std::string policy = (folder.path / "policy.ini").string();
    std::string rulesOnly = (folder.path / "rules.ini").string();

    Fixture() {
        CUserGroupList groups;
        CUserList users;
        bench::FillSample(groups, users, kGroups, kUsersPerGroup);
        for (int i = 0; i < kUsers; ++i) {
            CUser user = users.GetUser(u"Utente" + DecimalText(i));
            user.SetPassword(StrongPassword(i % kSharedPasswords));
            user.SetNumericPassword(u"41" + DecimalText(10000000 + i));
            users.SetUser(std::move(user));
        }
        CXmlArchive archive(CXmlArchive::kWritePlain);
        archive.OpenArchive(Utf8ToUtf16(shared), true);
        WriteUsersDocument(archive, groups, users);
        archive.CloseArchive();
        std::ofstream(policy) << "[PasswordPolicy]\nminlen = 10\nminclass = 3\nmaxrepeat = 3\nmaxsequence = 4\n"
                                 "usercheck = 1\ndictcheck = 1\n";
        std::ofstream(rulesOnly) << "[PasswordPolicy]\nminlen = 10\nminclass = 3\nmaxrepeat = 3\nmaxsequence = 4\n"
                                    "usercheck = 1\ndictcheck = 0\n";
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void RunCheck(benchmark::State& state, const std::vector<std::string>& extra) {
    Fixture& data = Data();
    std::vector<std::string> arguments = {"check", data.shared};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const int input = ::open("/dev/null", O_RDONLY);
    for (auto _ : state)
        if (RunRtUsers(arguments, input) != 0) state.SkipWithError("check found violations or failed");
    ::close(input);
    state.SetItemsProcessed(state.iterations() * kUsers);
}

// The peer: check without a policy.
void BM_Check(benchmark::State& state) {
    RunCheck(state, {});
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every rule but the dictionary, for each of the 100,000 passwords and numeric passwords.
void BM_CheckPolicyWithoutDictionary(benchmark::State& state) {
    RunCheck(state, {"--policy", Data().rulesOnly});
}
BENCHMARK(BM_CheckPolicyWithoutDictionary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dictionary included: 1,000 distinct passwords looked up.
void BM_CheckPolicySharedPasswords(benchmark::State& state) {
    RunCheck(state, {"--policy", Data().policy});
}
BENCHMARK(BM_CheckPolicySharedPasswords)->Unit(benchmark::kMillisecond)->UseRealTime();

// One dictionary lookup, as each distinct password costs it: the worst case of 100,000 distinct passwords
// costs 100,000 of these more than BM_CheckPolicyWithoutDictionary.
void BM_DictionaryLookup(benchmark::State& state) {
    CPasswordPolicy policy;
    std::string error;
    if (!policy.ReadFile(Data().policy, error)) state.SkipWithError(error.c_str());
    int n = 0;
    for (auto _ : state) {
        // Every password here is new to the policy's verdicts.
        if (!policy.Check(StrongPassword(kSharedPasswords + n++), u"Utente1").Passed())
            state.SkipWithError("a strong password failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DictionaryLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    // The commands' own output and warnings go to /dev/null.
    return editusr::bench::RunQuietly(argc, argv, /*silenceErrors=*/true);
}
