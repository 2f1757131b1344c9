/*
 * Runs a file request as a modal QFileDialog. The request's flags, filter, suffix and initial name
 * are set before the dialog is fitted and executed, and its first selected file comes back as an
 * absolute path. Cancelling and an empty selection both give nothing.
 */
#include "gui/QtFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "gui/CompactLook.h"
#include "gui/QtText.h"

namespace editusr {

QStringList CQtFileDialog::NameFilters(std::u16string_view filter) {
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList result;
    // Takes two parts at a time. A closing '|' leaves one empty part without a partner, which the
    // bound skips: "A|*.a|" splits into three parts and gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        // An empty pair ends the list, as after the double '|' in "A|*.a||".
        if (description.isEmpty() && patterns.isEmpty()) break;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses; a description that shows them is kept as it is.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('('))) {
            result << description;
        } else {
            // Both arguments go in one arg call, so a "%2" inside the description is not replaced.
            result << QStringLiteral("%1 (%2)").arg(description, patterns);
        }
    }
    return result;
}

std::optional<std::u16string> CQtFileDialog::Run(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (request.open) {
        dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt does not ask before an existing file is chosen for saving.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    QStringList filters = NameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    QString initial = ToQString(request.initialName);
    // A pattern such as "*.rtusers" is not a file name, so it is not preselected.
    if (!initial.isEmpty() && !initial.contains(QLatin1Char('*')) && !initial.contains(QLatin1Char('?'))) {
        dialog.selectFile(initial);
    }
    FitLaidOutWindow(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return FromQString(QFileInfo(files.first()).absoluteFilePath());
}

}  // namespace editusr
