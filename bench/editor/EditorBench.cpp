// Opening a users file of 100,000 users (1,000 groups of 100) in the editor: the project's Load() and the
// main window's refill (working copies, item list model, the list view's layout) against Load() alone,
// in the same run. Then edits in the window as it runs them, in a file of 1,000 and of 100,000 users:
// a field commit, a new user, the delete of a group with its 100 users. Runs on Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/AppSettings.h"
#include "common/TempFolder.h"
#include "editor/EditUsrDlg.h"
#include "platform/HeapGrowth.h"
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

// A users file of groupCount groups of kUsersPerGroup users, written once through WriteUsersDocument.
// Users are named so that their enumeration order (alphabetical) interleaves the groups.
struct UsersFile {
    bench::TempFolder folder{"editusr-bench-editor"};
    std::u16string path;

    explicit UsersFile(int groupCount = kGroups) {
        CUserGroupList groups;
        CUserList users;
        for (int g = 0; g < groupCount; ++g) {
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
                std::u16string number = DecimalText(u * groupCount + g);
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
        path = Utf8ToUtf16((folder.path / "Plant.rtusers").string());
        CXmlArchive archive(CXmlArchive::kWritePlain);
        if (!archive.OpenArchive(path, true) || !WriteUsersDocument(archive, groups, users) || !archive.CloseArchive())
            std::abort();
    }
};

UsersFile& File() {
    static UsersFile file;
    return file;
}

// The file of that many users.
UsersFile& FileOf(int users) {
    static std::map<int, std::unique_ptr<UsersFile>> files;
    auto& file = files[users];
    if (!file) file = std::make_unique<UsersFile>(users / kUsersPerGroup);
    return *file;
}

// The main window over the file of that many users, shown, with the row of a user or group shown.
struct EditorWindow {
    CAppSettings settings;
    std::unique_ptr<CEditUsrDlg> dialog;

    explicit EditorWindow(int users) {
        settings.m_project.SetUsersFile(FileOf(users).path);
        settings.m_project.Load();
        dialog = std::make_unique<CEditUsrDlg>(settings, IDD_EDITUSR_DIALOG);
        dialog->Create();
        dialog->show();
        QApplication::processEvents();
    }

    // Shows the record of a row, as a click on it does.
    bool Show(std::u16string_view rowText) {
        for (int row = 0; row < dialog->ListRowCount(IDC_ITEM_LIST); ++row) {
            if (dialog->ListRowText(IDC_ITEM_LIST, row) == rowText) {
                dialog->ListSelectRow(IDC_ITEM_LIST, row);
                dialog->OnItemClick();
                return true;
            }
        }
        return false;
    }
};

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

// A field loses the focus after a change: take values, CommitRecord (the record replaced in the
// application's collection, the working copy refilled, the list following), set modified; then the
// window handles what that posted (repaints).
void BM_CommitField(benchmark::State& state) {
    EditorWindow window(static_cast<int>(state.range(0)));
    CEditUsrDlg& dialog = *window.dialog;
    if (!window.Show(u"       Utente5")) state.SkipWithError("no user row");
    const std::u16string emails[2] = {u"first@plant.example", u"second@plant.example"};
    size_t turn = 0;
    auto commit = [&] {
        dialog.SetControlText(IDC_EMAIL, emails[turn++ % 2]);
        dialog.TakeValues();
        dialog.CommitRecord();
        dialog.SetModified(true);
        QApplication::processEvents();
    };
    commit();  // the first commit also builds the index of users by group
    for (auto _ : state) commit();
    if (window.settings.m_project.m_users.GetUser(u"Utente5").Get(CUser::Email) != emails[(turn - 1) % 2])
        state.SkipWithError("not committed");
}
BENCHMARK(BM_CommitField)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One keystroke in the search over the list, as the window runs it: the text of the search field read,
// the list filtered (users matching the text under every group's row, the shown user kept), the list view's
// rows replaced when they changed, the shown row selected; then the window handles what that posted.
// The texts typed go "U", "Ut", ... "Utente1234" and again, so most keystrokes list many users.
void BM_FilterKeystroke(benchmark::State& state) {
    EditorWindow window(static_cast<int>(state.range(0)));
    CEditUsrDlg& dialog = *window.dialog;
    if (!window.Show(u"       Utente5")) state.SkipWithError("no user row");
    const std::u16string typed = u"Utente1234";
    size_t key = 0;
    for (auto _ : state) {
        dialog.SetControlText(IDC_SEARCH, typed.substr(0, key++ % typed.size() + 1));
        dialog.ApplySearch();
        QApplication::processEvents();
    }
    state.counters["rows"] = dialog.ListRowCount(IDC_ITEM_LIST);
    if (dialog.ListSelectedRow(IDC_ITEM_LIST) < 0) state.SkipWithError("the shown user lost its row");
}
BENCHMARK(BM_FilterKeystroke)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Characters deleted one by one, as the window runs each: "Utente1234", "Utente123", ... "U", then the whole
// text again (pasted), so most keystrokes list more users than the one before.
void BM_FilterBackspace(benchmark::State& state) {
    EditorWindow window(static_cast<int>(state.range(0)));
    CEditUsrDlg& dialog = *window.dialog;
    if (!window.Show(u"       Utente5")) state.SkipWithError("no user row");
    const std::u16string typed = u"Utente1234";
    size_t key = 0;
    for (auto _ : state) {
        dialog.SetControlText(IDC_SEARCH, typed.substr(0, typed.size() - key++ % typed.size()));
        dialog.ApplySearch();
        QApplication::processEvents();
    }
    state.counters["rows"] = dialog.ListRowCount(IDC_ITEM_LIST);
    if (dialog.ListSelectedRow(IDC_ITEM_LIST) < 0) state.SkipWithError("the shown user lost its row");
}
BENCHMARK(BM_FilterBackspace)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The search cleared after "Utente1234" (typed outside the timing): every user listed again.
void BM_FilterClear(benchmark::State& state) {
    EditorWindow window(static_cast<int>(state.range(0)));
    CEditUsrDlg& dialog = *window.dialog;
    if (!window.Show(u"       Utente5")) state.SkipWithError("no user row");
    for (auto _ : state) {
        state.PauseTiming();
        dialog.SetControlText(IDC_SEARCH, u"Utente1234");
        dialog.ApplySearch();
        QApplication::processEvents();
        state.ResumeTiming();
        dialog.SetControlText(IDC_SEARCH, u"");
        dialog.ApplySearch();
        QApplication::processEvents();
    }
    if (dialog.ListRowCount(IDC_ITEM_LIST) != static_cast<int>(state.range(0)) + static_cast<int>(state.range(0)) / kUsersPerGroup)
        state.SkipWithError("not every user listed");
}
BENCHMARK(BM_FilterClear)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first keystroke after the list was filled (the users' digests made then), "U": every user listed.
void BM_FilterFirstKeystroke(benchmark::State& state) {
    EditorWindow window(static_cast<int>(state.range(0)));
    CEditUsrDlg& dialog = *window.dialog;
    for (auto _ : state) {
        state.PauseTiming();
        dialog.SetControlText(IDC_SEARCH, u"");
        dialog.ApplySearch();
        dialog.RefillItemList();
        QApplication::processEvents();
        state.ResumeTiming();
        dialog.SetControlText(IDC_SEARCH, u"U");
        dialog.ApplySearch();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FilterFirstKeystroke)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Add User with a group row selected; the user is deleted again outside the timing.
void BM_NewUser(benchmark::State& state) {
    EditorWindow window(static_cast<int>(state.range(0)));
    CEditUsrDlg& dialog = *window.dialog;
    for (auto _ : state) {
        state.PauseTiming();
        if (!window.Show(u"+ Gruppo3")) state.SkipWithError("no group row");
        QApplication::processEvents();
        state.ResumeTiming();

        dialog.NewUser();
        QApplication::processEvents();

        state.PauseTiming();
        if (dialog.Showing() != Shown::User) state.SkipWithError("no new user");
        dialog.DeleteItem();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewUser)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Delete with a group of 100 users shown. Outside the timing, a new group with 100 new users takes its
// place, made with the window's own commands.
void BM_DeleteGroup(benchmark::State& state) {
    EditorWindow window(static_cast<int>(state.range(0)));
    CEditUsrDlg& dialog = *window.dialog;
    const size_t users = window.settings.m_project.m_users.GetCount();
    for (auto _ : state) {
        state.PauseTiming();
        dialog.NewGroup();
        const std::u16string groupRow = u"+ " + dialog.ControlText(IDC_NAME);
        for (int u = 0; u < kUsersPerGroup; ++u) {
            window.Show(groupRow);
            dialog.NewUser();
        }
        window.Show(groupRow);
        QApplication::processEvents();
        if (window.settings.m_project.m_users.GetCount() != users + kUsersPerGroup) state.SkipWithError("no users");
        state.ResumeTiming();

        dialog.DeleteItem();
        QApplication::processEvents();
    }
    if (window.settings.m_project.m_users.GetCount() != users) state.SkipWithError("users left");
}
BENCHMARK(BM_DeleteGroup)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

// Saving the file of 100,000 users from the window (SaveFile of a bound file: the collections replaced by
// the working copies, the checks, the whole file written through a temporary and renamed), against
// writing the same records with the core alone, in the same run.
void BM_WriteUsersFile(benchmark::State& state) {
    EditorWindow window(kUsers);
    const std::u16string out = Utf8ToUtf16((File().folder.path / "Core.rtusers").string());
    for (auto _ : state) {
        if (!CRuntimeUsersProject::WriteUsersFile(out, window.settings.m_project.m_groups,
                                                  window.settings.m_project.m_users, false))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_WriteUsersFile)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SaveFile(benchmark::State& state) {
    EditorWindow window(kUsers);
    CEditUsrDlg& dialog = *window.dialog;
    const std::u16string out = Utf8ToUtf16((File().folder.path / "Window.rtusers").string());
    window.settings.m_project.m_users.SetFileName(out);
    window.settings.m_project.m_fileBound = true;
    for (auto _ : state) {
        dialog.SetModified(true);
        dialog.SaveFile();
        if (dialog.IsModified()) state.SkipWithError("not saved");
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_SaveFile)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    editusr::GrowHeapsInLargeSteps();  // as the programs run
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
