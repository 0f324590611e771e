#pragma once
// TSX2BHWizFrm ("Strivex Import"): the four pages of a Strivex data-file
// import (the data files, the template and keyword files, the mapping of
// the template's entities to borehole tables, the run with its status
// list) over one TSXImporter.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
class TSXImporter;

class TSX2BHWizFrm : public QDialog {
    Q_OBJECT
public:
    explicit TSX2BHWizFrm(QWidget* owner = nullptr);
    ~TSX2BHWizFrm() override;

    void FormShow();
    void AddStatus(const std::string& text);
    void NextBtnClick();
    void BackBtnClick();
    void CloseBtnClick();
    // Shows the page with its titles and buttons.
    void SetPage(int page);
    void UpdateButtons();

    // The files page.
    void SelectBtnClick();
    void ClearBtnClick();
    void SelectAllBtnClick();
    void AddFiles(const std::vector<std::string>& files);
    const std::vector<std::string>& files() const { return files_; }
    // The template page.
    void TemplateBtnClick();
    void KeywordBtnClick();
    void SetTemplateFile(const std::string& file);
    void SetKeywordFile(const std::string& file);

    // The configure pages.
    void FillConfigurePages();
    // Selecting a cell of a mapping grid: the grid's drop-down over it.
    void GridSelectCell(QTableWidget* grid, int row, int column);
    // Leaving the drop-down: its text into the current cell.
    void DropDownExit(QTableWidget* grid);
    void ETGridSelectRow(int row);
    // Choosing a field for the current Edit-Text row.
    void cbxFieldsChange(const std::string& field);
    void ETRadioClick();
    void LLRbClick();
    void SymbolImageClick();
    void DrawSymbol();

    void RunImport();
    int boreholes_added() const { return boreholes_added_; }
    TSXImporter& importer() { return *importer_; }

    void done(int result) override;

    QPushButton *CloseBtn = nullptr, *BitBtn2 = nullptr, *BackBtn = nullptr, *NextBtn = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel *MainTitleLbl = nullptr, *SecondaryTitleLbl = nullptr;
    QTabWidget* WizardPC = nullptr;
    QWidget *InputTs = nullptr, *TemplateTS = nullptr, *ConfigureTs = nullptr, *CreateTs = nullptr;
    QPushButton *SelectBtn = nullptr, *ClearBtn = nullptr, *SelectAllBtn = nullptr;
    QListWidget* FilesLb = nullptr;
    QLineEdit *TemplateEd = nullptr, *KeywordEd = nullptr;
    QToolButton *TemplateBtn = nullptr, *KeywordBtn = nullptr;
    QTabWidget* ImportPC = nullptr;
    QRadioButton *CartesanRb = nullptr, *LLRb = nullptr;
    QLabel* SymbolImage = nullptr;
    QRadioButton *ETIgnoreRb = nullptr, *ETCommentsRb = nullptr, *ETMapRb = nullptr;
    QTableWidget* ETGrid = nullptr;
    QComboBox* cbxFields = nullptr;
    QRadioButton *SrvHorzRb = nullptr, *SrvVertRb = nullptr;
    QComboBox *LithCmb = nullptr, *StratCmb = nullptr;
    QLineEdit* TermEd = nullptr;
    QTableWidget *GeoChemGrd = nullptr, *GeoPhysGrd = nullptr, *TadpoleGrd = nullptr;
    QComboBox *GeoChemCmb = nullptr, *GeoPhysCmb = nullptr, *TadpoleCmb = nullptr;
    QListWidget *SymbolClb = nullptr, *TextClb = nullptr, *BitmapClb = nullptr;
    QPlainTextEdit* StatusMem = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* drop_down_of(QTableWidget* grid) const;
    std::string cell_text(QTableWidget* grid, int row, int column) const;
    void set_cell(QTableWidget* grid, int row, int column, const std::string& text);

    bool ll_message_pending_ = true;
    int32_t symbol_ = 1, colour_ = 0;
    int boreholes_added_ = 0;
    std::vector<std::string> files_;
    std::string template_file_, keyword_file_;
    bool template_default_ = true;
    std::unique_ptr<TSXImporter> importer_;
};

// Registers the wizard as the run_strivex_import routine (STRIVEX_2_BM).
void install_sx_import_wizard();
