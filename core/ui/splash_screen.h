#pragma once
#include <QWidget>

// The splash form shown while the program starts.
class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    TSplashScreen();
};
