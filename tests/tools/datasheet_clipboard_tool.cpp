// Copies a datasheet block to the system clipboard or pastes the
// clipboard into a grid, for the test that reads and fills the clipboard
// with xclip.
//   datasheet_clipboard_tool copy
//       copies a 2 x 2 block holding "1,234" (the comma as the thousand
//       separator), "a", an empty cell and "x", prints "ready" and serves
//       the clipboard until another program takes it over (or 60 s pass).
//   datasheet_clipboard_tool paste
//       pastes the clipboard at column 2, row 2 of a 6 x 6 grid and
//       prints every non-empty data cell as "column,row=text".
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <iostream>
#include <string>

#include "core/number_text.h"
#include "datasheet/grid_operations.h"
#include "datasheet/ui/grid_dialogs.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    set_locale_separators({".", ","});
    install_grid_operation_hooks();
    const std::string mode = argc > 1 ? argv[1] : "";
    datasheet_grid grid(6, 6);
    if (mode == "copy") {
        grid.SetCell(2, 2, "1,234");
        grid.SetCell(3, 2, "a");
        grid.SetCell(3, 3, "x");
        grid.Selection = {2, 2, 3, 3};
        copy_grid_block(grid);
        std::cout << "ready" << std::endl;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &app, [&app] { app.quit(); });
        QTimer::singleShot(60000, &app, &QApplication::quit);
        return app.exec();
    }
    if (mode == "paste") {
        grid.Selection = {2, 2, 2, 2};
        paste_clipboard_into_grid(grid);
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 1; c < grid.ColCount(); ++c)
                if (!grid.Cell(c, r).empty()) std::cout << c << "," << r << "=" << grid.Cell(c, r) << "\n";
        return 0;
    }
    std::cerr << "usage: datasheet_clipboard_tool copy|paste\n";
    return 2;
}
