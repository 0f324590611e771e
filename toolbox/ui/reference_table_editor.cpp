#include "toolbox/ui/reference_table_editor.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "core/message_box.h"
#include "core/settings_store.h"
#include "widgets/ui_platform.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

table_rows parse_tab_table(const std::string& text)
{
    table_rows rows;
    for (const std::string& line : split_lines(text)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::string tab_table_text(const table_rows& rows)
{
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + row[i];
        out += "\r\n";
    }
    return out;
}

TDataEditorForm::TDataEditorForm(const std::string& file, QWidget* parent) : QDialog(parent), file_(file)
{
    setWindowTitle(QString::fromStdString(file));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(this);
    grid_->horizontalHeader()->setVisible(false);
    layout->addWidget(grid_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
    auto* add_row = buttons->addButton("Add Row", QDialogButtonBox::ActionRole);
    connect(add_row, &QPushButton::clicked, this, [this] { grid_->insertRow(grid_->rowCount()); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    show_rows(parse_tab_table(decode_file_text(bytes.str())));
    resize(720, 480);
}

void TDataEditorForm::show_rows(const table_rows& rows)
{
    size_t columns = 0;
    for (const auto& r : rows) columns = std::max(columns, r.size());
    grid_->setRowCount(static_cast<int>(rows.size()));
    grid_->setColumnCount(static_cast<int>(columns));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grid_->setItem(static_cast<int>(r), static_cast<int>(c),
                           new QTableWidgetItem(QString::fromStdString(rows[r][c])));
}

table_rows TDataEditorForm::rows() const
{
    table_rows out;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        std::vector<std::string> row;
        int last = -1;
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (grid_->item(r, c) && !grid_->item(r, c)->text().isEmpty()) last = c;
        for (int c = 0; c <= last; ++c)
            row.push_back(grid_->item(r, c) ? grid_->item(r, c)->text().toStdString() : std::string());
        out.push_back(std::move(row));
    }
    return out;
}

bool TDataEditorForm::save()
{
    const std::string failure = write_file_safely(file_, tab_table_text(rows()));
    if (failure.empty()) return true;
    message_box(dialog_kind::error, "Cannot create file \"" + file_ + "\". " + failure);
    return false;
}

void edit_reference_table(const std::string& key, int flag)
{
    (void)flag;
    if (key == "LITHOLOGY_TYPE_TABLE" || key == "STRATIGRAPHY_TYPE_TABLE" || key == "CONSTRUCTION_TYPE_TABLE" ||
        key == "PATTERN_TABLE" || key == "SYMBOL_TABLE") {
        message_box(dialog_kind::information, "The editor of " + key + " is not available in this build.");
        return;
    }
    if (!display_is_visible()) return;
    std::string file = read_setting_string("TABLES", key);
    if (file.empty() || !std::ifstream(file)) {
        const QString chosen = QFileDialog::getOpenFileName(nullptr, "Select Table ...", QString::fromStdString(file),
                                                            "Tables (*.tab);;All Files (*)");
        if (chosen.isEmpty()) return;
        file = chosen.toStdString();
        settings_store->write_string("TABLES", key, file);
    }
    TDataEditorForm form(file);
    form.exec();
}
