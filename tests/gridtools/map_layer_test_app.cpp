// The map layers measure their texts with the plot font, which needs a
// QGuiApplication (on the offscreen platform). Weak, so that another
// definition of this test program's application may take its place.
#include <QGuiApplication>

__attribute__((weak)) QCoreApplication* make_test_application(int& argc, char** argv)
{
    return new QGuiApplication(argc, argv);
}
