// The recent-file list on its menu: order, the maximum, captions.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "viewer/window/ui/history_list.h"

namespace {

// The text is returned raw, with the ampersands that mark the shortcut key, so expectations have
// to include them.
std::vector<std::string> captions(const QMenu& menu)
{
    std::vector<std::string> list;
    for (const QAction* a : menu.actions()) list.push_back(a->text().toStdString());
    return list;
}

TEST(HistoryList, AnEleventhFileDropsTheOldestAndTheMenuKeepsTenItems)
{
    QMenu menu;
    THistoryList list(&menu, nullptr, 10);
    // Each new file goes on top, so after eleven additions s11 is first and s1, the oldest, has
    // dropped out.
    for (int i = 1; i <= 11; ++i) list.AddFile("/scenes/s" + std::to_string(i) + ".xml");
    ASSERT_EQ(list.count(), 10);
    EXPECT_EQ(menu.actions().size(), 10);
    EXPECT_EQ(list.files().front(), "/scenes/s11.xml");
    EXPECT_EQ(list.files().back(), "/scenes/s2.xml");
    // "&1" to "&9", then the tenth in hexadecimal.
    const std::vector<std::string> c = captions(menu);
    EXPECT_EQ(c[0], "&1 s11.xml");
    EXPECT_EQ(c[8], "&9 s3.xml");
    EXPECT_EQ(c[9], "&a s2.xml");
    // The item's data is its position from 0, while the caption counts from 1: the item "&1"
    // carries 0.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(menu.actions()[i]->data().toInt(), i);
}

TEST(HistoryList, AFileAlreadyListedMovesToTheTopAndTheCaptionsFollow)
{
    QMenu menu;
    THistoryList list(&menu, nullptr, 10);
    // Added in reverse, so the list reads first, second, third before third.xml is added again.
    for (const char* f : {"/a/third.xml", "/a/second.xml", "/a/first.xml"}) list.AddFile(f);
    list.AddFile("/a/third.xml");
    EXPECT_EQ(list.files(), (std::vector<std::string>{"/a/third.xml", "/a/first.xml", "/a/second.xml"}));
    EXPECT_EQ(captions(menu), (std::vector<std::string>{"&1 third.xml", "&2 first.xml", "&3 second.xml"}));
    // The same name in another folder is another file.
    list.AddFile("/b/third.xml");
    EXPECT_EQ(list.count(), 4);
}

TEST(HistoryList, ItemsFollowTheParentsOwnItemsAndReportTheirClick)
{
    QMenu menu;
    menu.addAction("Own item");
    std::vector<int> clicked;
    THistoryList list(&menu, [&](QAction* item) { clicked.push_back(item->data().toInt()); }, 10);
    // While the list is empty there is no first item, even though the menu has one of its own.
    EXPECT_EQ(list.FirstItemIndex(), -1);
    list.AddFile("/x/one.xml");
    list.AddFile("/x/two&more.xml");
    EXPECT_EQ(list.FirstItemIndex(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "Own item");
    // An ampersand in a file name is doubled, because Qt would otherwise take it as a shortcut
    // mark and not show it.
    EXPECT_EQ(menu.actions()[1]->text(), "&1 two&&more.xml");
    // Menu index 2 is one.xml: the menu's own item is 0 and the later file is 1. Its position
    // within the list is 1, which the callback receives.
    menu.actions()[2]->trigger();
    EXPECT_EQ(clicked, std::vector<int>{1});
    // A caption for a menu index that is not there names the counts.
    try {
        // Three items exist, one of the menu's own and two files, so index 5 is out of range and
        // must throw.
        list.SetItemCaption(0, 5);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(": mnuIndex=5  HistCount=2  mnuCount=3"), std::string::npos) << e.what();
    }
    // Only the list's items are removed; the menu's own item stays.
    list.Clear();
    EXPECT_EQ(menu.actions().size(), 1);
}

} // namespace
