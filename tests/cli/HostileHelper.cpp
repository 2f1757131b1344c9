// Helper of the hostile-file script:
//   hostile_helper run [--kill-when-writing DIR] -- PROGRAM ARGS...
//       runs the program and prints "status=N peak_kb=M" (exit status, 128 + signal when killed; peak
//       resident memory from getrusage). With --kill-when-writing, the program is killed with SIGKILL
//       as soon as it holds a temporary file open in DIR, i.e. part-way through a save.
//   hostile_helper make-users FILE COUNT
//       writes a plain users file of COUNT users in one group.

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Whether the process holds a file open in folder that has no name of its own yet or is a hidden
// temporary (a name starting with '.').
bool WritesTemporary(pid_t pid, const std::string& folder) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        char target[4096];
        const std::string link = fds + "/" + entry->d_name;
        ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        const std::string path(target, static_cast<size_t>(length));
        if (path.rfind(folder + "/#", 0) == 0 || path.rfind(folder + "/.", 0) == 0) found = true;
    }
    ::closedir(dir);
    return found;
}

int Run(int argc, char** argv) {
    std::string killFolder;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--kill-when-writing") == 0 && i + 1 < argc) killFolder = argv[++i];
    if (i + 1 >= argc) return 2;
    char** program = argv + i + 1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(program[0], program);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    bool killed = false;
    for (;;) {
        pid_t done = ::wait4(pid, &status, killFolder.empty() || killed ? 0 : WNOHANG, &usage);
        if (done == pid) break;
        if (!killed && WritesTemporary(pid, killFolder)) {
            ::kill(pid, SIGKILL);
            killed = true;
            continue;
        }
        ::usleep(50);
    }
    int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    std::printf("status=%d peak_kb=%ld\n", code, usage.ru_maxrss);
    return 0;
}

int MakeUsers(const char* path, long count) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<UserAndGroupSettings>\r\n<UserGroupsList>\r\n"
           "<UserGroup>\r\n<Name Description=\"Operators\">Operators</Name>\r\n<UsersList>\r\n";
    for (long n = 0; n < count; ++n)
        out << "<User>\r\n<Name Password=\"pw" << n << "\" Description=\"Operator number " << n << "\" Email=\"operator"
            << n << "@plant.example\">user" << n << "</Name>\r\n</User>\r\n";
    out << "</UsersList>\r\n</UserGroup>\r\n</UserGroupsList>\r\n</UserAndGroupSettings>\r\n";
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0) return Run(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "make-users") == 0) return MakeUsers(argv[2], std::atol(argv[3]));
    std::fprintf(stderr,
                 "usage: hostile_helper run [--kill-when-writing DIR] -- PROGRAM ARGS... | make-users FILE N\n");
    return 2;
}
