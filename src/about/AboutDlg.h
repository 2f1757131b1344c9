#pragma once
// The about box (template 100): the product name, file version and legal notice of the program file's
// version resource.

#include <QIcon>

#include "gui/Dialog.h"

namespace editusr {

class CAboutDlg : public CDialog {
    Q_OBJECT
public:
    CAboutDlg();

    // The version line: product name, " ver. ", file version.
    static std::u16string VersionLine(const std::u16string& productName, const std::u16string& fileVersion);

protected:
    // Title from the string table; the labels from the version resource of the program file. False when
    // the program file's path is not known (the labels then keep their template texts).
    bool OnInitDialog() override;

private:
    QIcon m_icon;
};

}  // namespace editusr
