// The editor program: the application object, the editor, its event loop.
#include "App/QtTranslation.h"
#include "Core/Files.h"
#include "Dialogs/EditorProgram.h"

#include <QApplication>
#include <QIcon>

#include <optional>
#include <string>

int main(int argc, char* argv[])
{
    std::string programFolder;
    if (GetModuleFolder(programFolder))
        NameFontsInProgramLanguage(programFolder + "Localize.ini");
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/icon.png")));
    QApplication::setQuitOnLastWindowClosed(true);

    // argv's own bytes (Qt has taken its options out): a file name need not be
    // UTF-8, and decoding it would lose the file.
    std::optional<std::string> file;
    if (argc > 1)
        file = std::string(argv[1]);

    EditorProgram program;
    int result = 0;
    if (program.Start(file))
        result = QApplication::exec();
    // A start that could not run ends with its own status.
    const int ended = program.Finish();
    return result != 0 ? result : ended;
}
