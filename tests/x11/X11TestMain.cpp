// One QApplication on the xcb platform, connected to a private Xvfb with a
// window manager that lives as long as the test program. Without one the
// application runs offscreen and every test skips, saying why.
#include "support/PrivateXServer.h"
#include "ui/DesktopSession.h"
#include "X11Session.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
std::string g_display;
std::string g_skipReason;
} // namespace

const std::string& X11SessionDisplay()
{
    return g_display;
}

const std::string& X11SessionSkipReason()
{
    return g_skipReason;
}

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<PrivateXServer> server;
    if (!listing)
        server = std::make_unique<PrivateXServer>(PrivateXServer::Manager::Openbox);
    if (server && !server->Display().empty()) {
        g_display = server->Display();
        ::setenv("DISPLAY", g_display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        g_skipReason = server ? server->SkipReason() : "listing only";
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ::unsetenv("WAYLAND_DISPLAY"); // the X11 path is under test, whatever session runs the tests
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ConnectDesktopSession();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
