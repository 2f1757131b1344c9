// Loading and writing a users file of 100,000 users (1,000 groups of 100) through the record layer,
// against the XML engine's own parse and build of the same document in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/SampleUsers.h"
#include "platform/HugePageHeap.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 1000;
constexpr int kUsersPerGroup = 100;

void Fill(CUserGroupList& groups, CUserList& users) {
    for (int g = 0; g < kGroups; ++g) groups.SetGroup(bench::SampleGroup(g));
    for (int i = 0; i < kGroups * kUsersPerGroup; ++i) users.SetUser(bench::SampleUser(i));
}

struct Fixture {
    CUserGroupList groups;
    CUserList users;
    fs::path dir;
    std::u16string plainPath, encryptedPath;
    std::u16string text;  // the document as written, without the declaration

    Fixture() {
        Fill(groups, users);
        std::string pattern = (fs::temp_directory_path() / "editusr-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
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
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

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

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    editusr::UseHugePageHeap(argv);  // as the programs run
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
