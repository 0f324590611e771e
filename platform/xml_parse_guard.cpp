/*
 * For as long as a guard exists, makes libxml2 refuse external entities and keeps the first parse
 * error; its destructor puts the previous entity loader back.
 */
#include "platform/xml_parse_guard.h"

#include <libxml/xmlerror.h>

namespace {
xmlParserInputPtr refuse_entity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }
} // namespace

xml_parse_guard::xml_parse_guard()
    : previous_(xmlGetExternalEntityLoader())
{
    xmlSetExternalEntityLoader(refuse_entity);
    // libxml2 hands this pointer back to record, so the guard must stay at the same address while
    // recording.
    xmlSetStructuredErrorFunc(this, record);
}

xml_parse_guard::~xml_parse_guard()
{
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetExternalEntityLoader(previous_);
}

void xml_parse_guard::stop_recording() { xmlSetStructuredErrorFunc(nullptr, nullptr); }

void xml_parse_guard::record(void* context, xmlError* error)
{
    auto* self = static_cast<xml_parse_guard*>(context);
    // Warnings are skipped, and a message already held is kept, since later errors often just
    // follow from the first.
    if (error == nullptr || error->level < XML_ERR_ERROR || !self->message.empty()) return;
    std::string text = error->message != nullptr ? error->message : "malformed XML";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    self->message = text;
    self->line = error->line;
}
