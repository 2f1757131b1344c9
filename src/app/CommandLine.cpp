#include "app/CommandLine.h"

#include "platform/Text.h"

namespace editusr {

namespace {

// A switch and the one character after it (normally the separating blank) are cut out.
bool TakeSwitch(std::u16string& text, std::u16string_view option) {
    size_t k = text.find(option);
    if (k == std::u16string::npos) return false;
    text.erase(k, 3);
    return true;
}

// The value runs from after the option up to the first blank, which stays in the text. A value that
// ends the text takes the rest of it, and the text before the option remains.
int32_t TakeNumber(std::u16string& text, std::u16string_view option) {
    size_t k = text.find(option);
    if (k == std::u16string::npos) return 0;
    size_t valueStart = k + option.size();
    size_t blank = text.find(u' ', valueStart);
    size_t valueEnd = blank == std::u16string::npos ? text.size() : blank;
    int32_t value = ParseDecimalInt(std::u16string_view(text).substr(valueStart, valueEnd - valueStart));
    text.erase(k, valueEnd - k);
    return value;
}

bool IsTrimmed(char16_t c) {
    return c == u' ' || c == u'"';
}

// Blanks and double quotes trimmed from the right end, then from the left end.
std::u16string TrimPath(const std::u16string& text) {
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && IsTrimmed(text[begin])) ++begin;
    return text.substr(begin, end - begin);
}

}  // namespace

CCommandLine ParseCommandLine(std::u16string_view argumentText) {
    CCommandLine result;
    std::u16string text(argumentText);
    if (text.empty()) return result;

    result.m_checkDescriptions = TakeSwitch(text, u"-e");
    if (!text.empty()) result.m_minNameLength = TakeNumber(text, u"-u");
    if (!text.empty()) result.m_minPasswordLength = TakeNumber(text, u"-p");
    result.m_saveEncrypted = TakeSwitch(text, u"-c");
    if (!text.empty()) result.m_projectPath = TrimPath(text);
    return result;
}

CCommandLine ParseArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> options, path;
    std::u16string policyFile;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--policy" && i + 1 < arguments.size()) {
            policyFile = PathFromNative(arguments[++i]);
        } else if (argument.rfind("--policy=", 0) == 0) {
            policyFile = PathFromNative(argument.substr(9));
        } else {
            (argument.rfind('-', 0) == 0 ? options : path).push_back(argument);
        }
    }
    CCommandLine result = ParseCommandLine(JoinArguments(options));
    result.m_policyFile = policyFile;
    // What the options leave (an unknown option, a repeated one) goes in front of the path, as it would
    // in the joined text.
    std::u16string text = result.m_projectPath;
    std::u16string pathText = JoinArguments(path);
    if (!text.empty() && !pathText.empty()) text += u' ';
    text += pathText;
    result.m_projectPath = TrimPath(text);
    return result;
}

std::u16string JoinArguments(const std::vector<std::string>& arguments) {
    std::u16string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += u' ';
        std::u16string part = PathFromNative(argument);  // a path keeps bytes that are no valid UTF-8
        if (part.find(u' ') != std::u16string::npos)
            text += u'"' + part + u'"';
        else
            text += part;
    }
    return text;
}

}  // namespace editusr
