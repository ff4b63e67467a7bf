// Key names and text field editing.
#include "frontend/TextEditing.h"

#include <SDL2/SDL_keycode.h>

#include "engine/ui/Widgets.h"

namespace frontend {

// Turns SDL keycodes into the engine's key names and does the string work behind text fields and
// labels. The functions share no state: each takes its input by value or view and returns a new
// string. Typed text goes through appendTyped, which filters and limits it, while editingDisplay
// joins on the IME text for showing only and leaves the committed text as it was. Labels pass
// through stripRichText and then utf8Sanitize before the text renderer draws them.
std::string keyName(int k) {
    // SDL gives letter and digit keys their ASCII codes, lower case for letters, so the code
    // itself is the name.
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>(k));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>(k));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "f" + std::to_string(k - SDLK_F1 + 1);
    // Keypad 1 to 9 have consecutive codes, but SDL puts keypad 0 after 9, so 0 has its own case
    // in the switch.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return "[" + std::to_string(k - SDLK_KP_1 + 1) + "]";
    switch (k) {
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_SPACE:
            return "space";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_RETURN:
            return "return";
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_TAB:
            return "tab";
        case SDLK_BACKSPACE:
            return "backspace";
        case SDLK_DELETE:
            return "delete";
        case SDLK_INSERT:
            return "insert";
        case SDLK_HOME:
            return "home";
        case SDLK_END:
            return "end";
        case SDLK_PAGEUP:
            return "page up";
        case SDLK_PAGEDOWN:
            return "page down";
        case SDLK_LSHIFT:
            return "left shift";
        case SDLK_RSHIFT:
            return "right shift";
        case SDLK_LCTRL:
            return "left ctrl";
        case SDLK_RCTRL:
            return "right ctrl";
        case SDLK_LALT:
            return "left alt";
        case SDLK_RALT:
            return "right alt";
        case SDLK_KP_0:
            return "[0]";
        case SDLK_KP_PLUS:
            return "[+]";
        case SDLK_KP_MINUS:
            return "[-]";
        case SDLK_COMMA:
            return ",";
        case SDLK_PERIOD:
            return ".";
        case SDLK_SLASH:
            return "/";
        case SDLK_MINUS:
            return "-";
        case SDLK_EQUALS:
            return "=";
        case SDLK_SEMICOLON:
            return ";";
        case SDLK_QUOTE:
            return "'";
        case SDLK_LEFTBRACKET:
            return "[";
        case SDLK_RIGHTBRACKET:
            return "]";
        case SDLK_BACKSLASH:
            return "\\";
        case SDLK_BACKQUOTE:
            return "`";
        default:
            return {};
    }
}

std::string utf8DropLast(std::string_view s) {
    if (s.empty()) return {};
    // For "a中" (4 bytes) i goes 3, 2, 1, stops at the lead byte and leaves "a". The i > 0 test
    // keeps the index in range when the text holds nothing but continuation bytes.
    size_t i = s.size() - 1;
    // Step back over at most three continuation bytes to the lead byte of the last character.
    for (int n = 0; n < 3 && i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++n) --i;
    return std::string(s.substr(0, i));
}

std::string utf8Sanitize(std::string_view s) { return engine::utf8Sanitize(s); }

std::string appendTyped(std::string_view text, std::string_view typed, int characterLimit) {
    std::string next = std::string(text) + engine::oneLineText(typed);
    // The limit covers old and new text together, so a text already too long is cut as well. A
    // negative limit means none, like 0.
    if (characterLimit > 0) next = engine::utf8Truncate(next, static_cast<size_t>(characterLimit));
    return next;
}

std::string editingDisplay(std::string_view text, std::string_view composition) {
    return std::string(text) + std::string(composition);
}

}  // namespace frontend

namespace frontend {
std::string stripRichText(std::string_view s) {
    if (s.find('<') == std::string_view::npos) return std::string(s);
    static const char* tags[] = {"b", "i", "color", "size"};
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            // A '<' with no '>' after it is ordinary text and is kept.
            const size_t close = s.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view inner = s.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
                // "color=red" compares as "color"; without '=' the find gives npos and substr
                // takes the whole tag. The comparison is case-sensitive, so "<B>" stays.
                const std::string_view name = inner.substr(0, inner.find('='));
                bool known = false;
                for (const char* t : tags) known = known || name == t;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown tag just the '<' is copied and the scan goes on behind it, so a known tag
        // further on is still found: "<x<b>" becomes "<x".
        out += s[i++];
    }
    return out;
}
}  // namespace frontend
