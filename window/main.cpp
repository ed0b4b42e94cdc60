// Start-up: the application, the window's language, an empty workspace, the main window with
// every default (it reads the user's decimal separator); the message loop; then the window and
// the workspace are released.
#include <QApplication>
#include <QFont>
#include <QIcon>

#include "app_title.h"
#include "language.h"
#include "tform1.h"
#include "workspace.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QSettings keeps the window's choices under ~/.config/vannoque/.
    QCoreApplication::setOrganizationName(QStringLiteral("vannoque"));
    // The window's language, Chinese unless the user chose another (the language menu).
    vannoque::install_translation(vannoque::chosen_language());
    app.setFont(QFont(QStringLiteral("Arial"), 8));
    app.setWindowIcon(QIcon(QStringLiteral(":/vannoque/vannoque.png")));

    vannoque::Workspace workspace;
    int result = 0;
    {
        vannoque::TForm1 Form1(
            workspace, vannoque::application_title(QCoreApplication::applicationFilePath()));
        Form1.show();
        result = app.exec();
    }
    return result;
}
