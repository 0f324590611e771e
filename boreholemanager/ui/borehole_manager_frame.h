#pragma once
// The Borehole Manager frame TBM on the main window's Borehole Manager
// page: the borehole list on the left, on the right the Location page and
// one data tab per TabSheet row of the data dictionary. Every control
// follows the data module's borehole list Tdm.qLocation, whose current
// row is the current borehole of the program.
#include <QWidget>

#include <string>
#include <vector>

#include "core/observer.h"
#include "core/ui/hosted_frames.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolBar;
class TAbstractDbWex;
struct bm_action_def;
class db_sheet_view;

class TBM : public QWidget, public borehole_manager_frame_host, public IObserver {
    Q_OBJECT
public:
    explicit TBM(QWidget* parent);
    ~TBM() override;

    QWidget* widget() override { return this; }
    void FormCloseQuery(bool& can_close) override { CloseQuery(can_close); }
    // The action list as one menu: the main window finds every action of
    // its Borehole Manager menus and tool buttons there by name.
    QList<QMenu*> main_menus() override { return {ActionList}; }
    void dsBoreholeStateChange() override;

    // Asks to save every pending edit, the Location row first, then each
    // page's sheet in page order; every question is asked even after a
    // Cancel, which sets can_close to false.
    void CloseQuery(bool& can_close);
    // A new current borehole: the stored name and id, and the page.
    void dsBoreholeDataChange();
    // Shows lblNeedsXYZCalc exactly when the current borehole needs its
    // coordinates computed (the data module's change callback).
    void XyzFlagChanged();
    // Re-opens the project database; a failure is reported and the
    // database stays closed, with a retry offered. True when it opened.
    bool ReopenDatabase();
    void BuildTabs();
    void BuildOptionalFieldEditors();
    void RebuildOptionalFieldEditors();
    void ShowOptionalFields(bool show);
    void ShowLocationPreview();
    void RefreshDataTab(int page);
    void SaveSheetColumns(const std::string& table_name);
    // The first page whose caption is the text exactly, or -1.
    int FindPageByCaption(const std::string& caption) const;
    // The first database sheet of the page and its view, or null.
    TAbstractDbWex* page_sheet(int page) const;
    db_sheet_view* page_view(int page) const;
    // Shows or hides the page's tab (the tab view dialog's switch).
    void SetTabVisible(int page, bool visible);
    // Fills the borehole list from Tdm.qLocation.
    void refresh_borehole_list();
    // A re-opened project (the data module's observers).
    void Update(IInterface* subject) override;

    // The list's handlers.
    void dbgBoreListCellClick(int row, int column);
    void dbgBoreListKeyPress(int key);
    void Splitter1Moved();
    void cbxShowOptFieldsClick();
    void pmiViewOptionalFieldsClick();
    void pmiTabViewClick();
    void pmiResetTabsClick();
    void pmiResetTabColumnsClick();
    // Whether a right click at y (page control coordinates) may show the
    // tab menu: only on the tab strip.
    bool tab_menu_allowed(int y) const;

    QGroupBox* DrillnestGroupBox = nullptr;
    QTableWidget* dbgBoreList = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* LocationPage = nullptr;
    QGroupBox* HeaderGroupBox = nullptr;
    QGroupBox* CommentsGroupBox = nullptr;
    QPlainTextEdit* dbmemBhComments = nullptr;
    QScrollArea* pnlLocationEdits = nullptr;
    QGroupBox* RequiredGroupBox = nullptr;
    QGroupBox* OptionalGroupBox = nullptr;
    QCheckBox* cbxShowOptFields = nullptr;
    QLabel* SymbolImage = nullptr;
    QLabel* lblNeedsXYZCalc = nullptr;
    QToolBar* ToolBar1 = nullptr;
    // Every action of the list, in the list's order (no control shows it).
    QMenu* ActionList = nullptr;
    QMenu* pmLocationOptions = nullptr;
    QAction* pmiViewOptionalFields = nullptr;
    QAction* pmiChooseOptionalFields = nullptr;
    QMenu* pmTabView = nullptr;
    QAction* pmiTabView = nullptr;
    QAction* pmiResetTabs = nullptr;
    QAction* pmiResetTabColumns = nullptr;
    // An auto-check action, initially unchecked.
    QAction* ShowXYZValues_ = nullptr;

    // Project database maintenance (ui/frame_maintenance.cpp).
    void CreateEmptyDB_Execute();
    void Backup_Execute();
    // The chosen backup (folder and name), empty when none was chosen.
    std::string choose_backup_to_restore();
    void RestoreDatabase_Execute();
    void SaveAs_Execute();
    void RefreshDatabaseExecute();
    // Data checks, XYZ computation and reports (ui/frame_data_checks.cpp).
    void CheckDatabase_Execute();
    void CheckDatabaseFull_Execute();
    void CheckTotalDepths(std::vector<std::string>& report, bool fix);
    void AdjustTotalDepths(bool showReport);
    void Statistics_Execute();
    void BhSummary_Execute();
    void ClosestPoint_Execute();
    void CalculateXYZValues_Execute();
    void CalculateXYZValuesCurrent_Execute();
    void SetProjLimits_Execute();
    void enable_all_Execute();
    void disable_all_Execute();
    // Import and export runs (ui/data_converter_form.cpp).
    void RunImport(const std::string& command, const std::string& status_text);
    void RunExport(const std::string& command, const std::string& status_text);
    void AskBackup();
    void RunLasImport();
    void RunLasBulkImport();
    void export_bh_Execute();
    void export_xml_Execute();
    // The actions of these commands, by their names (new_project_, ...).
    QAction* maintenance_action(const std::string& name) const;
    // The action list (ui/frame_actions.cpp): every action of the list
    // by its name; those made above keep their handlers and take the
    // list's caption, hint and category.
    void create_action_list();
    void run_action(const bm_action_def& def);
    QAction* frame_action(const std::string& name) const { return maintenance_action(name); }
    void edit_Execute();
    void delete_Update();
    void delete_Execute();
    void EditData_Execute();
    void SelectByLocation_Execute();
    void FilterByLocation_Execute();
    // TdlgSelectBoreholes in select or filter mode.
    void select_boreholes(bool select_mode);
    void import_tobin_wcs_Execute();
    void pdata_import_colog_Execute();
    void strat_fill_Execute();
    // New and deleted boreholes, the symbol, the optional fields
    // (ui/frame_boreholes.cpp).
    void btnNewLogClick();
    void btnDeleteLogClick();
    void SymbolImageDblClick();
    void pmiChooseOptionalFieldsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_location_page();
    void add_required_edit(const char* field, const char* caption, int left, int top, int width);
    void bind_edit(QLineEdit* edit, const std::string& field);
    void show_location_values();
    void post_location_edit();
    void go_to_list_row(int row);
    void toggle_enabled(int row);
    void on_page_changed(int page);
    void register_routines();
    void create_maintenance_actions();
    void register_maintenance_routines(bool on);

    int optional_full_height_ = 25;
    bool filling_ = false;
    // The edits bound to Location fields.
    std::vector<std::pair<QLineEdit*, std::string>> bound_edits_;
};
