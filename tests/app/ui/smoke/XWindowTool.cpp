// What the start-up smoke test needs of an X display without a window manager: wait until a
// top-level window with a given title is mapped, click into it and type into it as a mouse and a
// keyboard would (events sent to the window, which the toolkit takes like real ones), and ask it to
// close as a window manager would (a WM_DELETE_WINDOW client message), so that the program runs
// its own close handling.
//
//   vemitra-xwindow wait "<title>" <seconds> [<pid>]   prints the window's id (decimal) once it is
//                                                   mapped; with <pid>, only a window of that process
//   vemitra-xwindow click <id> <x> <y>             a left click at that point of the window
//   vemitra-xwindow type <id> "<text>"             the text's keys (printable ASCII)
//   vemitra-xwindow key <id> Return|Escape|Tab     one key
//   vemitra-xwindow close <id>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

struct TFree
{
    void operator()(void* APointer) const { std::free(APointer); }
};
template <typename T> using TReply = std::unique_ptr<T, TFree>;

xcb_atom_t Atom(xcb_connection_t* AConnection, const char* AName)
{
    TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        AConnection, xcb_intern_atom(AConnection, 0, uint16_t(std::strlen(AName)), AName), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string Property(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_atom_t AProperty)
{
    TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        AConnection, xcb_get_property(AConnection, 0, AWindow, AProperty, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply) return std::string();
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(value, size_t(xcb_get_property_value_length(reply.get())));
}

// The process that made the window (_NET_WM_PID); 0 when it does not say.
uint32_t WindowPid(xcb_connection_t* AConnection, xcb_window_t AWindow)
{
    const std::string value = Property(AConnection, AWindow, Atom(AConnection, "_NET_WM_PID"));
    uint32_t pid = 0;
    if (value.size() >= sizeof pid) std::memcpy(&pid, value.data(), sizeof pid);
    return pid;
}

// The mapped child of the root whose title (either title property) is ATitle and, when APid is
// not 0, that belongs to that process; 0 when none is.
xcb_window_t FindWindow(xcb_connection_t* AConnection, xcb_window_t ARoot, const std::string& ATitle,
                        uint32_t APid)
{
    const xcb_atom_t netName = Atom(AConnection, "_NET_WM_NAME");
    TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(AConnection, xcb_query_tree(AConnection, ARoot), nullptr));
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        TReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            AConnection, xcb_get_window_attributes(AConnection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (APid != 0 && WindowPid(AConnection, children[i]) != APid) continue;
        if (Property(AConnection, children[i], netName) == ATitle ||
            Property(AConnection, children[i], XCB_ATOM_WM_NAME) == ATitle)
            return children[i];
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: vemitra-xwindow wait <title> <seconds> [<pid>] | click <id> <x> <y> | "
                         "type <id> <text> | key <id> Return|Escape|Tab | close <id>\n");
    return 2;
}

// Sends AEvent (32 bytes) to AWindow's own client and waits until the server took it: written and
// disconnected at once, an event can be dropped when the server sees the closed connection before
// it reads it.
bool Send(xcb_connection_t* AConnection, xcb_window_t AWindow, const void* AEvent)
{
    std::unique_ptr<xcb_generic_error_t, TFree> error(xcb_request_check(
        AConnection, xcb_send_event_checked(AConnection, 0, AWindow, XCB_EVENT_MASK_NO_EVENT,
                                            static_cast<const char*>(AEvent))));
    if (error) std::fprintf(stderr, "the event was refused (X error %d)\n", int(error->error_code));
    return !error;
}

// A left click at (AX, AY) of the window.
bool Click(xcb_connection_t* AConnection, xcb_window_t ARoot, xcb_window_t AWindow, int AX, int AY)
{
    TReply<xcb_translate_coordinates_reply_t> onRoot(xcb_translate_coordinates_reply(
        AConnection, xcb_translate_coordinates(AConnection, AWindow, ARoot, int16_t(AX), int16_t(AY)),
        nullptr));
    if (!onRoot) return false;
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = 1;
        event.time = XCB_CURRENT_TIME;
        event.root = ARoot;
        event.event = AWindow;
        event.root_x = onRoot->dst_x;
        event.root_y = onRoot->dst_y;
        event.event_x = int16_t(AX);
        event.event_y = int16_t(AY);
        event.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1) : uint16_t(0);
        event.same_screen = 1;
        if (!Send(AConnection, AWindow, &event)) return false;
    }
    return true;
}

// The key that gives AKeySym, and whether Shift is needed for it; false when the keyboard has none.
bool FindKey(xcb_connection_t* AConnection, xcb_keysym_t AKeySym, xcb_keycode_t& AKeyCode, bool& AShift)
{
    const xcb_setup_t* setup = xcb_get_setup(AConnection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    TReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        AConnection, xcb_get_keyboard_mapping(AConnection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping) return false;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (const int level : {0, 1})
        for (int key = 0; key < count && level < perKey; ++key)
            if (symbols[key * perKey + level] == AKeySym) {
                AKeyCode = xcb_keycode_t(setup->min_keycode + key);
                AShift = level == 1;
                return true;
            }
    return false;
}

// One key pressed and released, with Shift held where the key's symbol needs it.
bool Key(xcb_connection_t* AConnection, xcb_window_t ARoot, xcb_window_t AWindow, xcb_keysym_t AKeySym)
{
    xcb_keycode_t code = 0;
    bool shift = false;
    if (!FindKey(AConnection, AKeySym, code, shift)) {
        std::fprintf(stderr, "no key gives the symbol 0x%x\n", unsigned(AKeySym));
        return false;
    }
    xcb_key_press_event_t event{};
    event.response_type = XCB_KEY_PRESS;
    event.detail = code;
    event.time = XCB_CURRENT_TIME;
    event.root = ARoot;
    event.event = AWindow;
    event.state = shift ? uint16_t(XCB_MOD_MASK_SHIFT) : uint16_t(0);
    event.same_screen = 1;
    if (!Send(AConnection, AWindow, &event)) return false;
    // A dialog that the press answered may be gone already: the release is not waited for.
    event.response_type = XCB_KEY_RELEASE;
    xcb_send_event(AConnection, 0, AWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(AConnection);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    int result = 0;

    if (std::strcmp(argv[1], "wait") == 0 && (argc == 4 || argc == 5)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
        const uint32_t pid = argc == 5 ? uint32_t(std::strtoul(argv[4], nullptr, 10)) : 0;
        xcb_window_t window = 0;
        while ((window = FindWindow(connection, root, argv[2], pid)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (window)
            std::printf("%u\n", unsigned(window));
        else
            std::fprintf(stderr, "no window \"%s\" appeared\n", argv[2]);
        result = window ? 0 : 1;
    } else if (std::strcmp(argv[1], "click") == 0 && argc == 5) {
        const auto window = xcb_window_t(std::strtoul(argv[2], nullptr, 10));
        result = Click(connection, root, window, std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    } else if (std::strcmp(argv[1], "type") == 0 && argc == 4) {
        const auto window = xcb_window_t(std::strtoul(argv[2], nullptr, 10));
        // Printable ASCII characters are their own key symbols.
        for (const char* c = argv[3]; *c && result == 0; ++c)
            result = *c >= 0x20 && *c < 0x7F && Key(connection, root, window, xcb_keysym_t(*c)) ? 0 : 1;
    } else if (std::strcmp(argv[1], "key") == 0 && argc == 4) {
        const auto window = xcb_window_t(std::strtoul(argv[2], nullptr, 10));
        const xcb_keysym_t symbol = std::strcmp(argv[3], "Return") == 0   ? 0xFF0D
                                    : std::strcmp(argv[3], "Escape") == 0 ? 0xFF1B
                                    : std::strcmp(argv[3], "Tab") == 0    ? 0xFF09
                                                                          : 0;
        if (symbol == 0)
            result = Usage();
        else
            result = Key(connection, root, window, symbol) ? 0 : 1;
    } else if (std::strcmp(argv[1], "close") == 0) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(std::strtoul(argv[2], nullptr, 10));
        event.type = Atom(connection, "WM_PROTOCOLS");
        event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        result = Send(connection, event.window, &event) ? 0 : 1;
    } else {
        result = Usage();
    }
    xcb_disconnect(connection);
    return result;
}
