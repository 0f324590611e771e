#pragma once
// What the exchange forms hand the import and export runs below them: the
// LAS import dialog, the block mapper, the Strivex export dialog and import
// wizard, the Excel location form and the open dialog of the imports.
void register_exchange_ui();
