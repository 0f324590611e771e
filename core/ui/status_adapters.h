#pragma once
// The status monitor's panel and gauge over a QLabel and a QProgressBar.
#include <QLabel>
#include <QProgressBar>

#include "core/status.h"

class label_status_panel : public status_panel {
public:
    explicit label_status_panel(QLabel* label) : label_(label) {}
    void set_caption(const std::string& text) override { label_->setText(QString::fromStdString(text)); }
    std::string caption() const override { return label_->text().toStdString(); }
    // The panel's parent is repainted at once, so a long job's line shows.
    void repaint_now() override { (label_->parentWidget() ? label_->parentWidget() : label_)->repaint(); }

private:
    QLabel* label_;
};

class bar_status_gauge : public status_gauge {
public:
    explicit bar_status_gauge(QProgressBar* bar) : bar_(bar) {}
    int position() const override { return bar_->value(); }
    void set_position(int percent) override { bar_->setValue(percent); }
    int maximum() const override { return bar_->maximum(); }
    void repaint_now() override { (bar_->parentWidget() ? bar_->parentWidget() : bar_)->repaint(); }

private:
    QProgressBar* bar_;
};
