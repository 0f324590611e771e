#pragma once
// What the tests of the plot objects' dialogs share: a dialog's controls
// found by name and filled in.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>

#include <cstdint>
#include <string>

#include "widgets/numeric_edits.h"

namespace plot_dialogs_test {

// The dialog's control of that name; fails the test when it has none.
template <typename T>
T* child(QDialog& d, const char* name)
{
    T* w = d.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void set_real(QDialog& d, const char* name, const std::string& text)
{
    if (auto* e = child<TRealEdit>(d, name)) e->SetValue(text);
}

// Picks the layer of that id in the dialog's layer list.
inline void choose_layer(QDialog& d, int32_t id)
{
    auto* layer = child<QComboBox>(d, "Layer");
    layer->setCurrentIndex(layer->findData(id));
}

} // namespace plot_dialogs_test
