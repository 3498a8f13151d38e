#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalo"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvalo"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvalo"));
    window.show();
    return app.exec();
}
