#pragma once
// The named push buttons of the Borehole Manager's dialogs.
#include <QBoxLayout>
#include <QPushButton>

// A push button with its object name (and hint), added to the layout.
inline QPushButton* add_named_button(QWidget* parent, QBoxLayout* layout, const char* caption, const char* name,
                                     const char* hint = "")
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (*hint) b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}
