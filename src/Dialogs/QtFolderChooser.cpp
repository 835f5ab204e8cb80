/*
 * Wraps Qt's directory picker behind IFolderChooser, showing only folders. An empty result, which
 * includes a cancelled dialog, becomes nullopt; otherwise the chosen path is returned as a
 * std::string.
 */
#include "Dialogs/QtFolderChooser.h"

#include <QFileDialog>

CQtFolderChooser::CQtFolderChooser(QWidget* owner) : m_owner(owner)
{
}

std::optional<std::string> CQtFolderChooser::ChooseFolder(const std::string& title,
                                                          const std::string& initialFolder)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(m_owner, QString::fromStdString(title),
                                          QString::fromStdString(initialFolder), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}
