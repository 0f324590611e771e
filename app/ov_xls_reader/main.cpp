// ov_xls_reader: reads one .xls workbook for OV2006 and writes its sheets
// and cells on standard output (exchange/xls_wire.h). OV2006 starts it for
// the one file with limits on its memory, time and output, so a damaged
// workbook that trips up the .xls library ends this process, never the
// main program.
//
// Exit status: 0 read; 2 refused (the reason on standard error); 3 out of
// memory; 1 wrong use.
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/xls_wire.h"
#include "exchange/xls_workbook_reader.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ov_xls_reader workbook.xls\n");
        return 1;
    }
    std::vector<xls_wire_sheet> sheets;
    std::string reason;
    switch (read_xls_workbook(argv[1], sheets, reason)) {
    case xls_read_result::ok: break;
    case xls_read_result::refused: std::fprintf(stderr, "%s\n", reason.c_str()); return 2;
    case xls_read_result::out_of_memory: std::fprintf(stderr, "%s\n", reason.c_str()); return 3;
    }
    std::string out;
    write_xls_wire(sheets, out);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) return 1;
    return 0;
}
