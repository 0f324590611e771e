// The dialogs of these tests need a QApplication.
#include <QApplication>

QCoreApplication* make_test_application(int& argc, char** argv) { return new QApplication(argc, argv); }
