// The exchange import's block mapper offscreen: a source block dropped
// from Available Blocks onto a table, rows sent back by double click,
// Delete and Clear, and the modal run with OK and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>

#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "exchange/import_block_mapper.h"
#include "exchange/ui/import_block_mapper_dialog.h"
#include "exchange/routine_ids.h"
#include "widgets/editor_platform.h"

namespace {

using strings = std::vector<std::string>;

const strings block_table{"Lith Type=Lith_Units", "Location=Locations", "Lithology=Lithology", "Point=P-Data"};
const strings found_blocks{"LITH TYPE", "Locations", "Geology", "Notes"};

// Drops a drag of the given source ("list-box" or "value-list") on the
// value list's row.
void drop_on_row(TdlgImportBlockMapper& d, int row, const char* source)
{
    QMimeData data;
    data.setData("application/x-orvane-import-block", source);
    const QPointF at = d.ValueList->visualItemRect(d.ValueList->item(row, 1)).center();
    ASSERT_EQ(d.ValueList->rowAt(static_cast<int>(at.y())), row) << at.x() << "," << at.y();
    // As a drag delivers them: the target accepts the entry, then the drop.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d.ValueList->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d.ValueList->viewport(), &drop);
}

strings list_items(const QListWidget& list)
{
    strings out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i)->text().toStdString());
    return out;
}

TEST(ImportBlockMapperDialog, FillsAndDropsAnAvailableBlockOnATable)
{
    import_block_mapping mapping;
    mapping.fill(block_table, found_blocks);
    TdlgImportBlockMapper d(mapping);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "Import Block Mapper");
    EXPECT_EQ(d.ValueList->horizontalHeaderItem(0)->text(), "Database Table");
    EXPECT_EQ(d.ValueList->horizontalHeaderItem(1)->text(), "Block of Data to Import");
    ASSERT_EQ(d.ValueList->rowCount(), 4);
    EXPECT_EQ(d.ValueList->item(0, 1)->text(), "Lith Type");
    EXPECT_EQ(d.ValueList->item(1, 1)->text(), "Locations");
    EXPECT_EQ(d.ValueList->item(2, 1)->text(), "");
    EXPECT_EQ(list_items(*d.ListBox1), (strings{"Geology", "Notes"}));

    // "Geology" dragged from the list onto Lithology.
    d.ListBox1->setCurrentRow(0);
    drop_on_row(d, 2, "list-box");
    EXPECT_EQ(d.ValueList->item(2, 1)->text(), "Geology");
    EXPECT_EQ(list_items(*d.ListBox1), strings{"Notes"});
    // Locations dragged from its row onto Point: the row moves, Point had nothing.
    ASSERT_TRUE(d.ValueListMouseDown(1));
    drop_on_row(d, 3, "value-list");
    EXPECT_EQ(mapping.mapped_entries(), (strings{"Lith Type=Lith Type", "Lithology=Geology", "Point=Locations"}));

    // A row dragged onto the list goes back to it.
    {
        ASSERT_TRUE(d.ValueListMouseDown(2));
        QMimeData data;
        data.setData("application/x-orvane-import-block", "value-list");
        const QPoint at = d.ListBox1->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.ListBox1->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.ListBox1->viewport(), &drop);
        EXPECT_EQ(d.ValueList->item(2, 1)->text(), "");
        EXPECT_EQ(list_items(*d.ListBox1), (strings{"Notes", "Geology"}));
        d.ListBox1->setCurrentRow(1);
        d.ValueListDragDrop(2, true);
    }
    // Double click and Delete send a row's block back to the list.
    d.ValueList->setCurrentCell(3, 1);
    d.ValueListDblClick();
    d.ValueList->setCurrentCell(0, 1);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(d.ValueList, &release);
    EXPECT_EQ(mapping.mapped_entries(), strings{"Lithology=Geology"});
    EXPECT_EQ(list_items(*d.ListBox1), (strings{"Notes", "Locations", "Lith Type"}));

    d.btnClear->click();
    EXPECT_TRUE(mapping.mapped_entries().empty());
    EXPECT_EQ(d.ListBox1->count(), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(d.ValueList->item(r, 1)->text(), "") << r;
}

TEST(ImportBlockMapperDialog, OkGivesTheMappedRowsAndCancelKeepsTheTable)
{
    install_exchange_forms();
    struct run_case {
        int result;
        bool accepted;
        strings table;
    };
    const run_case cases[] = {
        {QDialog::Accepted, true, {"Lith Type=Lith Type", "Location=Locations", "Lithology=Geology"}},
        {QDialog::Rejected, false, block_table},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.result);
        widgets_hooks().run_modal_form = [&](QDialog& form) {
            auto& d = dynamic_cast<TdlgImportBlockMapper&>(form);
            d.ListBox1->setCurrentRow(0);
            d.ValueListDragDrop(2, true);
            return c.result;
        };
        strings table = block_table;
        EXPECT_EQ(map_import_blocks(table, found_blocks), c.accepted);
        EXPECT_EQ(table, c.table);
    }
    widgets_hooks().run_modal_form = nullptr;
    unregister_routine(routine::show_import_block_mapper.name);
    unregister_routine(routine::open_export_file.name);
}

} // namespace
