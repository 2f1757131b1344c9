#pragma once
// Lines read from an input that other programs may read after us (standard input in a pipe): byte by
// byte, so that nothing past the lines taken is consumed. On a terminal a line is asked for with a
// prompt on standard error and read with echo off, as passwd asks for a password.

#include <optional>
#include <string>

namespace editusr {

class CLineInput {
public:
    explicit CLineInput(int fd) : m_fd(fd) {}

    int GetHandle() const { return m_fd; }
    // Whether the input is a terminal (then ReadSecretLine prompts).
    bool IsTerminal() const;
    // One line without its end (LF or CR LF); a last line without LF counts. None at the end of the
    // input or when it cannot be read (errno tells).
    std::optional<std::string> ReadLine();
    // On a terminal: prompt on standard error, the line read with echo off (restored also when a signal
    // ends the program meanwhile), then a line end on standard error, as the user's Enter was not shown.
    // Otherwise ReadLine.
    std::optional<std::string> ReadSecretLine(const std::string& prompt);
    // Everything left; false when it cannot be read (errno tells).
    bool ReadAll(std::string& text);

private:
    int m_fd;
};

}  // namespace editusr
