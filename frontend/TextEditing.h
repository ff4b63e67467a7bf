// Keyboard names and the editing of interface text fields: UTF-8 aware, so that a backspace
// takes away a whole Chinese character and IME text is shown before it is committed.
#pragma once

#include <string>
#include <string_view>

namespace frontend {

// The engine's name of an SDL key code: lower case ("w", "space", "up", "escape", "f1",
// "left shift", "return", "[1]" for the keypad); empty for keys the game has no name for.
std::string keyName(int sdlKeycode);

// The text without its last character (a whole code point, even a broken one).
std::string utf8DropLast(std::string_view s);
// Replaces broken UTF-8 sequences by U+FFFD, so the font renderer never sees invalid text.
std::string utf8Sanitize(std::string_view s);
// The committed text with the typed text appended, cut to `characterLimit` characters (0: none);
// control characters (new lines, tabs) are dropped, as a one-line field takes none.
std::string appendTyped(std::string_view text, std::string_view typed, int characterLimit);
// What a field shows while editing: its text followed by the IME text being composed.
std::string editingDisplay(std::string_view text, std::string_view composition);

}  // namespace frontend

namespace frontend {
// The text without the rich-text tags a label may carry (<b>, <i>, <color=...>, <size=...> and
// their closing tags), which the game's font renderer would otherwise print.
std::string stripRichText(std::string_view s);
}  // namespace frontend
