#include "ui/Application.h"

#include <QApplication>
#include <QMainWindow>

namespace quorvel {

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.show();
    return app.exec();
}

} // namespace quorvel
