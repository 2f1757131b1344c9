// Arbitrary bytes as the terminal settings file and as the language file, once as they are and once
// encrypted with the file key, read as the program reads them at start-up. A second read of the same
// file gives the same settings and texts: nothing of a read is left behind for the next one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Localization.h"
#include "common/MemoryFile.h"
#include "common/ScratchFolder.h"
#include "platform/Text.h"

namespace editusr {
namespace {

void Expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "settings_read fuzzer: %s\n", what);
    std::abort();
}

struct Settings {
    bool read;
    std::u16string fontName;
    bool softInputPanel;
    bool wideKeypad;
    bool operator==(const Settings&) const = default;
};

Settings ReadSettings(const std::u16string& path) {
    CAppSettings settings;
    const bool read = settings.ReadTerminalSettings(path);
    return {read, settings.m_keypadFontName, settings.m_showSoftInputPanel, settings.m_wideKeypad};
}

std::array<std::u16string, CLocalization::KeyCount> ReadTexts(CLocalization& localization, const std::u16string& path) {
    localization.LoadLanguageFile(path);
    std::array<std::u16string, CLocalization::KeyCount> texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i] = localization.LocalizedText(CLocalization::Keys()[i].id);
        Expect(!texts[i].empty(), "a text is empty");  // an empty slot falls back to the built-in text
    }
    return texts;
}

void ReadTwice(const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = fuzz::ScratchFolder() / "Settings.xml";
    fuzz::WriteFile(file, bytes);
    const std::u16string path = Utf8ToUtf16(file.string());
    Expect(ReadSettings(path) == ReadSettings(path), "two reads of the terminal settings differ");
    CLocalization localization;
    const auto texts = ReadTexts(localization, path);
    Expect(ReadTexts(localization, path) == texts, "two loads of the language file differ");
}

}  // namespace
}  // namespace editusr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace editusr;
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    ReadTwice(bytes);
    ReadTwice(fuzz::EncryptedFile(bytes));
    return 0;
}
