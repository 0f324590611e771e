// The plot-file tests draw through QtGui (painters, palette, screen), so
// their program runs a QGuiApplication on the offscreen platform.
#include <QGuiApplication>

QCoreApplication* make_test_application(int& argc, char** argv) { return new QGuiApplication(argc, argv); }
