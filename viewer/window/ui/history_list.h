#pragma once
// The recent-file list behind "&Recent Files": the file names, most recent
// first, shown as the last items of a parent menu. Each item's data holds
// its entry's index; its caption is "&" + the index + 1 in lower-case
// hexadecimal + " " + the file name without its folder.
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

class THistoryList {
public:
    using click_handler = std::function<void(QAction* item)>;

    THistoryList(QMenu* parent, click_handler on_click, int max_count);
    ~THistoryList();
    THistoryList(const THistoryList&) = delete;
    THistoryList& operator=(const THistoryList&) = delete;

    // Puts the name on top: an entry already in the list moves there;
    // a new one is inserted and the oldest dropped beyond the maximum.
    void AddFile(const std::string& file_name);
    void MoveToTop(int index);
    // The menu index of the first history item; -1 when the list is empty.
    int FirstItemIndex() const;
    // Captions the menu item at menu_index for entry index; a menu index
    // that is not there raises an error naming the counts.
    void SetItemCaption(int index, int menu_index);
    // Removes every entry and its menu item.
    void Clear();

    const std::vector<std::string>& files() const { return files_; }
    int count() const { return static_cast<int>(files_.size()); }
    QMenu* parent_menu() const { return parent_; }

private:
    void add_menu_item();
    void caption_all();

    QMenu* parent_;
    click_handler on_click_;
    int max_count_;
    std::vector<std::string> files_;
    std::vector<QAction*> items_;
};
