/*
 * Queues a left button press and its release at the pointer, then flushes, as Xlib would otherwise
 * hold both in its output buffer.
 */
#include "platform/X11Click.h"

#include "platform/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

void ClickX11AtCursor()
{
    Display* display = X11Display();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return;
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
}
