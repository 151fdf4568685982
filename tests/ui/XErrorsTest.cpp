// X errors that the test programs' display set-up passes over, and those it
// does not. Xlib is reached through dlsym, as the set-up does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
/** The few Xlib calls the cases need, on a connection of their own. */
struct Xlib
{
    Xlib()
    {
        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
        rootWindow = reinterpret_cast<decltype (rootWindow)> (dlsym (library, "XDefaultRootWindow"));
        createWindow = reinterpret_cast<decltype (createWindow)> (dlsym (library, "XCreateSimpleWindow"));
        destroyWindow = reinterpret_cast<decltype (destroyWindow)> (dlsym (library, "XDestroyWindow"));
        selectInput = reinterpret_cast<decltype (selectInput)> (dlsym (library, "XSelectInput"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));
    }
    ~Xlib()
    {
        if (library != nullptr)
            dlclose (library);
    }
    bool usable() const
    {
        return openDisplay != nullptr && closeDisplay != nullptr && rootWindow != nullptr && createWindow != nullptr
            && destroyWindow != nullptr && selectInput != nullptr && sync != nullptr;
    }

    void* library = nullptr;
    void* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    unsigned long (*rootWindow) (void*) = nullptr;
    unsigned long (*createWindow) (void*, unsigned long, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
    int (*destroyWindow) (void*, unsigned long) = nullptr;
    int (*selectInput) (void*, unsigned long, long) = nullptr;
    int (*sync) (void*, int) = nullptr;
};

constexpr long propertyChangeMask = 1L << 22;
} // namespace

// Another client's window that goes just as this process asks about it (the
// desktop settings' window of a test program that has just ended): the
// request fails, the process goes on.
TEST (XErrors, ARequestNamingAnotherClientsVanishedWindowIsPassedOver)
{
    Xlib x;
    if (! x.usable() || std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    void* self = x.openDisplay (nullptr);
    void* other = x.openDisplay (nullptr);
    ASSERT_NE (self, nullptr);
    ASSERT_NE (other, nullptr);
    const auto window = x.createWindow (other, x.rootWindow (other), 0, 0, 10, 10, 0, 0, 0);
    x.sync (other, 0);
    x.destroyWindow (other, window);
    x.sync (other, 0);

    x.selectInput (self, window, propertyChangeMask);
    x.sync (self, 0); // the error arrives here
    SUCCEED() << "still running";
    x.closeDisplay (other);
    x.closeDisplay (self);
}

// The same request about a window of the process's own connection is a fault
// of its own: the handler that was there before (Xlib's, which ends the
// process) gets it.
TEST (XErrors, ARequestNamingAVanishedWindowOfItsOwnIsHandedOn)
{
    Xlib x;
    if (! x.usable() || std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    GTEST_FLAG_SET (death_test_style, "fast");
    EXPECT_EXIT (
        {
            void* self = x.openDisplay (nullptr);
            if (self == nullptr)
                std::_Exit (3);
            const auto window = x.createWindow (self, x.rootWindow (self), 0, 0, 10, 10, 0, 0, 0);
            x.destroyWindow (self, window);
            x.selectInput (self, window, propertyChangeMask);
            x.sync (self, 0);
            std::_Exit (0);
        },
        ::testing::ExitedWithCode (1), "BadWindow");
}
