/*
 * Turns the project database into an XML document and a matching schema, both built as text in
 * memory before ExportXml hands them to write_file_safely. BuildExportLists walks the dictionary
 * and settles which columns go out; WriteXml selects those, and WriteSchema applies the same tests
 * to the dictionary again, so a change to the selection belongs in both. Tables with a BhId are
 * read side by side and merged under their Location row, the others one after another at the root.
 * The dictionary's data sets are shared cursors that these functions move. Failures travel as
 * exceptions up to ExportXml, which returns an io_error.
 */
#include "boreholedb/xml_export.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/sheet_queries.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"
#include "platform/safe_file_write.h"

namespace {

constexpr const char* schema_namespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* instance_namespace = "http://www.w3.org/2001/XMLSchema-instance";

// A document built through libxml2's text writer in memory.
class xml_text {
public:
    xml_text() : buffer_(xmlBufferCreate()), writer_(buffer_ ? xmlNewTextWriterMemory(buffer_, 0) : nullptr)
    {
        if (!writer_) throw std::runtime_error("The XML writer could not be created.");
    }
    ~xml_text()
    {
        // The writer goes first because freeing it flushes its pending output into the buffer,
        // which must still exist then.
        if (writer_) xmlFreeTextWriter(writer_);
        if (buffer_) xmlBufferFree(buffer_);
    }
    xml_text(const xml_text&) = delete;
    xml_text& operator=(const xml_text&) = delete;

    // Markup as it stands.
    void raw(const std::string& text) { check(xmlTextWriterWriteRaw(writer_, to_xml(text))); }
    // The writer keeps no account of tags written this way, so a caller that opens an element with
    // line() has to close it with line() as well.
    void line(const std::string& text) { raw(text + "\r\n"); }
    // One element with its text, escaped, on a line of its own.
    void element(const std::string& name, const std::string& text)
    {
        check(xmlTextWriterStartElement(writer_, to_xml(name)));
        check(xmlTextWriterWriteString(writer_, to_xml(text)));
        check(xmlTextWriterEndElement(writer_));
        raw("\r\n");
    }
    std::string text()
    {
        // The writer holds output back in a buffer of its own; without the flush the end of the
        // document could be absent from the copy taken here.
        check(xmlTextWriterFlush(writer_));
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                           static_cast<size_t>(xmlBufferLength(buffer_)));
    }

private:
    // The pointer leads into the argument itself and is good only while that string lives, which
    // is long enough for the calls above that use it at once.
    static const xmlChar* to_xml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
    static void check(int result)
    {
        // libxml2 returns the number of bytes written, or -1 on failure, so zero is a normal
        // result.
        if (result < 0) throw std::runtime_error("The XML text could not be written.");
    }
    // Declared before writer_ because members are initialised in this order and the writer is
    // created from the buffer.
    xmlBufferPtr buffer_;
    xmlTextWriterPtr writer_;
};

std::string now_text()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // Local time without a zone offset, in the form xsd:dateTime takes, such as
    // "2006-05-01T13:45:00": 19 characters and the terminator, well within the array.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// A stored date-time ("2006-05-01 13:45:00", or a date alone) in the form
// of the generated attribute.
std::string date_time_text(const std::string& stored)
{
    // "2006-05-01" becomes "2006-05-01T00:00:00" and "2006-05-01 13:45:00" becomes
    // "2006-05-01T13:45:00". Text without dashes at positions 4 and 7 passes through unchanged, as
    // does one that already has its "T".
    std::string text = stored;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        if (text.size() == 10) return text + "T00:00:00";
        if (text[10] == ' ') text[10] = 'T';
    }
    return text;
}

std::string value_text(const db_statement& q, int c, const std::string& kind)
{
    if (kind == "Boolean") {
        // A Boolean column may hold words or numbers, so the storage of the single value decides
        // how it is read. Either way the document gets "1" or "0", which an XML schema boolean
        // accepts.
        if (q.stored_as(c) == db_statement::storage::text) return text_means_true(q.text(c)) ? "1" : "0";
        return q.integer(c) != 0 ? "1" : "0";
    }
    if (kind == "Datetime") return date_time_text(q.text(c));
    return q.text(c);
}

void write_xml_fields(xml_text& out, const db_statement& row, const std::vector<std::string>& kinds)
{
    for (int c = 0; c < row.column_count(); ++c) {
        // A null gives no element at all, which keeps it apart from an empty text, whose element
        // is written without content.
        if (row.is_null(c)) continue;
        // kinds runs parallel to the selected columns, since BuildExportLists fills it together
        // with field_list. A column beyond its end gets an empty kind and is written as plain
        // text.
        out.element(row.column_name(c), value_text(row, c, c < static_cast<int>(kinds.size()) ? kinds[c] : ""));
    }
}

// An open statement and its place in the merge: has_row tells that the statement stands on a row
// not yet written, and borehole_column is the index of BhId, or -1 until it is found.
struct table_query {
    const TTableItem* item;
    db_statement statement;
    bool has_row = false;
    int borehole_column = -1;
};

// Writes the rows of one borehole and leaves the statement on the first row of another. With BhId
// values 1, 1, 2, the call for borehole 1 writes two rows and the call for 2 starts at the third.
// This needs the table and Location in the same ascending BhId order, as the cursor never goes
// back.
void write_xml_child_rows(xml_text& out, table_query& table, int64_t borehole)
{
    while (table.has_row && table.statement.integer(table.borehole_column) == borehole) {
        out.line("<" + table.item->table_name + ">");
        write_xml_fields(out, table.statement, table.item->kinds);
        out.line("</" + table.item->table_name + ">");
        table.has_row = table.statement.next_row();
    }
}

void write_xml_rows(xml_text& out, table_query& table)
{
    for (; table.has_row; table.has_row = table.statement.next_row()) {
        out.line("<" + table.item->table_name + ">");
        write_xml_fields(out, table.statement, table.item->kinds);
        out.line("</" + table.item->table_name + ">");
    }
}

db_statement open_table(db_connection& connection, const TTableItem& item)
{
    std::string sql = "SELECT " + item.field_list + " \r\nFROM " + bracketed_sql_name(item.table_name) + " ";
    // The merge in WriteXml rests on this order. The 1 stands for the first selected column, which
    // settles the order of rows within one borehole.
    if (item.has_borehole) sql += "\r\n ORDER BY [BhId], 1 ";
    db_statement q = connection.prepare(sql);
    if (!q.valid()) throw std::runtime_error(item.table_name + ": " + connection.last_error());
    return q;
}

// The schema's name of a kind: the shipped kinds give theirs with the
// prefix "xs:", which this schema does not declare.
std::string xsd_type_name(const std::string& xsd_name)
{
    // Searching at position 0 matches a leading prefix alone: "xs:int" gives "int", and a name
    // without the prefix is kept. The caller puts "xsd:" in front.
    return xsd_name.rfind("xs:", 0) == 0 ? xsd_name.substr(3) : xsd_name;
}

// Completes an element whose start tag WriteSchema has left open after the name and minOccurs.
// Each branch must therefore end the tag, either with "/>" or with ">", a simpleType and the
// closing tag. Both sets have to stand on the right record beforehand.
void write_xsd_field_type(xml_text& out, const memory_data_set& field, const memory_data_set& type)
{
    // Tested before the column's kind, so an autonumber column is an int here whatever type the
    // dictionary gives it.
    if (field.boolean("IsAutoInc")) {
        out.line("od:jetType=\"autonumber\" od:sqlSType=\"int\" od:autoUnique=\"yes\" type=\"xsd:int\"/>");
        return;
    }
    const std::string kind = field.text("ColType");
    const std::string xsd = xsd_type_name(type.text("XsdName"));
    if (xsd == "string") {
        out.line("od:jetType=\"" + type.text("JetName") + "\" od:sqlSType=\"" + type.text("SQLName") + "\">");
        out.line("<xsd:simpleType>");
        out.line("<xsd:restriction base=\"xsd:string\">");
        // A Memo gets a fixed limit, whereas other string kinds take theirs from the field's Size:
        // a Size of 50 gives maxLength 50.
        out.line(kind == "Memo" ? "<xsd:maxLength value=\"536870910\"/>"
                                : "<xsd:maxLength value=\"" + std::to_string(field.integer("Size")) + "\"/>");
        out.line("</xsd:restriction>");
        out.line("</xsd:simpleType>");
        out.line("</xsd:element>");
    } else if (kind == "Blob") {
        out.line("od:jetType=\"oleobject\" od:sqlSType=\"image\">");
        out.line("<xsd:simpleType>");
        out.line("<xsd:restriction base=\"xsd:base64Binary\">");
        out.line("<xsd:maxLength value=\"1476395008\"/>");
        out.line("</xsd:restriction>");
        out.line("</xsd:simpleType>");
        out.line("</xsd:element>");
    } else {
        out.line("od:jetType=\"" + type.text("JetName") + "\" od:sqlSType=\"" + type.text("SQLName") +
                 "\" type=\"xsd:" + xsd + "\"/>");
    }
}

// Reads the current record, so the set must be positioned first.
bool shipped(const memory_data_set& set) { return set.boolean("IsOV"); }

// Whether rows of a table of that name nest in the table's elements.
bool nests_in(const std::vector<TfkTables>& foreign_keys, const std::string& name, const std::string& table)
{
    for (const TfkTables& key : foreign_keys)
        if (key.related_table == table && key.table_name == name) return true;
    return false;
}

} // namespace

// Works in two passes, because whether a column is left out depends on foreign keys of tables that
// may come later in the dictionary. The first pass gathers names, kinds and keys; the second
// builds the field lists.
void BuildExportLists(TdmDict& dict, std::vector<TfkTables>& foreign_keys, std::vector<TTableItem>& tables,
                      bool shipped_only)
{
    foreign_keys.clear();
    tables.clear();
    std::vector<std::vector<std::string>> columns;
    memory_data_set& table = dict.cdTable;
    table.open();
    for (table.first(); !table.eof(); table.next()) {
        if (shipped_only && !shipped(table)) continue;
        std::vector<std::string> names;
        TTableItem item;
        item.table_name = table.text("TableName");
        // The result is dropped on purpose: the call is made for the error it raises on a name
        // that cannot go into SQL, before any query is built.
        bracketed_sql_name(item.table_name);
        // Has to follow each move of cdTable, so that the loop below reads the fields of the table
        // now current.
        dict.RefreshDataSet(dict.cdField);
        memory_data_set& field = dict.cdField;
        for (field.first(); !field.eof(); field.next()) {
            if (shipped_only && !shipped(field)) continue;
            const std::string name = field.text("FieldName");
            names.push_back(name);
            item.kinds.push_back(field.text("ColType"));
            if (same_text_ci(name, "BhId")) item.has_borehole = true;
            if (field.boolean("IsForeignKey")) {
                dict.cdForeignTable.open();
                TdmDict::LocateById(dict.cdForeignTable, field.integer("ForeignTableId"));
                // Standing at the end after the search means the related table was not found; the
                // column is still exported, but no key is recorded.
                if (!dict.cdForeignTable.eof())
                    foreign_keys.push_back({item.table_name, dict.cdForeignTable.text("TableName")});
            }
        }
        // A table left without columns is dropped. Both lists grow together here, so the same
        // index finds a table and its column names in the second pass.
        if (!names.empty()) {
            columns.push_back(std::move(names));
            tables.push_back(std::move(item));
        }
    }
    std::stable_sort(foreign_keys.begin(), foreign_keys.end(), [](const TfkTables& a, const TfkTables& b) {
        return upper_case(a.related_table + a.table_name) < upper_case(b.related_table + b.table_name);
    });
    for (size_t t = 0; t < tables.size(); ++t) {
        TTableItem& item = tables[t];
        std::vector<std::string> kinds;
        for (size_t c = 0; c < columns[t].size(); ++c) {
            if (nests_in(foreign_keys, columns[t][c], item.table_name)) continue;
            item.field_list += (item.field_list.empty() ? "" : ", ") + bracketed_sql_name(columns[t][c]);
            // Kinds are copied under the same test as the names. If the second of three columns is
            // left out, field_list names the first and third and kinds holds their two entries,
            // which keeps both in step with the statement's columns.
            kinds.push_back(item.kinds[c]);
        }
        item.kinds = std::move(kinds);
    }
}

std::string WriteXml(const std::string& xml_file, const std::vector<TTableItem>& tables, bool with_schema,
                     db_connection& connection, run_context& context)
{
    std::vector<table_query> queries;
    const TTableItem* location = nullptr;
    for (const TTableItem& item : tables) {
        table_query q{&item, {}, false, -1};
        // The entry points into the caller's list, which must outlive it. Only tables with a
        // borehole column are opened now, because the merge needs them all at once.
        if (item.has_borehole) {
            q.statement = open_table(connection, item);
            q.has_row = q.statement.next_row();
            for (int c = 0; c < q.statement.column_count(); ++c)
                if (same_text_ci(q.statement.column_name(c), "BhId")) q.borehole_column = c;
        }
        if (item.table_name == "Location") location = &item;
        queries.push_back(std::move(q));
    }
    xml_text out;
    out.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    std::string root = std::string("<dataroot xmlns:od=\"urn:schemas-microsoft-com:officedata\" xmlns:xsi=\"") +
                       instance_namespace + "\"  ";
    // Only the file name is given, without its folder, so the reference holds as long as both
    // files stay together. ExportXml derives the schema's path by the same change of extension.
    if (with_schema)
        root += "xsi:noNamespaceSchemaLocation=\"" +
                std::filesystem::path(xml_file).filename().replace_extension(".xsd").string() + "\" ";
    out.line(root + "generated=\"" + now_text() + "\">");
    if (!location) throw std::runtime_error("\"Location\" was not selected for export.");

    table_query* boreholes = nullptr;
    // Taken after the list is complete, since adding to the vector could move its entries and
    // leave the pointer dangling.
    for (table_query& q : queries)
        if (q.item == location) boreholes = &q;
    // The boreholes are counted for the progress.
    int borehole_count = 0;
    {
        db_statement count = connection.prepare("SELECT Count(*) FROM [Location]");
        if (count.next_row()) borehole_count = static_cast<int>(count.integer(0));
    }
    int written = 0;
    for (; boreholes->has_row; boreholes->has_row = boreholes->statement.next_row()) {
        const int64_t borehole = boreholes->statement.integer(boreholes->borehole_column);
        out.line("<Location>");
        std::string name;
        for (int c = 0; c < boreholes->statement.column_count(); ++c)
            if (boreholes->statement.column_name(c) == "Name") name = boreholes->statement.text(c);
        context.status("Writing XML for " + name);
        write_xml_fields(out, boreholes->statement, location->kinds);
        // Child rows come after the borehole's own fields and before the Location statement moves
        // on. A table with no rows for this borehole adds nothing.
        for (table_query& q : queries)
            if (q.item != location && q.item->has_borehole) write_xml_child_rows(out, q, borehole);
        out.line("</Location>");
        // written is raised afterwards, so the share counts the boreholes before this one: with
        // four, the steps are 0, 0.25, 0.5 and 0.75.
        context.progress(borehole_count > 0 ? static_cast<double>(written) / borehole_count : 0.0);
        ++written;
    }
    for (table_query& q : queries) {
        if (q.item->has_borehole) {
            // The merge is over, so the borehole statements are let go here; the remaining tables
            // are opened and released one at a time.
            q.statement = db_statement();
            continue;
        }
        q.statement = open_table(connection, *q.item);
        context.status("Writing XML for " + q.item->table_name);
        q.has_row = q.statement.next_row();
        write_xml_rows(out, q);
        q.statement = db_statement();
    }
    out.line("</dataroot>");
    context.status("");
    return out.text();
}

std::string WriteSchema(TdmDict& dict, const std::vector<TfkTables>& foreign_keys, bool shipped_only,
                        run_context& context)
{
    xml_text out;
    out.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    out.line(std::string("<xsd:schema xmlns:xsd=\"") + schema_namespace +
             "\" xmlns:od=\"urn:schemas-microsoft-com:officedata\">");
    out.line("<xsd:element name=\"dataroot\">");
    out.line("<xsd:complexType>");
    out.line("<xsd:sequence>");
    out.line("<xsd:element ref=\"Location\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
    // The tables the document holds at its root, in its order: the tables
    // without a borehole column, which include every related type table.
    std::vector<TfkTables> unused_keys;
    std::vector<TTableItem> tables;
    // Moves the dictionary's cursors, so it has to run before the loop over cdTable below. The
    // keys it returns are ignored in favour of the caller's.
    BuildExportLists(dict, unused_keys, tables, shipped_only);
    std::vector<std::string> named{"Location"};
    for (const TTableItem& t : tables)
        if (!t.has_borehole) named.push_back(t.table_name);
    // Starts at 1 because the reference to Location, the first name, has been written above.
    for (size_t i = 1; i < named.size(); ++i)
        out.line("<xsd:element ref=\"" + named[i] + "\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
    std::string previous;
    for (const TfkTables& key : foreign_keys) {
        // Comparing with the previous key is a shortcut for runs of the same related table; the
        // search in named is what prevents a second reference.
        if (key.related_table == "Location" || key.related_table == previous) continue;
        previous = key.related_table;
        if (std::find(named.begin(), named.end(), key.related_table) != named.end()) continue;
        named.push_back(key.related_table);
        out.line("<xsd:element ref=\"" + key.related_table + "\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
    }
    out.line("</xsd:sequence>");
    out.line("<xsd:attribute name=\"generated\" type=\"xsd:dateTime\"/>");
    out.line("</xsd:complexType>");
    out.line("</xsd:element>");

    memory_data_set& table = dict.cdTable;
    table.open();
    const int table_count = table.record_count();
    int counted = 0;
    for (table.first(); !table.eof(); table.next()) {
        // Counted before the skip, because table_count also includes the tables that are passed
        // over.
        ++counted;
        if (shipped_only && !shipped(table)) continue;
        const std::string name = table.text("TableName");
        context.status("Writing schema for " + name);
        out.line("<xsd:element name=\"" + name + "\">");
        out.line("<xsd:annotation>");
        out.line("<xsd:appinfo>");
        dict.RefreshDataSet(dict.cdIndex);
        for (dict.cdIndex.first(); !dict.cdIndex.eof(); dict.cdIndex.next()) {
            if (shipped_only && !shipped(dict.cdIndex)) continue;
            std::string line = "<od:index index-name=\"" + dict.cdIndex.text("IndexName") + "\" index-key=\"";
            // Refreshed for each index, as the outer loop has just moved to another one. The field
            // names are each followed by a space, giving an index-key such as "BhId Name ".
            dict.RefreshDataSet(dict.cdIndexFields);
            for (dict.cdIndexFields.first(); !dict.cdIndexFields.eof(); dict.cdIndexFields.next())
                line += dict.cdIndexFields.text("Field") + " ";
            line += "\" ";
            line += dict.cdIndex.boolean("IsPrimary") ? "primary=\"yes\" " : "primary=\"no\" ";
            line += dict.cdIndex.boolean("IsUnique") ? "unique=\"yes\" " : "unique=\"no\" ";
            line += "clustered=\"no\"/>";
            out.line(line);
        }
        out.line("</xsd:appinfo>");
        out.line("</xsd:annotation>");
        out.line("<xsd:complexType>");
        out.line("<xsd:sequence>");
        dict.RefreshDataSet(dict.cdField);
        for (dict.cdField.first(); !dict.cdField.eof(); dict.cdField.next()) {
            if (shipped_only && !shipped(dict.cdField)) continue;
            // The same omission as in BuildExportLists; without it the schema would declare a
            // column that the document does not contain, under the name of a nested table.
            if (nests_in(foreign_keys, dict.cdField.text("FieldName"), name)) continue;
            const int64_t kind = dict.cdField.integer("ColTypeId");
            dict.cdFieldType.open();
            TdmDict::LocateById(dict.cdFieldType, kind);
            // Written with raw() and left unfinished: write_xsd_field_type adds the type
            // attributes and closes the element.
            out.raw("<xsd:element name=\"" + dict.cdField.text("FieldName") + "\" " +
                    (dict.cdField.boolean("IsRequired") ? "minOccurs=\"1\" od:nonNullable=\"yes\" "
                                                        : "minOccurs=\"0\" "));
            write_xsd_field_type(out, dict.cdField, dict.cdFieldType);
        }
        // Tables that refer to this one follow its own fields, in the sorted order of the keys.
        for (const TfkTables& key : foreign_keys)
            if (key.related_table == name)
                out.line("<xsd:element ref=\"" + key.table_name + "\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
        out.line("</xsd:sequence>");
        out.line("</xsd:complexType>");
        out.line("</xsd:element>");
        context.progress(table_count > 0 ? static_cast<double>(counted) / table_count : 1.0);
    }
    out.line("</xsd:schema>");
    context.status("");
    return out.text();
}

io_error ExportXml(TdmDict& dict, const std::string& xml_file, bool write_data, bool write_schema,
                   db_connection& connection, bool shipped_only, run_context& context)
{
    try {
        std::vector<TfkTables> foreign_keys;
        std::vector<TTableItem> tables;
        BuildExportLists(dict, foreign_keys, tables, shipped_only);
        if (write_data) {
            // The whole document is built before write_file_safely is entered, so an exception
            // from a query leaves an existing file as it was.
            const std::string failure = write_file_safely(xml_file, WriteXml(xml_file, tables, write_schema, connection, context));
            if (!failure.empty()) return {io_error_code::cannot_write, xml_file + ": " + failure};
        }
        if (write_schema) {
            // "site.xml" gives "site.xsd" in the same folder. If this second write fails, the XML
            // file written before it stays.
            const std::string schema_file = std::filesystem::path(xml_file).replace_extension(".xsd").string();
            const std::string failure = write_file_safely(schema_file, WriteSchema(dict, foreign_keys, shipped_only, context));
            if (!failure.empty()) return {io_error_code::cannot_write, schema_file + ": " + failure};
        }
    } catch (const std::exception& e) {
        // An exception skips the status reset at the end of the writing functions, so the last
        // message is cleared here.
        context.status("");
        return {io_error_code::cannot_write, e.what()};
    }
    return {};
}

io_error ExportXml(TdmDict& dict, const std::string& xml_file, bool write_data, bool write_schema,
                   db_connection& connection, bool shipped_only)
{
    return ExportXml(dict, xml_file, write_data, write_schema, connection, shipped_only, program_run_context());
}
