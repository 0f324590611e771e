/*
 * Builds a frameless top-level window with a bold, centred title at twice the default point size
 * above a loading line; showing and closing it is left to the caller.
 */
#include "core/ui/splash_screen.h"

#include <QLabel>
#include <QVBoxLayout>

TSplashScreen::TSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setWindowTitle("Orvane 2006");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Orvane 2006", this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* loading = new QLabel("Loading ...", this);
    loading->setAlignment(Qt::AlignCenter);
    layout->addWidget(loading);
    resize(360, 160);
}
