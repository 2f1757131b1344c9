// Arbitrary bytes as a users file, once as they are and once encrypted with the file key: loaded as
// the program loads one, written back (plain, or encrypted for the encrypted input) and loaded again.
// The second load must give the same records: every group, and every user that belongs to a group,
// in the first group whose name matches its group's ignoring case (the writer puts a user under
// each group whose name matches); users of no group are not written.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/MemoryFile.h"
#include "common/ScratchFolder.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

void Expect(bool condition, const char* what, const std::u16string& detail = {}) {
    if (condition) return;
    std::fprintf(stderr, "usersfile_read fuzzer: %s %s\n", what, Utf16ToUtf8(detail).c_str());
    std::abort();
}

template <class Record>
bool SameFields(const Record& a, const Record& b, size_t skip) {
    for (size_t f = 0; f < Record::FieldCount; ++f) {
        const auto field = static_cast<typename Record::Field>(f);
        if (f != skip && a.Get(field) != b.Get(field)) return false;
    }
    return true;
}

void LoadWriteLoad(const std::vector<uint8_t>& bytes, bool encrypted) {
    const std::filesystem::path folder = fuzz::ScratchFolder();
    const std::u16string in = Utf8ToUtf16((folder / "In.rtusers").string());
    const std::u16string out = Utf8ToUtf16((folder / "Out.rtusers").string());
    fuzz::WriteFile(folder / "In.rtusers", bytes);

    CRuntimeUsersProject first;
    first.SetUsersFile(in);
    if (!first.Load()) return;

    {
        CXmlArchive archive(encrypted ? CXmlArchive::kWriteEncrypted : CXmlArchive::kWritePlain);
        Expect(archive.OpenArchive(out, false), "cannot open the output");
        Expect(WriteUsersDocument(archive, first.m_groups, first.m_users), "write failed");
        Expect(archive.CloseArchive(), "close failed");
    }
    CRuntimeUsersProject second;
    second.SetUsersFile(out);
    Expect(second.Load(), "the written file does not load");

    // Groups: all of them, unchanged. The first group of each folded name takes the users.
    Expect(second.m_groups.GetCount() == first.m_groups.GetCount(), "group count differs");
    std::unordered_map<std::u16string, std::u16string> groupOf;  // folded name -> first group's name
    first.m_groups.ForEach([&](std::u16string_view name, const CUserGroup& group) {
        Expect(second.m_groups.Exists(name), "group lost", std::u16string(name));
        Expect(SameFields(group, second.m_groups.GetGroup(name), CUserGroup::FieldCount), "group changed",
               std::u16string(name));
        groupOf.emplace(FoldCase(name), std::u16string(name));
    });
    size_t written = 0;
    first.m_users.ForEach([&](std::u16string_view name, const CUser& user) {
        const auto group = groupOf.find(FoldCase(user.Get(CUser::GroupName)));
        if (group == groupOf.end()) {
            Expect(!second.m_users.Exists(name), "a user of no group was written", std::u16string(name));
            return;
        }
        ++written;
        Expect(second.m_users.Exists(name), "user lost", std::u16string(name));
        const CUser back = second.m_users.GetUser(name);
        Expect(SameFields(user, back, CUser::GroupName), "user changed", std::u16string(name));
        Expect(back.Get(CUser::GroupName) == group->second, "user in another group", std::u16string(name));
    });
    Expect(second.m_users.GetCount() == written, "user count differs");
}

}  // namespace
}  // namespace editusr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace editusr;
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    LoadWriteLoad(bytes, false);
    LoadWriteLoad(fuzz::EncryptedFile(bytes), true);
    return 0;
}
