/*
 * Keeps a capped list of file names in step with the last actions of a menu. AddFile and MoveToTop
 * reorder the names alone; the actions stay in place, and caption_all rewrites their text and
 * data, so an action stands for a position in the list and not for one file. FirstItemIndex finds
 * where the history part begins, which lets other entries sit above it in the same menu.
 */
#include "viewer/window/ui/history_list.h"

#include <QAction>
#include <QMenu>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

THistoryList::THistoryList(QMenu* parent, click_handler on_click, int max_count)
    : parent_(parent), on_click_(std::move(on_click)), max_count_(max_count < 1 ? 1 : max_count)
{
}

THistoryList::~THistoryList() { Clear(); }

void THistoryList::add_menu_item()
{
    auto* item = new QAction(parent_);
    item->setObjectName(QString("HistMnu%1").arg(parent_->actions().size()));
    QObject::connect(item, &QAction::triggered, parent_, [this, item] {
        if (on_click_) on_click_(item);
    });
    parent_->addAction(item);
    items_.push_back(item);
}

void THistoryList::AddFile(const std::string& file_name)
{
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i] == file_name) {
            MoveToTop(static_cast<int>(i));
            return;
        }
    }
    files_.insert(files_.begin(), file_name);
    // When the list is full, the oldest name goes and its menu item is reused: with a maximum of
    // 10 an eleventh name makes 11, one is popped, and the ten items get new captions.
    if (count() > max_count_)
        files_.pop_back();
    else
        add_menu_item();
    while (static_cast<int>(parent_->actions().size()) < count()) add_menu_item();
    caption_all();
}

void THistoryList::MoveToTop(int index)
{
    if (index <= 0 || index >= count() || FirstItemIndex() < 0) return;
    // The name is copied out first, because the erase destroys the element.
    std::string file = files_[static_cast<size_t>(index)];
    files_.erase(files_.begin() + index);
    files_.insert(files_.begin(), std::move(file));
    caption_all();
}

int THistoryList::FirstItemIndex() const
{
    if (files_.empty()) return -1;
    // With 12 actions in the menu and 10 names, the history starts at index 2.
    return static_cast<int>(parent_->actions().size()) - count();
}

void THistoryList::SetItemCaption(int index, int menu_index)
{
    const QList<QAction*> actions = parent_->actions();
    if (index < 0 || index >= count() || menu_index < 0 || menu_index >= actions.size()) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: mnuIndex=%d  HistCount=%d  mnuCount=%d", "List index out of bounds",
                      menu_index, count(), static_cast<int>(actions.size()));
        throw std::runtime_error(text);
    }
    const std::string name = std::filesystem::path(files_[static_cast<size_t>(index)]).filename().string();
    QAction* item = actions[menu_index];
    // An "&" of the name is doubled so that it shows and makes no shortcut.
    item->setText(QString("&%1 %2").arg(index + 1, 0, 16).arg(QString::fromStdString(name).replace("&", "&&")));
    item->setData(index);
}

void THistoryList::caption_all()
{
    const int first = FirstItemIndex();
    for (int i = 0; i < count(); ++i) SetItemCaption(i, i + first);
}

void THistoryList::Clear()
{
    for (QAction* item : items_) {
        parent_->removeAction(item);
        delete item;
    }
    items_.clear();
    files_.clear();
}
