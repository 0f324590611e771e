#include "plotwindow/ui/symbol_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "widgets/editor_platform.h"
#include "core/message_box.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/ui/colour_button.h"
#include "plotwindow/ui/library_grid.h"

namespace {
constexpr int last_symbol = 325;
constexpr int symbol_cell_size = 34, symbol_cell_pitch = 35;
constexpr int symbol_preview_size = 96;
} // namespace

TSymbolDialog::TSymbolDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select Symbol");
    resize(520, 420);
    auto* outer = new QHBoxLayout(this);
    grid_ = new library_grid(last_symbol, symbol_cell_size, symbol_cell_pitch,
                             [this](QPainter& p, const QRect& r, int n) { draw_symbol_cell(p, r, n); }, this);
    grid_->on_select = [this](int n) { GridSelectCell(n); };
    grid_->on_hover = [this](int n) { GridMouseMove(n); };
    outer->addWidget(grid_, 1);

    auto* side = new QVBoxLayout;
    preview_ = new QLabel(this);
    preview_->setObjectName("PreviewImage");
    preview_->setFixedSize(symbol_preview_size, symbol_preview_size);
    side->addWidget(preview_);
    number_ = new QLabel(this);
    number_->setObjectName("SymbolNumber");
    number_->setAlignment(Qt::AlignCenter);
    side->addWidget(number_);
    under_mouse_ = new QLabel(this);
    under_mouse_->setObjectName("DefaultSymbol");
    under_mouse_->setAlignment(Qt::AlignCenter);
    side->addWidget(under_mouse_);
    colour_panel_ = new QGroupBox("Color", this);
    colour_panel_->setObjectName("ColorPanel");
    auto* colour_layout = new QVBoxLayout(colour_panel_);
    colour_button_ = new colour_button("SymbolColor", colour_panel_);
    // A new colour redraws the grid and the preview.
    colour_button_->on_click = [this] {
        grid_->viewport()->update();
        UpdateSym();
    };
    colour_layout->addWidget(colour_button_);
    side->addWidget(colour_panel_);
    side->addStretch(1);
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    side->addWidget(ok);
    side->addWidget(cancel);
    outer->addLayout(side);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSymbolDialog::~TSymbolDialog() = default;

int32_t TSymbolDialog::colour() const { return colour_button_->colour(); }
void TSymbolDialog::set_colour(int32_t colour) { colour_button_->set_colour(colour); }
void TSymbolDialog::show_colour_panel(bool show) { colour_panel_->setVisible(show); }

void TSymbolDialog::OpenLibrary(const std::string& file_name)
{
    file_name_ = file_name;
    library_.reset();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec)) {
        message_box(dialog_kind::error, "Quenmark symbol file [" + file_name + "] doesn't exist.");
        return;
    }
    try {
        library_ = std::make_unique<symbol_object>(file_name);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    setWindowTitle(QString::fromStdString("Select Symbol - " + file_name));
    grid_->viewport()->update();
    UpdateSym();
}

void TSymbolDialog::draw_symbol_cell(QPainter& canvas, const QRect& rect, int number)
{
    if (!library_ || number < 0 || number > last_symbol) return;
    try {
        library_->load_symbol(number);
        library_->draw(canvas, colour(), 20, rect.left(), rect.top(), rect.left() + rect.width(),
                       rect.top() + rect.height(), true);
    } catch (const std::exception&) {
        // A record past the end of a short library shows an empty cell.
    }
}

void TSymbolDialog::UpdateSym()
{
    number_->setText(QString::number(current));
    QImage image(symbol_preview_size, symbol_preview_size, QImage::Format_RGB32);
    image.fill(window_background_colour());
    {
        QPainter p(&image);
        draw_symbol_cell(p, image.rect(), current);
    }
    preview_->setPixmap(QPixmap::fromImage(image));
}

void TSymbolDialog::FormResize()
{
    grid_->layout_cells(width());
    grid_->select_number(current);
}

void TSymbolDialog::GridSelectCell(int number)
{
    if (number < 1 || number > last_symbol) return;
    current = number;
    UpdateSym();
}

void TSymbolDialog::GridMouseMove(int number) { under_mouse_->setText(QString::number(number)); }

void TSymbolDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormResize();
    UpdateSym();
}

void TSymbolDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

bool show_symbol_dialog(std::string& file_name, int32_t& number, int32_t& colour, bool colour_panel)
{
    TSymbolDialog dialog(QApplication::activeWindow());
    dialog.current = number;
    dialog.set_colour(colour);
    dialog.OpenLibrary(file_name);
    dialog.show_colour_panel(colour_panel);
    if (run_modal_form(dialog) != QDialog::Accepted) return false;
    file_name = dialog.file_name();
    number = dialog.current;
    colour = dialog.colour();
    return true;
}
