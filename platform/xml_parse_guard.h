#pragma once
// Parsing XML that comes from outside: while a guard lives, libxml2 loads
// no external entity or DTD that a document names, and the parse's first
// error (its text and line) is kept for the caller's message.
#include <string>

#include <libxml/parser.h>

class xml_parse_guard {
public:
    xml_parse_guard();
    ~xml_parse_guard();
    xml_parse_guard(const xml_parse_guard&) = delete;
    xml_parse_guard& operator=(const xml_parse_guard&) = delete;

    // Stops keeping errors (a validation that follows collects its own).
    void stop_recording();

    std::string message;
    long line = 0;

private:
    static void record(void* context, xmlError* error);

    xmlExternalEntityLoader previous_;
};
