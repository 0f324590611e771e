#pragma once
// A frame over the project "Proj" with its two boreholes, and the
// Borehole Manager's hooks put back after each test.
#include "boreholemanager/project_maintenance.h"
#include "tests/boreholemanager/maintenance_test_support.h"

namespace maintenance_test {

struct ManagerFrame : ProjectFrame {
    void SetUp() override
    {
        ProjectFrame::SetUp();
        add_boreholes();
        make();
    }
    void TearDown() override
    {
        boreholemanager_hooks() = {};
        ProjectFrame::TearDown();
    }
};

} // namespace maintenance_test
