/*
 * Reads and switches the mode of one monitor through XRandR. Both entry points build a Monitor,
 * which picks a lit output and owns the RandR structures until it goes out of scope, and they give
 * up when none is lit. A switch checks the depth, gets a mode id from Offered, then sets the CRTC
 * between the calls of ResizeScreen, because the screen must contain the monitor's area at every
 * moment.
 */
#include "platform/X11DisplayModes.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

namespace {

// Refresh rate in whole Hz: the dot clock divided by the dots of a full frame, blanking included,
// so 148500000 / (2200 * 1125) gives 60. Zero totals give 0 instead of a division by zero.
int RefreshOf(const XRRModeInfo& info)
{
    const double dots = static_cast<double>(info.hTotal) * info.vTotal;
    return dots > 0 ? static_cast<int>(std::lround(info.dotClock / dots)) : 0;
}

const XRRModeInfo* ModeInfo(const XRRScreenResources* resources, RRMode id)
{
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == id)
            return &resources->modes[i];
    return nullptr;
}

// The monitor the desktop calls primary, else the first one lit.
struct Monitor {
    XRRScreenResources* resources = nullptr;
    RROutput output = 0;
    XRROutputInfo* outputInfo = nullptr;
    XRRCrtcInfo* crtcInfo = nullptr;

    // Leaves crtcInfo null when RandR is missing or nothing is lit, so Lit() must be checked
    // before Offered or the other members are used.
    Monitor(Display* display, Window root)
    {
        int eventBase = 0, errorBase = 0;
        if (!XRRQueryExtension(display, &eventBase, &errorBase))
            return;
        resources = XRRGetScreenResourcesCurrent(display, root);
        if (!resources)
            return;
        RROutput primary = XRRGetOutputPrimary(display, root);
        // Index -1 stands for the primary output, which is thus tried before the listed ones; it
        // is 0, and skipped, when the desktop has named none.
        for (int i = -1; i < resources->noutput && !crtcInfo; ++i) {
            const RROutput candidate = i < 0 ? primary : resources->outputs[i];
            if (candidate == 0)
                continue;
            XRROutputInfo* info = XRRGetOutputInfo(display, resources, candidate);
            if (info && info->crtc != 0) {
                output = candidate;
                outputInfo = info;
                crtcInfo = XRRGetCrtcInfo(display, resources, info->crtc);
            } else if (info) {
                XRRFreeOutputInfo(info);
            }
        }
    }
    ~Monitor()
    {
        if (crtcInfo)
            XRRFreeCrtcInfo(crtcInfo);
        if (outputInfo)
            XRRFreeOutputInfo(outputInfo);
        if (resources)
            XRRFreeScreenResources(resources);
    }
    // A copy would free the same RandR structures a second time.
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    bool Lit() const { return crtcInfo != nullptr; }

    // One of the monitor's own modes matching `mode`, else 0.
    RRMode Offered(const DisplayMode& mode) const
    {
        // A refresh of 0 takes the first mode of the right size. Otherwise the rounded rates must
        // agree, so a mode of 59.94 Hz matches 60.
        for (int i = 0; i < outputInfo->nmode; ++i) {
            const XRRModeInfo* info = ModeInfo(resources, outputInfo->modes[i]);
            if (info && static_cast<int>(info->width) == mode.width &&
                static_cast<int>(info->height) == mode.height &&
                (mode.refresh == 0 || RefreshOf(*info) == mode.refresh))
                return info->id;
        }
        return 0;
    }
};

// The screen grows before the monitor's mode does and shrinks after it.
void ResizeScreen(Display* display, Window root, int width, int height)
{
    // Keeps the pixel density by scaling the physical size along: if 1920 pixels measure 508 mm, a
    // width of 1280 is reported as 338 mm.
    const int screen = DefaultScreen(display);
    const double mmPerPixelX = static_cast<double>(DisplayWidthMM(display, screen)) /
                               DisplayWidth(display, screen);
    const double mmPerPixelY = static_cast<double>(DisplayHeightMM(display, screen)) /
                               DisplayHeight(display, screen);
    XRRSetScreenSize(display, root, width, height, static_cast<int>(width * mmPerPixelX),
                     static_cast<int>(height * mmPerPixelY));
}

} // namespace

bool ReadX11DisplayMode(DisplayMode& mode)
{
    Display* display = X11Display();
    if (!display)
        return false;
    Monitor monitor(display, DefaultRootWindow(display));
    if (!monitor.Lit())
        return false;
    const XRRModeInfo* info = ModeInfo(monitor.resources, monitor.crtcInfo->mode);
    // The CRTC's size is the area shown after rotation, so a monitor turned on its side reports
    // its sides swapped. The mode itself supplies only the refresh.
    mode.width = static_cast<int32_t>(monitor.crtcInfo->width);
    mode.height = static_cast<int32_t>(monitor.crtcInfo->height);
    mode.depth = DefaultDepth(display, DefaultScreen(display));
    mode.refresh = info ? RefreshOf(*info) : 0;
    return true;
}

bool ApplyX11DisplayMode(const DisplayMode& mode)
{
    Display* display = X11Display();
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    Monitor monitor(display, root);
    // The test: X cannot change the depth, and only the monitor's own modes are offered.
    if (!monitor.Lit() || mode.depth != DefaultDepth(display, DefaultScreen(display)))
        return false;
    const RRMode id = monitor.Offered(mode);
    if (id == 0)
        return false;

    const int screen = DefaultScreen(display);
    const int oldWidth = DisplayWidth(display, screen), oldHeight = DisplayHeight(display, screen);
    // Only a lone monitor decides the screen's size; beside others it keeps it.
    const bool alone = monitor.crtcInfo->x == 0 && monitor.crtcInfo->y == 0 &&
                       static_cast<int>(monitor.crtcInfo->width) == oldWidth &&
                       static_cast<int>(monitor.crtcInfo->height) == oldHeight;
    // Set up before the first resize, so that an error from either resize or from the CRTC change
    // shows in Failed() below.
    X11ErrorTrap trap(display);
    // Takes the larger of each side: going from 1920x1080 to 1280x1440, the screen is first
    // 1920x1440, which holds the old mode and the new one.
    if (alone && (mode.width > oldWidth || mode.height > oldHeight))
        ResizeScreen(display, root, std::max(mode.width, oldWidth), std::max(mode.height, oldHeight));
    RROutput output = monitor.output;
    const Status status = XRRSetCrtcConfig(display, monitor.resources, monitor.outputInfo->crtc,
                                           CurrentTime, monitor.crtcInfo->x, monitor.crtcInfo->y,
                                           id, monitor.crtcInfo->rotation, &output, 1);
    // Settles the final size: the new mode's, or the old one again when the CRTC change was
    // refused, which undoes the growth.
    if (alone)
        ResizeScreen(display, root, status == RRSetConfigSuccess ? mode.width : oldWidth,
                     status == RRSetConfigSuccess ? mode.height : oldHeight);
    // The status speaks for the CRTC change alone; a refused screen resize shows only as an X
    // error.
    return status == RRSetConfigSuccess && !trap.Failed();
}
