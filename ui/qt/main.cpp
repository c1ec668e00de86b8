// varnoke: turns a tab-separated text table of points into a point shapefile,
// from one dialog.
#include <QApplication>

#include "VarnokeApp.h"

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.varnoke.Varnoke"));
    varnoke::CVarnokeApp theApp;
    return theApp.InitInstance() ? QApplication::exec() : 0;
}
