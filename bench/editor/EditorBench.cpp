// Opening a users file of 100,000 users (1,000 groups of 100) in the editor: the project's Load() and the
// main window's refill (working copies, item list model, the list view's layout) against Load() alone,
// in the same run. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppSettings.h"
#include "editor/EditUsrDlg.h"
#include "platform/HugePageHeap.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 1000;
constexpr int kUsersPerGroup = 100;
constexpr int kUsers = kGroups * kUsersPerGroup;

// The users file, written once through WriteUsersDocument. Users are named so that their enumeration
// order (alphabetical) interleaves the groups.
struct UsersFile {
    fs::path dir;
    std::u16string path;

    UsersFile() {
        CUserGroupList groups;
        CUserList users;
        for (int g = 0; g < kGroups; ++g) {
            std::u16string groupName = u"Gruppo" + DecimalText(g);
            CUserGroup group;
            group.SetName(groupName);
            group.SetDescription(u"Group " + DecimalText(g));
            group.SetDefAccLevel(u"4294901760");
            group.SetDefLevel(u"3");
            group.SetEnableAutoLogoff(u"true");
            group.SetAutoLogoffSecsTimeout(u"60");
            groups.SetGroup(group);
            for (int u = 0; u < kUsersPerGroup; ++u) {
                std::u16string number = DecimalText(u * kGroups + g);
                CUser user;
                user.SetName(u"Utente" + number);
                user.SetGroupName(groupName);
                user.SetPassword(u"pw" + number);
                user.SetDescription(u"Operator " + number);
                user.SetAccessLevel(u"4294901760");
                user.SetLevel(u"4294967295");
                user.SetEmail(u"utente" + number + u"@plant.example");
                user.SetEnableAutoLogoff(u"true");
                user.SetAutoLogoffSecsTimeout(u"60");
                user.SetTimePassword(u"2026-12-16T10:43:39Z");
                users.SetUser(user);
            }
        }
        std::string pattern = (fs::temp_directory_path() / "editusr-bench-editor-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        path = Utf8ToUtf16((dir / "Plant.rtusers").string());
        CXmlArchive archive(CXmlArchive::kWritePlain);
        if (!archive.OpenArchive(path, true) || !WriteUsersDocument(archive, groups, users) || !archive.CloseArchive())
            std::abort();
    }
    ~UsersFile() { fs::remove_all(dir); }
};

UsersFile& File() {
    static UsersFile file;
    return file;
}

void BM_Load(benchmark::State& state) {
    // The same steps as below without the window: the collections emptied, then the file loaded.
    CRuntimeUsersProject project;
    project.SetUsersFile(File().path);
    for (auto _ : state) {
        project.m_users.DeleteAll();
        project.m_groups.DeleteAll();
        if (!project.Load() || project.m_users.GetCount() != kUsers) state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_LoadAndRefillItemList(benchmark::State& state) {
    const std::u16string& path = File().path;
    CAppSettings settings;
    settings.m_project.SetUsersFile(path);
    auto dialog = std::make_unique<CEditUsrDlg>(settings, IDD_EDITUSR_DIALOG);
    dialog->Create();
    dialog->show();
    QApplication::processEvents();
    for (auto _ : state) {
        settings.m_project.m_users.DeleteAll();
        settings.m_project.m_groups.DeleteAll();
        if (!settings.m_project.Load()) state.SkipWithError("load failed");
        dialog->RefillWorkingCopies();
        dialog->RefillItemList();
        QApplication::processEvents();  // the list view lays the rows out and paints
    }
    if (dialog->ListRowCount(IDC_ITEM_LIST) != kGroups + kUsers) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_LoadAndRefillItemList)->Unit(benchmark::kMillisecond);

// The refill alone, for the record.
void BM_RefillItemList(benchmark::State& state) {
    CAppSettings settings;
    settings.m_project.SetUsersFile(File().path);
    settings.m_project.Load();
    auto dialog = std::make_unique<CEditUsrDlg>(settings, IDD_EDITUSR_DIALOG);
    dialog->Create();
    dialog->show();
    for (auto _ : state) {
        dialog->RefillWorkingCopies();
        dialog->RefillItemList();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_RefillItemList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    editusr::UseHugePageHeap(argv);  // as the programs run
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
