// Finding the companion program's window by title on a real X server (Xvfb).
#include "platform/X11Windows.h"
#include "support/PrivateXServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <string>

namespace {

// Creates a window without mapping it, so the lookup has to find windows that aren't visible. A
// null name leaves that property unset; the caller must sync before another connection can rely on
// seeing the window.
Window MakeWindow(::Display* display, const char* wmName, const char* netWmName)
{
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    if (wmName)
        XStoreName(display, window, wmName);
    if (netWmName)
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(netWmName),
                        static_cast<int>(std::strlen(netWmName)));
    return window;
}

TEST(X11Windows, NoDisplayMeansNoWindow)
{
    Sandbox box;
    // One display name is empty and the other names a server that shouldn't exist; both must give
    // a plain "no".
    for (const char* display : {"", ":987654"}) {
        box.SetEnv("DISPLAY", display);
        EXPECT_FALSE(TopLevelWindowExists("TEAMSPEAK 2")) << "DISPLAY=" << display;
    }
}

TEST(X11Windows, TitlesOfTopLevelWindowsWithAndWithoutWindowManager)
{
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << server.SkipReason();
    Sandbox box;
    box.SetEnv("DISPLAY", server.Display());
    ::Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);

    // Without a window manager the root's children are the top-level windows.
    MakeWindow(display, "TeamSpeak 2", nullptr);
    // Xlib buffers requests, so without the sync the lookup could run before the server has the
    // window and its title.
    XSync(display, False);
    EXPECT_TRUE(TopLevelWindowExists("TEAMSPEAK 2")) << "titles compare without regard to case";
    // Part of a title is not enough.
    EXPECT_FALSE(TopLevelWindowExists("TeamSpeak"));

    // With one, its client list names the windows; _NET_WM_NAME wins over WM_NAME.
    Window managed = MakeWindow(display, "legacy title", "Mumble \xe2\x80\x94 Lobby");
    Window gone = MakeWindow(display, "Gone", nullptr);
    // By default Xlib ends the program on an error such as a request for a destroyed window, so
    // the lookup has to handle this case itself.
    XDestroyWindow(display, gone); // listed but closed meanwhile: must not end the program
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits, hence
    // this type. The closed window comes first, so the lookup must get past it to reach the
    // managed one.
    unsigned long clients[] = {gone, managed};
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(clients), 2);
    XSync(display, False);
    EXPECT_TRUE(TopLevelWindowExists("Mumble \xe2\x80\x94 Lobby"));
    EXPECT_FALSE(TopLevelWindowExists("legacy title"));
    // The same window was found before the client list existed; now the list decides, and this
    // window isn't in it.
    EXPECT_FALSE(TopLevelWindowExists("TeamSpeak 2")) << "not a managed window";
    EXPECT_FALSE(TopLevelWindowExists("Gone"));
    XCloseDisplay(display);
}

} // namespace
