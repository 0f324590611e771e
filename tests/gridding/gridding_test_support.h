#pragma once
// What several of the gridding tests share: the source tree, the messages
// of a scope in one text, one triangle of a network, and a status gauge
// with its Cancel button.
#include <string>

#include "core/message_box.h"
#include "core/status.h"
#include "gridding/triangulation.h"

namespace gridding_test {

inline const std::string source_dir = OV_SOURCE_DIR;

// The texts of the scope's messages, each ended by a line feed.
inline std::string joined(const message_scope& scope)
{
    std::string all;
    for (const std::string& text : scope.texts()) all += text + "\n";
    return all;
}

inline triangle_stream one_triangle()
{
    // z = x + 2 y over the triangle (0, 0), (10, 0), (0, 10).
    return {triangle_record{}, triangle_record{{0, 0, 0}, {10, 0, 10}, {0, 10, 20}}};
}

struct test_gauge : status_gauge {
    int percent = 0;
    int position() const override { return percent; }
    void set_position(int p) override { percent = p; }
    void repaint_now() override {}
};

// What the status window's Cancel button does.
inline void press_cancel()
{
    if (current_status_monitor) current_status_monitor->SetState(TStatusState::aborted);
}

} // namespace gridding_test
