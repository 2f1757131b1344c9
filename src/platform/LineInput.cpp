/*
 * Takes a line, a secret line or the whole rest straight from the descriptor, keeping no buffer
 * between calls, so the calls can follow one another in any order. A secret line is read by
 * ReadLine between two changes of the terminal's mode. Meanwhile the saved mode also lies in
 * globals, since a signal handler is given no object to take it from.
 */
#include "platform/LineInput.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace editusr {

namespace {

// The terminal while echo is off, to set it back when a signal ends the program.
int g_terminal = -1;
struct termios g_saved {};

void RestoreAndRaise(int signal) {
    // Input not yet read is dropped with the change, so a half typed secret does not reach
    // whatever reads the terminal next.
    if (g_terminal >= 0) ::tcsetattr(g_terminal, TCSAFLUSH, &g_saved);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void WriteText(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a prompt that cannot be shown does not stop the reading
        done += static_cast<size_t>(n);
    }
}

}  // namespace

bool CLineInput::IsTerminal() const {
    return ::isatty(m_fd) == 1;
}

std::optional<std::string> CLineInput::ReadLine() {
    std::string line;
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(m_fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // Tells an empty line from the end of the input: a lone LF gives an empty string, no byte
        // at all gives none.
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> CLineInput::ReadSecretLine(const std::string& prompt) {
    struct termios saved {};
    if (!IsTerminal() || ::tcgetattr(m_fd, &saved) != 0) return ReadLine();
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    // The mode is stored before g_terminal, and both before the handlers are set, so a handler
    // finds them complete.
    g_saved = saved;
    g_terminal = m_fd;
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction restore {
    }, previous[std::size(signals)];
    restore.sa_handler = RestoreAndRaise;
    sigemptyset(&restore.sa_mask);
    for (size_t i = 0; i < std::size(signals); ++i) ::sigaction(signals[i], &restore, &previous[i]);
    // Echo goes off before the prompt shows: what is typed after it is never shown, nor flushed.
    ::tcsetattr(m_fd, TCSAFLUSH, &quiet);
    WriteText(STDERR_FILENO, prompt);
    std::optional<std::string> line = ReadLine();
    // The calls that restore the terminal and write the line end may change errno, which the
    // caller reads when there is no line.
    const int readError = errno;
    ::tcsetattr(m_fd, TCSAFLUSH, &saved);
    g_terminal = -1;
    for (size_t i = 0; i < std::size(signals); ++i) ::sigaction(signals[i], &previous[i], nullptr);
    WriteText(STDERR_FILENO, "\n");
    errno = readError;
    return line;
}

bool CLineInput::ReadAll(std::string& text) {
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace editusr
