#include "boreholedb/data_module.h"

#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/settings_store.h"

std::unique_ptr<Tdm> dm;

namespace {
// The base address of the maker's online help pages.
constexpr const char* online_help_address = "https://help.quenmark.example/orvane2006/";
} // namespace

Tdm::Tdm()
{
    open_settings();
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->help_folder_text = help_folder();
    global_obj->online_help_base = online_help_address;
    global_obj->SetProjectFolder(read_setting_string("GENERAL", "PROJECT_FOLDER"));
}

Tdm::~Tdm() { global_obj.reset(); }
