#pragma once
#include <QWidget>
#include <string>

class QAction;
class QTextBrowser;

// The dashboard page of the main window: the installed start page in a
// browser with Back, Forward, Refresh and Index.
class TDashBoardFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDashBoardFrame(QWidget* parent);
    void Load();
    void BackActionExecute();
    void ForwardActionExecute();
    void RefreshActionExecute();
    void IndexActionExecute();

    QTextBrowser* Browser = nullptr;
    QAction* BackAction = nullptr;
    QAction* ForwardAction = nullptr;
    QAction* RefreshAction = nullptr;
    QAction* IndexAction = nullptr;
    std::string index_address;
};
