/*
 * Registers the section locator form first, then the contact picker form.
 */
#include "diagramprograms/ui/ui_registration.h"

#include "diagramprograms/ui/pick_form.h"
#include "diagramprograms/ui/secloc_form.h"

void register_diagramprograms_ui()
{
    register_secloc_form();
    register_pick_form();
}
