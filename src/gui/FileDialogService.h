#pragma once
// Modal open and save dialogs (the CFileDialog of the program): they answer a full path or cancel.
// Tests install a scripted service.

#include <cstdint>
#include <optional>
#include <string>

namespace editusr {

// Flags of a file dialog request.
inline constexpr uint32_t OFN_HIDEREADONLY = 0x0004;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr uint32_t OFN_CREATEPROMPT = 0x2000;

struct FileDialogRequest {
    bool open = true;  // false: a save dialog
    // Pairs of description and pattern separated by '|', e.g. "Runtime Users (*.rtusers)|*.rtusers".
    std::u16string filter;
    std::u16string initialName;       // a name with '*' or '?' only chooses what is listed
    std::u16string defaultExtension;  // given to a typed name without extension, without the dot
    uint32_t flags = 0;
};

class CFileDialogService {
public:
    virtual ~CFileDialogService() = default;

    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<std::u16string> Run(const FileDialogRequest& request) = 0;

    // The service in use: the installed one, else the Qt file dialog. The caller keeps ownership.
    static CFileDialogService& Current();
    static void Install(CFileDialogService* service);
};

}  // namespace editusr
