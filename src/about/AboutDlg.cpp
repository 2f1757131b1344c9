#include "about/AboutDlg.h"

#include "about/OXVersionInfo.h"
#include "gui/Icons.h"
#include "gui/QtText.h"
#include "platform/System.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace editusr {

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, nullptr), m_icon(LoadIconResource(IDR_MAINFRAME)) {}

// "Editor" and "1.2" give "Editor ver. 1.2".
std::u16string CAboutDlg::VersionLine(const std::u16string& productName, const std::u16string& fileVersion) {
    return productName + u" ver. " + fileVersion;
}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowIcon(m_icon);
    // Straight from the string table: the language file does not reach the about box.
    setWindowTitle(ToQString(BuiltInString(IDS_ABOUT_TITLE)));

    std::u16string path = CSystem::Current().GetModuleFileName();
    if (path.empty()) return false;
    COXVersionInfo info;
    info.ReadInfo(path);
    SetControlText(IDC_ABOUT_VERSION, VersionLine(info.m_productName, info.m_fileVersion));
    SetControlText(IDC_ABOUT_LEGAL, info.m_legalCopyright);
    return true;
}

}  // namespace editusr
