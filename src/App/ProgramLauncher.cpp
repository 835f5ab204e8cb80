/*
 * Starts a program detached, each argument converted to a QString so it stays one argument; an
 * empty program path is refused without trying.
 */
#include "App/ProgramLauncher.h"

#include <QProcess>
#include <QStringList>

bool DetachedProgramLauncher::StartDetached(const std::string& program,
                                            const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;
    QStringList list;
    for (const std::string& argument : arguments)
        list.append(QString::fromStdString(argument));
    return QProcess::startDetached(QString::fromStdString(program), list);
}
