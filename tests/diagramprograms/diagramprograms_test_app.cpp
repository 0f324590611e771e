// The conversions draw plots with fonts, so the test program runs a
// QGuiApplication on the offscreen platform.
#include <QGuiApplication>

QCoreApplication* make_test_application(int& argc, char** argv) { return new QGuiApplication(argc, argv); }
