/* The public header as a C program sees it: a sink with C callbacks. */
#include "fetch/Fetchwell.h"

struct Counts {
    int ranges;
    int texts;
    int lastPosition;
};

static void OnRange(void* context, int low, int high)
{
    struct Counts* counts = (struct Counts*)context;
    if (low == 0 && high == 100)
        counts->ranges++;
}

static void OnText(void* context, const char* text)
{
    (void)text;
    ((struct Counts*)context)->texts++;
}

static void OnPosition(void* context, int position)
{
    ((struct Counts*)context)->lastPosition = position;
}

/* Downloads with a C sink; writes the number of range and text calls and the
 * last position to out[0..2]. */
int FetchFromC(const char* folder, const char* url, const char* file, int out[3])
{
    struct Counts counts = {0, 0, -1};
    FWL_ProgressSink sink = {&counts, OnRange, OnText, OnPosition};
    int result;
    if (!FWL_SetPath(folder))
        return -1;
    result = Fetchwell(url, file, &sink);
    out[0] = counts.ranges;
    out[1] = counts.texts;
    out[2] = counts.lastPosition;
    return result;
}
