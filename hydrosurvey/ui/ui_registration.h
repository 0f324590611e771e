#pragma once
// What the hydrology forms hand the hydrology commands below them: the
// drawdown form, the line picker of the seismic map and the main menu's
// land-grid run.
void register_hydrosurvey_ui();
