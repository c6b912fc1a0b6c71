#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Kestrova Test"));
    window.setWindowTitle(QStringLiteral("Kestrova Test"));
    window.resize(400, 200);
    window.show();
    return app.exec();
}
