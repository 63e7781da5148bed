// vltr-convert-countries: converts the country data in <folder> into the
// library's table at build time, so an installed copy ships the table and never
// has to write one into its (read-only) program folder.
//
// Usage: vltr-convert-countries <folder holding dbip-country-ipv4-num.csv>
#include "landivo/Landivo.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 || !LDV_SetPath(argv[1])) {
        std::fprintf(stderr, "usage: vltr-convert-countries <data folder>\n");
        return 2;
    }
    switch (fnConvertDatabase()) {
    case LANDIVO_WRITE_FAILED:
        std::fprintf(stderr, "vltr-convert-countries: cannot write %s/%s\n", argv[1], LANDIVO_TABLE_NAME);
        return 1;
    case LANDIVO_NO_ROWS:
        std::fprintf(stderr, "vltr-convert-countries: %s/%s has no usable rows\n", argv[1], LANDIVO_CSV_NAME);
        return 1;
    default:
        // No source (a build without country data) is not an error: lookups answer Unknown.
        return 0;
    }
}
