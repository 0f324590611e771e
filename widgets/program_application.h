#pragma once
// The main program's application object. While a widget is being shown,
// hidden, moved, resized, laid out or painted, the event pump
// (core_hooks().event_pump) delivers no other events: a status line or
// message written from such a handler would otherwise let queued deletes
// run in the middle of Qt's walk over the widget's children (a style
// animation freed there left a dangling child and crashed the start-up
// window's show).
#include <QApplication>

class program_application : public QApplication {
public:
    program_application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
