/* Landivo: IPv4 address -> country, over a table converted from DB-IP's
 * "IP to Country Lite" data (dbip-country-ipv4-num.csv).
 *
 * Call order at start-up: LDV_SetPath(folder of the data), fnConvertDatabase(),
 * fnLandivoInit(). fnLandivo2 may then be called from any number of threads at
 * once; before fnLandivoInit (or when no table could be loaded) every address
 * is unknown. */
#ifndef LANDIVO_H
#define LANDIVO_H

#include <stdbool.h>
#include <stdint.h>

#define LANDIVO_API __attribute__((visibility("default")))

/* The source file (in the data folder) and the converted table (in the data
 * folder, or in the user data folder when the data folder is not writable). */
#define LANDIVO_CSV_NAME "dbip-country-ipv4-num.csv"
#define LANDIVO_TABLE_NAME "landivo.dat"

/* fnConvertDatabase results. */
#define LANDIVO_CONVERTED 1       /* a new table was written */
#define LANDIVO_UP_TO_DATE 0      /* a valid table newer than the source exists */
#define LANDIVO_NO_SOURCE (-1)    /* the source file is missing or unreadable */
#define LANDIVO_NO_ROWS (-2)      /* the source has no usable row; nothing written */
#define LANDIVO_WRITE_FAILED (-3) /* the table could not be written anywhere */

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the folder of the data files. False for a null or empty text. */
LANDIVO_API bool LDV_SetPath(const char* folder);

/* Converts the source file into the table when the table is missing, damaged
 * or older than the source. Returns one of the LANDIVO_* results above. */
LANDIVO_API int32_t fnConvertDatabase(void);

/* Loads the newest valid table and returns its number of ranges; 0 when there
 * is none (every address then answers "Unknown"). */
LANDIVO_API uint32_t fnLandivoInit(void);

/* Looks up `ip` (host byte order). Writes the flag-table index (175 for codes
 * outside the table) to *index, the address range that matched as text (at
 * most 60 bytes with the terminator) to scratch, and the lower-case code (at
 * most 4 bytes with the terminator; "zz" for codes outside the table) to code.
 * Any of the three may be null. Returns the country name, "Unknown" when the
 * address is in no range; the text stays valid for the life of the process. */
LANDIVO_API const char* fnLandivo2(uint32_t ip, uint32_t* index, char* scratch, char* code);

#ifdef __cplusplus
}
#endif

#endif
