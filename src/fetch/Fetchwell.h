/* Fetchwell: downloads one file over HTTP or HTTPS into a local file, reporting
 * progress to an optional sink.
 *
 * Call order: FWL_SetPath(folder), then Fetchwell(url, name, sink). The file is
 * written as folder + "/" + name. Each call blocks on the caller's thread; any
 * number of threads may download at once. */
#ifndef FETCHWELL_H
#define FETCHWELL_H

#include <stdbool.h>

#define FETCHWELL_API __attribute__((visibility("default")))

/* Fetchwell results. */
#define FWL_OK 0        /* the file was downloaded */
#define FWL_FAILED 1    /* the address could not be opened, the server answered
                           with an HTTP error (400 or above), the transfer broke off,
                           the name or folder was refused, or the local file could
                           not be created or written */
#define FWL_BAD_MODE 5  /* the local file's mode could not be set; never returned on
                           Linux, where files have no text mode (kept for callers) */
#define FWL_HTML 100    /* the server sent an HTML page; it is in the local file */

/* FWL_SetPath and FWL_SetCommonMapPath refuse paths of this many characters or more. */
#define FWL_PATH_SIZE 516

/* Where progress goes. The sink and the text it is handed belong to the caller;
 * callbacks run on the downloading thread. Any callback may be null. */
typedef struct FWL_ProgressSink {
    void* context;
    /* Once, before the first report: 0..100. */
    void (*setRange)(void* context, int low, int high);
    /* Before every read: "Downloaded %d of %d KBytes\n". */
    void (*setText)(void* context, const char* text);
    /* Before every read, after the text: the percentage received, 0..100. */
    void (*setPosition)(void* context, int position);
} FWL_ProgressSink;

#ifdef __cplusplus
extern "C" {
#endif

/* Downloads `url` into `file` (a plain name, no "/") in the folder last given
 * to FWL_SetPath. `sink` may be null: then no callback is made. Returns one of
 * the FWL_* results. The body goes to a temporary file next to it (file +
 * ".tmp" + six letters or digits) that replaces `file` only once the body is
 * complete: a download that fails leaves `file` as it was. */
FETCHWELL_API int Fetchwell(const char* url, const char* file, const FWL_ProgressSink* sink);

/* Sets the download folder. False (and no folder) for a null path or one of
 * FWL_PATH_SIZE characters or more. */
FETCHWELL_API bool FWL_SetPath(const char* path);

/* Sets the common map folder; kept for callers, not used by the download. */
FETCHWELL_API bool FWL_SetCommonMapPath(const char* path);

#ifdef __cplusplus
}
#endif

#endif
