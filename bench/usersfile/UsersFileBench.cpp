// Loading and writing a users file of 100,000 users (1,000 groups of 100) through the record layer,
// against the XML engine's own parse and build of the same document in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/SampleUsers.h"
#include "common/TempFolder.h"
#include "platform/HeapGrowth.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserRules.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 1000;
constexpr int kUsersPerGroup = 100;

struct Fixture {
    CUserGroupList groups;
    CUserList users;
    bench::TempFolder folder{"editusr-bench"};
    fs::path dir = folder.path;
    std::u16string plainPath, encryptedPath;
    std::u16string text;  // the document as written, without the declaration

    Fixture() {
        bench::FillSample(groups, users, kGroups, kUsersPerGroup);
        plainPath = Utf8ToUtf16((dir / "Plain.rtusers").string());
        encryptedPath = Utf8ToUtf16((dir / "Crypt.rtusers").string());
        for (uint32_t flags : {CXmlArchive::kWritePlain, CXmlArchive::kWriteEncrypted}) {
            CXmlArchive archive(flags);
            archive.OpenArchive(flags == CXmlArchive::kWritePlain ? plainPath : encryptedPath, true);
            WriteUsersDocument(archive, groups, users);
            if (text.empty()) text = std::u16string(archive.GetDocument());
            archive.CloseArchive();
        }
    }

    // A description list file of `count` entries, written once: "Listed description <n>", and every
    // fifth one the description of a user in other letter case.
    std::u16string DescriptionList(int count) {
        const std::u16string path = Utf8ToUtf16((dir / ("List" + std::to_string(count) + ".rtDesc")).string());
        if (fs::exists(Utf16ToUtf8(path))) return path;
        std::u16string text = u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<UserDescriptions>\r\n<List";
        for (int n = 0; n < count; ++n) {
            const std::u16string description = n % 5 == 0 ? AsciiLower(bench::SampleUser(n * 3).GetDescription())
                                                          : u"Listed description " + DecimalText(n);
            text += u' ' + DecimalText(n) + u"=\"" + CXmlDoc::EscapeText(description, CXmlDoc::kEscapeQuotes) + u'"';
        }
        text += u"/>\r\n</UserDescriptions>\r\n";
        std::ofstream(Utf16ToUtf8(path), std::ios::binary) << Utf16ToAnsi(text);
        return path;
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// The peer of BM_Load. Compare the two in a plain run (the default order): interleaved with BM_Load
// (--benchmark_enable_random_interleaving), BM_XmlParse most often ran 12 to 20% slower than alone,
// which flatters the ratio.
void BM_XmlParse(benchmark::State& state) {
    Fixture& data = Data();
    for (auto _ : state) {
        CXmlDoc doc;
        benchmark::DoNotOptimize(doc.SetDocument(data.text));
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kUsersPerGroup);
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    Fixture& data = Data();
    const std::u16string& path = state.range(0) ? data.encryptedPath : data.plainPath;
    for (auto _ : state) {
        auto project = std::make_unique<CRuntimeUsersProject>();
        project->SetUsersFile(path);
        if (!project->Load() || project->m_users.GetCount() != kGroups * kUsersPerGroup)
            state.SkipWithError("load failed");
        state.PauseTiming();  // Load() alone is timed, not the freeing of what it loaded
        project.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kUsersPerGroup);
    state.SetLabel(state.range(0) ? "encrypted" : "plain");
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// rtusers check on the 100,000-user file: 0 without a description list, 1 with one of 20,000
// descriptions (read from its file, then every user's description looked up in it).
void BM_Check(benchmark::State& state) {
    Fixture& data = Data();
    const std::u16string list = state.range(0) ? data.DescriptionList(20000) : std::u16string();
    size_t violations = 0;
    for (auto _ : state) {
        auto project = std::make_unique<CRuntimeUsersProject>();
        project->SetUsersFile(data.plainPath);
        if (!project->Load()) state.SkipWithError("load failed");
        if (!list.empty() && !project->ReadDescriptions(list)) state.SkipWithError("list not read");
        const CUserRules rules;
        violations = FindDuplicateDescriptions(project->m_users, rules).size() +
                     FindProjectDescriptions(project->m_users, project->m_descriptions).size() +
                     FindLengthViolations(project->m_users, rules).size();
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kUsersPerGroup);
    state.counters["violations"] = double(violations);
    state.SetLabel(state.range(0) ? "with 20000 descriptions" : "without descriptions");
}
BENCHMARK(BM_Check)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Import of a description list of 1,000 and of 100,000 entries: the cost per entry should not grow.
void BM_ReadDescriptions(benchmark::State& state) {
    Fixture& data = Data();
    const int count = static_cast<int>(state.range(0));
    const std::u16string list = data.DescriptionList(count);
    for (auto _ : state) {
        CRuntimeUsersProject project;
        if (!project.ReadDescriptions(list) || project.m_descriptions.GetCount() != size_t(count))
            state.SkipWithError("list not read");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadDescriptions)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The engine building the same document straight from the records, without the record layer or a file.
void BM_XmlBuild(benchmark::State& state) {
    Fixture& data = Data();
    for (auto _ : state) {
        CXmlDoc doc;
        doc.AddElement(u"UserAndGroupSettings");
        doc.EnterElement();
        doc.AddElement(u"UserGroupsList");
        doc.EnterElement();
        data.groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
            doc.AddElement(u"UserGroup");
            doc.EnterElement();
            doc.AddElement(u"Name", group.Get(CUserGroup::Name));
            for (auto field : CUserGroup::AttributeOrder())
                doc.SetAttribute(CUserGroup::Fields()[field].attribute, group.Get(field));
            doc.AddElement(u"UsersList");
            doc.EnterElement();
            doc.LeaveElement();
            doc.LeaveElement();
        });
        data.users.ForEach([&](std::u16string_view, const CUser& user) {
            doc.AddElement(u"User");
            doc.EnterElement();
            doc.AddElement(u"Name", user.Get(CUser::Name));
            for (auto field : CUser::AttributeOrder())
                doc.SetAttribute(CUser::Fields()[field].attribute, user.Get(field));
            doc.LeaveElement();
        });
        benchmark::DoNotOptimize(doc.GetDocument().size());
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kUsersPerGroup);
}
BENCHMARK(BM_XmlBuild)->Unit(benchmark::kMillisecond);

void BM_WriteUsersFile(benchmark::State& state) {
    Fixture& data = Data();
    const std::u16string path = Utf8ToUtf16((data.dir / "Out.rtusers").string());
    for (auto _ : state) {
        CXmlArchive archive(state.range(0) ? CXmlArchive::kWriteEncrypted : CXmlArchive::kWritePlain);
        archive.OpenArchive(path, true);
        WriteUsersDocument(archive, data.groups, data.users);
        if (!archive.CloseArchive()) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kUsersPerGroup);
    state.SetLabel(state.range(0) ? "encrypted" : "plain");
}
BENCHMARK(BM_WriteUsersFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The two halves of BM_Load/0 one after the other: the file read and parsed, and the users read from
// the parsed document (Load() reads them along the parse, on a second thread).
void BM_LoadParse(benchmark::State& state) {
    Fixture& data = Data();
    for (auto _ : state) {
        CXmlArchive archive(CXmlArchive::kReadFile);
        if (!archive.OpenArchive(data.plainPath, false)) state.SkipWithError("open failed");
        state.PauseTiming();
        archive.CloseArchive();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kUsersPerGroup);
}
BENCHMARK(BM_LoadParse)->Unit(benchmark::kMillisecond);

void BM_LoadUsers(benchmark::State& state) {
    Fixture& data = Data();
    CXmlArchive archive(CXmlArchive::kReadFile);
    if (!archive.OpenArchive(data.plainPath, false)) std::abort();
    for (auto _ : state) {
        auto users = std::make_unique<CUserList>();
        if (!Read(*users, archive) || users->GetCount() != kGroups * kUsersPerGroup) state.SkipWithError("read failed");
        state.PauseTiming();
        users.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kUsersPerGroup);
}
BENCHMARK(BM_LoadUsers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    editusr::GrowHeapsInLargeSteps();  // as the programs run
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
