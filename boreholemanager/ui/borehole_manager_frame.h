#pragma once
// The Borehole Manager frame on the main window's Borehole Manager page.
#include <QWidget>

#include "core/ui/hosted_frames.h"

class QGroupBox;

class TBM : public QWidget, public borehole_manager_frame_host {
    Q_OBJECT
public:
    explicit TBM(QWidget* parent);

    QWidget* widget() override { return this; }
    void FormCloseQuery(bool& can_close) override;
    void dsBoreholeStateChange() override;

private:
    QGroupBox* group_ = nullptr;
};
