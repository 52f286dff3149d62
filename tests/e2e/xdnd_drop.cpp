/*
 * Drops a file on another X window the way a file manager does, through the Xdnd protocol, with
 * libX11 looked up at run time. LoadX11 fills a table of function pointers, and DropFileOnWindow
 * then makes a hidden source window that owns XdndSelection. It sends XdndEnter and XdndPosition,
 * waits for XdndStatus, then sends XdndDrop and waits for XdndFinished. While it waits, it answers
 * the window's request for the data with the file's URI.
 */
#include "xdnd_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
// The few libX11 calls the drop needs, found at run time.
struct X11Calls {
    decltype(&XOpenDisplay) OpenDisplay;
    decltype(&XCloseDisplay) CloseDisplay;
    decltype(&XInternAtom) InternAtom;
    decltype(&XCreateSimpleWindow) CreateSimpleWindow;
    decltype(&XDestroyWindow) DestroyWindow;
    decltype(&XSetSelectionOwner) SetSelectionOwner;
    decltype(&XSendEvent) SendEvent;
    decltype(&XFlush) Flush;
    decltype(&XPending) Pending;
    decltype(&XNextEvent) NextEvent;
    decltype(&XChangeProperty) ChangeProperty;
};

// Stops at the first symbol not found, because && short-circuits, and then returns false with the
// table only partly filled.
bool LoadX11(X11Calls& x)
{
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    const auto find = [&](auto& field, const char* name) {
        // `field` is a reference, so its reference is stripped to get the pointer type that
        // dlsym's void* is cast to.
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(dlsym(library, name));
        return field != nullptr;
    };
    return find(x.OpenDisplay, "XOpenDisplay") && find(x.CloseDisplay, "XCloseDisplay") &&
           find(x.InternAtom, "XInternAtom") && find(x.CreateSimpleWindow, "XCreateSimpleWindow") &&
           find(x.DestroyWindow, "XDestroyWindow") && find(x.SetSelectionOwner, "XSetSelectionOwner") &&
           find(x.SendEvent, "XSendEvent") && find(x.Flush, "XFlush") && find(x.Pending, "XPending") &&
           find(x.NextEvent, "XNextEvent") && find(x.ChangeProperty, "XChangeProperty");
}
} // namespace

bool DropFileOnWindow(const std::string& window, int screenX, int screenY, const std::string& path)
{
    X11Calls x{};
    if (!LoadX11(x)) return false;
    Display* display = x.OpenDisplay(nullptr);
    if (!display) return false;
    // Parsed as decimal; text that is not a number gives window 0.
    const Window target = std::strtoul(window.c_str(), nullptr, 10);
    const Window root = DefaultRootWindow(display);
    // A 1x1 window that is never mapped; it only owns the selection and names the source in
    // data.l[0] of each message.
    const Window source = x.CreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const auto atom = [&](const char* name) { return x.InternAtom(display, name, False); };
    const Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list");
    // Owning XdndSelection makes the target's request for the data arrive here as a
    // SelectionRequest.
    x.SetSelectionOwner(display, selection, source, CurrentTime);

    const auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = atom(type);
        // Format 32 makes data.l five longs, and the first is always the source window.
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        x.SendEvent(display, target, False, NoEventMask, &event);
        x.Flush(display);
    };
    // Waits for a client message of `type`, answering the program's request for the data meanwhile
    // (generous: a loaded machine running the sanitizer build is slow to answer).
    const std::string uri = "file://" + path + "\r\n";
    bool asked = false;
    const auto waitFor = [&](const char* type) {
        const Atom wanted = atom(type);
        // Polls with Pending and a 10 ms sleep instead of a blocking NextEvent, so the 30-second
        // deadline holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            while (x.Pending(display)) {
                XEvent event;
                x.NextEvent(display, &event);
                if (event.type == SelectionRequest) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    // Writes the URI as 8-bit data, whatever target was asked for; the
                    // SelectionNotify below then tells the requestor the property is ready.
                    x.ChangeProperty(display, request.requestor, request.property, request.target, 8,
                                     PropModeReplace, reinterpret_cast<const unsigned char*>(uri.data()),
                                     static_cast<int>(uri.size()));
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = request.requestor;
                    reply.xselection.selection = request.selection;
                    reply.xselection.target = request.target;
                    reply.xselection.property = request.property;
                    reply.xselection.time = request.time;
                    x.SendEvent(display, request.requestor, False, NoEventMask, &reply);
                    x.Flush(display);
                    // Persists across both waits, so a request that comes early, during the
                    // XdndStatus wait, still counts.
                    asked = true;
                }
                if (event.type == ClientMessage && event.xclient.message_type == wanted) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // Protocol version 5 goes in the top byte of l[1]. Bit 0 is clear, so the types are the ones
    // in l[2..4], and here that is only text/uri-list.
    send("XdndEnter", 5L << 24, static_cast<long>(uriList), None, None);
    // x goes in the high 16 bits and y in the low 16: (100, 200) gives 100*65536+200 = 6553800.
    send("XdndPosition", 0, (static_cast<long>(screenX) << 16) | screenY, CurrentTime,
         static_cast<long>(atom("XdndActionCopy")));
    // Only the arrival of XdndStatus is checked, not whether it accepts the drop.
    bool done = waitFor("XdndStatus");
    if (done) {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        done = waitFor("XdndFinished") && asked;
    }
    x.DestroyWindow(display, source);
    x.CloseDisplay(display);
    return done;
}
