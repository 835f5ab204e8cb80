// Qt's folder dialog behind the folder browsing.
#pragma once

#include "Core/FolderChooser.h"

class QWidget;

class CQtFolderChooser : public IFolderChooser
{
public:
    // `owner` may be null.
    explicit CQtFolderChooser(QWidget* owner);
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialFolder) override;

private:
    QWidget* m_owner;
};
