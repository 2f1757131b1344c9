// rtusers editing a users file of 100,000 users (1,000 groups of 100), run in this process as the
// program runs it, against the peer of the same run: Load() and WriteUsersDocument of the same file.
// user set should cost at most 1.5 times the peer, import --mode merge of 100,000 users at most 3 times.
// show --json, run as its own process, should take at most 1.5 times what show's text takes, with a peak
// of resident memory at most 1.5 times the file's size; check, which only loads the file, shows what the
// load itself holds at its peak (the file's mapped pages and the records).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cli/Commands.h"
#include "common/QuietMain.h"
#include "common/SampleUsers.h"
#include "common/TempFolder.h"
#include "platform/HeapGrowth.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UsersDocument.h"
#include "usersfile/UsersTable.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 1000;
constexpr int kUsersPerGroup = 100;
constexpr int kUsers = kGroups * kUsersPerGroup;

struct Fixture {
    bench::TempFolder folder{"editusr-clibench"};
    fs::path dir = folder.path;
    std::string original, file, source;

    Fixture() {
        original = (dir / "Original.rtusers").string();
        file = (dir / "Edited.rtusers").string();
        source = (dir / "Source.json").string();
        CUserGroupList groups;
        CUserList users;
        bench::FillSample(groups, users, kGroups, kUsersPerGroup);
        CXmlArchive archive(CXmlArchive::kWritePlain);
        archive.OpenArchive(Utf8ToUtf16(original), true);
        WriteUsersDocument(archive, groups, users);
        archive.CloseArchive();
        // The import source: every user with another e-mail address and every field given.
        for (int i = 0; i < kUsers; ++i) {
            CUser user = users.GetUser(u"Utente" + DecimalText(i));
            user.SetEmail(u"user" + DecimalText(i) + u"@line7.example");
            users.SetUser(std::move(user));
        }
        size_t leftOut = 0;
        std::ofstream json(source, std::ios::binary);
        ExportJson(groups, ExportedUsers(groups, users, leftOut), true, [&](std::string_view piece) {
            json.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            return bool(json);
        });
    }

    void Restore() const { fs::copy_file(original, file, fs::copy_options::overwrite_existing); }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// The peer: what any save of the file costs, loading it and writing it back.
void BM_LoadAndWrite(benchmark::State& state) {
    Fixture& data = Data();
    data.Restore();
    const std::u16string path = Utf8ToUtf16(data.file);
    for (auto _ : state) {
        auto project = std::make_unique<CRuntimeUsersProject>();
        project->SetUsersFile(path);
        if (!project->Load() || project->m_users.GetCount() != size_t(kUsers)) state.SkipWithError("load failed");
        CXmlArchive archive(CXmlArchive::kWritePlain);
        archive.OpenArchive(path, true);
        WriteUsersDocument(archive, project->m_groups, project->m_users);
        if (!archive.CloseArchive()) state.SkipWithError("write failed");
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_LoadAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// rtusers user set FILE Utente54321 --Email ... --Description ...
void BM_UserSet(benchmark::State& state) {
    Fixture& data = Data();
    data.Restore();
    const int input = ::open("/dev/null", O_RDONLY);
    int n = 0;
    for (auto _ : state) {
        const std::string email = "changed" + std::to_string(++n) + "@plant.example";
        if (RunRtUsers({"user", "set", data.file, "Utente54321", "--Email", email, "--Description", "Set " + email},
                       input) != 0)
            state.SkipWithError("user set failed");
    }
    ::close(input);
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_UserSet)->Unit(benchmark::kMillisecond)->UseRealTime();

// rtusers import FILE Source.json --mode merge: 100,000 users each with a changed field (the report of
// 100,000 lines goes to /dev/null).
void BM_ImportMerge(benchmark::State& state) {
    Fixture& data = Data();
    const int input = ::open("/dev/null", O_RDONLY);
    for (auto _ : state) {
        state.PauseTiming();
        data.Restore();
        state.ResumeTiming();
        if (RunRtUsers({"import", data.file, data.source, "--mode", "merge"}, input) != 0)
            state.SkipWithError("import failed");
    }
    ::close(input);
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_ImportMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

// rtusers COMMAND FILE [OPTION] as the program runs, in a process of its own with its output going to
// /dev/null: the time, and the peak of resident memory against the size of the file.
void RunProgram(benchmark::State& state, const char* command, const char* option) {
    Fixture& data = Data();
    data.Restore();
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(EDITUSR_RTUSERS, "rtusers", command, data.file.c_str(), option, nullptr);
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("rtusers failed");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    const double fileBytes = static_cast<double>(fs::file_size(data.file));
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peakKb) * 1024 / 1e6;
    state.counters["peak_per_file"] = static_cast<double>(peakKb) * 1024 / fileBytes;
    state.SetItemsProcessed(state.iterations() * kUsers);
}

// The peer of memory: check loads the file and writes a line.
void BM_CheckLoadOnly(benchmark::State& state) {
    RunProgram(state, "check", nullptr);
}
BENCHMARK(BM_CheckLoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of time: show's text.
void BM_ShowText(benchmark::State& state) {
    RunProgram(state, "show", nullptr);
}
BENCHMARK(BM_ShowText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowJson(benchmark::State& state) {
    RunProgram(state, "show", "--json");
}
BENCHMARK(BM_ShowJson)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    // The commands' own output (the import's report) goes to /dev/null.
    return editusr::bench::RunQuietly(argc, argv, /*silenceErrors=*/false);
}
