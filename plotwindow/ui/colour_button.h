#pragma once
// A panel showing one colour; a click opens the colour dialog on it.
#include <QFrame>
#include <cstdint>
#include <functional>

class colour_button : public QFrame {
public:
    explicit colour_button(const char* name, QWidget* parent = nullptr);

    int32_t colour() const { return colour_; }  // a Windows colour value
    void set_colour(int32_t colour);
    // Opens the colour dialog; on_click runs afterwards whether or not a
    // colour was chosen.
    void click();
    std::function<void()> on_click;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int32_t colour_ = 0;
};
