// The exchange import: the reader and the block factory of the source
// kind, the choice of blocks, one import block object per block (each
// block in one transaction), then the type ranges and the coordinates.
#include <filesystem>
#include <memory>

#include "boreholedb/routine_ids.h"
#include "core/error_object.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "exchange/borehole_text_file.h"
#include "exchange/exchange_format.h"
#include "exchange/import_block_mapper.h"
#include "exchange/import_blocks.h"
#include "exchange/import_driver.h"
#include "exchange/import_readers.h"
#include "platform/database.h"

namespace R = routine;

namespace {

// Comma text: items separated by commas or blanks, double quotes
// grouping (a doubled quote inside stands for one).
std::vector<std::string> comma_text_items(const std::string& line)
{
    // Blanks in a row count as one separator, while two commas in a row give an empty item. For
    // example, the line a, "b ""c""", gives three items: a, then b "c", then an empty one for the
    // closing comma.
    std::vector<std::string> items;
    size_t i = 0;
    const size_t n = line.size();
    const auto blank = [&](size_t at) { return at < n && static_cast<unsigned char>(line[at]) <= ' '; };
    while (i < n && blank(i)) ++i;
    while (i < n) {
        std::string item;
        if (line[i] == '"') {
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    // Past the closing quote the item is complete, so text that follows it
                    // directly starts a new item. A quote that is never closed takes the rest of
                    // the line.
                    ++i;
                    break;
                }
                item += line[i++];
            }
        } else {
            while (i < n && line[i] != ',' && !blank(i)) item += line[i++];
        }
        items.push_back(item);
        while (i < n && blank(i)) ++i;
        if (i < n && line[i] == ',') {
            ++i;
            while (i < n && blank(i)) ++i;
            // A comma at the very end still announces an item, which the outer loop would not
            // reach because nothing is left to read.
            if (i == n) items.emplace_back();
        }
    }
    return items;
}

// The folder part of a file name, with its separator.
std::string folder_of(const std::string& file)
{
    // Either kind of slash ends the folder part, whichever comes last. A bare file name gives an
    // empty folder.
    const auto at = file.find_last_of("/\\");
    return at == std::string::npos ? std::string() : file.substr(0, at + 1);
}

} // namespace

void read_pen_header(const std::string& file, std::string& soil_description, double& depth_increment)
{
    std::vector<std::string> lines;
    if (!load_exchange_lines(file, lines)) throw std::runtime_error("Cannot read the file " + file + ".");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find("Longitude") != std::string::npos) {
            const std::vector<std::string> items = comma_text_items(line);
            const std::string item = items.size() > 5 ? items[5] : std::string();
            double v = 0;
            if (!exchange_cell_real(item, v))
                throw std::runtime_error("\"" + item + "\" is not a valid number: the depth increment of " + file +
                                         ", line " + std::to_string(i + 1) + ".");
            depth_increment = v;
            return;
        }
        // Reached only by lines without "Longitude", so a line holding both words never becomes
        // the soil description. The caller's string stays as it was when no such line comes first.
        if (line.find("Soil") != std::string::npos) soil_description = line;
    }
    throw std::runtime_error("The penetrometer file " + file + " has no \"Longitude\" line with the depth increment.");
}

// The answer 0 stands both for an empty table and for a query that could not run. ImportExchange
// uses the count only in its batch summary, so neither case stops an import.
int64_t TdmLoad::borehole_count()
{
    db_statement s = connection().prepare("SELECT COUNT(*) FROM Location");
    return s.valid() && s.next_row() ? s.integer(0) : 0;
}

// The kind selects a matching pair: a reader that delivers named blocks and a factory that makes
// the object storing each of them. Blocks are listed first, then paired or filtered through the
// reader's block table, then read and stored one by one. A failure in that loop does not skip the
// closing steps, since blocks stored earlier stay in the project.
io_error TdmLoad::ImportExchange(int kind, const std::string& source, const exchange_import_options& options,
                                 run_context& context)
{
    if (options.replace_mode < 1 || options.replace_mode > 4) {
        context.error("Invalid Replace Mode option.");
        return told_failure();
    }
    // The option counts from 1 and the factory's mode from 0, so 1 to 4 become 0 to 3. The range
    // check above makes the narrowing exact.
    const auto replace_mode = static_cast<uint8_t>(options.replace_mode - 1);
    bool headings = options.column_titles;

    std::unique_ptr<TCustomReader> reader;
    std::unique_ptr<TOVPrimeFactory> factory;
    switch (kind) {
    case 0:
        reader = std::make_unique<TASCIIReader>();
        factory = std::make_unique<TOVPrimeFactory>(*this, replace_mode, folder_of(source));
        break;
    case 1: {
        // For this kind the source is itself a folder, which is why the factory below gets it
        // whole; folder_of would cut off its last part. A blank root name leaves the reader's own
        // default in place.
        auto set = std::make_unique<TASCIIReaderM>();
        const std::string root = bh_trimmed(options.root_name);
        if (!root.empty()) set->root_name = root;
        reader = std::move(set);
        factory = std::make_unique<TOVPrimeFactory>(*this, replace_mode, source);
        break;
    }
    case 2:
        reader = std::make_unique<TExcelReader>();
        factory = std::make_unique<TOVPrimeExcelFactory>(*this, replace_mode, folder_of(source));
        break;
    case 3: {
        reader = std::make_unique<TPenReader>();
        // The option is overruled here: with headings on, the block would take the first data line
        // as column titles and lose it as a row.
        headings = false;
        std::string soil;
        double increment = 0;
        read_pen_header(source, soil, increment);
        factory = std::make_unique<TOVPrimePenFactory>(*this, replace_mode, soil, increment, folder_of(source));
        break;
    }
    default:
        context.error("Unknown import type requested.");
        return told_failure();
    }
    factory->depth_multiplier = options.multiply_depths ? options.depth_multiplier : 1.0;
    // The import objects' common state lives in the factory. Its error count is read after the
    // loop, so the factory has to outlive every block.
    factory->shared.negatives = {options.negative_behavior, options.negative_replacement};
    factory->shared.context = &context;
    reader->context = &context;
    bool failed = false;

    try {
        // The order matters: listing opens the source by the name set here. The headings switch
        // must be set before any row is added, and it survives the clearing of the block between
        // reads.
        reader->SetFileName(source);
        reader->block.has_headings = headings;
        reader->ListBlocks();
    } catch (const exchange_silent_end&) {
        // This exception carries no text because its thrower has already reported the problem, as
        // TExcelReader::Open does. Other exceptions from listing go on to the caller.
        return told_failure();
    }

    // What came in, for the log of an unattended run: the rows of every
    // block read and the boreholes of the project before and after.
    const int64_t boreholes_before = borehole_count();
    std::string blocks_read;
    try {
        if (batch_mode) {
            // Blocks named as the exports name them pair by their internal
            // name before the switches choose among them.
            if (kind != 3) {
                import_block_mapping paired;
                paired.fill(reader->block_table, reader->found_blocks);
                // The reader looks blocks up in this table while reading, so it must be replaced
                // before the first ReadNextBlock.
                reader->block_table = paired.mapped_entries();
            }
            FilterBlockMap(reader->block_table, reader->found_blocks, options.blocks);
        } else if (kind != 3 && !map_import_blocks(reader->block_table, reader->found_blocks)) {
            // A false answer ends the import with an empty io_error, before any block is read.
            return {};
        }
        while (reader->ReadNextBlock()) {
            // A sheet that is missing was reported by the reader.
            if (reader->block.name.empty()) continue;
            context.status("Saving " + reader->block.name + " data...");
            // Each entry opens with its own line break, so the summary can append the text as it
            // is, for example "\r   Location: 1 row". The number is of rows read, not of rows
            // stored.
            blocks_read += "\r   " + reader->block.name + ": " + int_to_text_grouped(reader->block.row_count()) +
                           (reader->block.row_count() == 1 ? " row" : " rows");
            std::unique_ptr<TOVCustomPrime> prime = factory->CreatePrime(reader->block.name);
            // These objects run without a transaction opened here, so the commit on failure below
            // does not apply to them.
            if (dynamic_cast<TOVDimension*>(prime.get())) {
                prime->Import(reader->block);
                continue;
            }
            // What a block stored stays stored when it fails part-way.
            transaction work(*this);
            try {
                prime->Import(reader->block);
            } catch (...) {
                // A commit that fails here is swallowed so that the exception rethrown below is
                // the one from Import, which tells what went wrong first.
                try {
                    work.commit();
                } catch (...) {
                }
                throw;
            }
            work.commit();
        }
    } catch (const exchange_silent_end&) {
        failed = true;
    } catch (const std::exception& e) {
        context.error(e.what());
        failed = true;
    }

    if (batch_mode) {
        // Counted after the loop, so the committed blocks are included. With 12 boreholes before
        // and 15 now, the summary reads 15 with 3 new.
        const int64_t boreholes_after = borehole_count();
        std::string summary = "Exchange import from \"" + source + "\":" +
                              (blocks_read.empty() ? std::string("\r   no block read") : blocks_read) +
                              "\rBoreholes in the project: " + int_to_text_grouped(boreholes_after) + " (" +
                              int_to_text_grouped(boreholes_after - boreholes_before) + " new)";
        context.inform(summary);
    }

    // Rows refused with an error were logged as they were met; any of
    // them fails the import.
    failed = failed || factory->shared.errors > 0;
    // The factory's error count has been taken just above, so both objects can go before the steps
    // that work on the whole project.
    reader.reset();
    factory.reset();
    UpdateTypeRanges();
    close_connection();
    const io_error computed = recalculate_flagged_xyz();
    // An earlier failure outranks the result of the recalculation, which is returned only when the
    // import itself went through.
    return failed ? told_failure() : computed;
}
