#pragma once
// The file dialog service on screen: a QFileDialog over the active window.

#include <QStringList>
#include <string_view>

#include "gui/FileDialogService.h"

namespace editusr {

class CQtFileDialog : public CFileDialogService {
public:
    std::optional<std::u16string> Run(const FileDialogRequest& request) override;

    // "Text (*.a)|*.a|Other|*.b;*.c|" as Qt name filters: "Text (*.a)", "Other (*.b *.c)".
    static QStringList NameFilters(std::u16string_view filter);
};

}  // namespace editusr
