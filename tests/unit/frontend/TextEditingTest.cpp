// Key names and UTF-8 editing of text fields: whole characters, broken bytes, limits, IME text.
#ifdef CITYBUS_HAS_FRONTEND
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "frontend/TextEditing.h"

using namespace frontend;

TEST(KeyName, TheGameReadsLowerCaseNames) {
    const struct {
        int key;
        const char* name;
    } cases[] = {
        {SDLK_w, "w"},      {SDLK_a, "a"},           {SDLK_SPACE, "space"},
        {SDLK_UP, "up"},    {SDLK_LEFT, "left"},     {SDLK_ESCAPE, "escape"},
        {SDLK_F1, "f1"},    {SDLK_F12, "f12"},       {SDLK_e, "e"},
        {SDLK_q, "q"},      {SDLK_h, "h"},           {SDLK_c, "c"},
        {SDLK_5, "5"},      {SDLK_RETURN, "return"}, {SDLK_LSHIFT, "left shift"},
        {SDLK_KP_3, "[3]"}, {SDLK_CAPSLOCK, ""},
    };
    for (auto& c : cases) EXPECT_EQ(keyName(c.key), c.name) << c.key;
}

TEST(TextEditing, BackspaceTakesAWholeCharacter) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a", ""},
        {"开始", "开"},
        {"ab开", "ab"},
        {"ok😀", "ok"},                     // four bytes
        {"ab\xE5\xBC", "ab"},              // a cut-off character goes as one
        {"\x80\x80\x80\x80\x80", "\x80"},  // stray continuation bytes: at most one character's worth
    };
    for (auto& c : cases) EXPECT_EQ(utf8DropLast(c.in), c.out) << c.in;
}

TEST(TextEditing, BrokenUtf8BecomesReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::string in, out;
    } cases[] = {
        {"公交 bus", "公交 bus"},
        {"a\x80z", "a" + R + "z"},
        {"\xC0\xAF", R},           // overlong slash
        {"\xED\xA0\x80", R},       // a surrogate
        {"ab\xE5\xBC", "ab" + R},  // cut at the end
        {"\xF4\x90\x80\x80", R},   // past U+10FFFF
        {"\xFF", R},
    };
    for (auto& c : cases) EXPECT_EQ(utf8Sanitize(c.in), c.out) << c.in;
}

TEST(TextEditing, TypedTextIsAppendedWithinTheCharacterLimit) {
    const struct {
        const char* text;
        const char* typed;
        int limit;
        const char* out;
    } cases[] = {
        {"", "公交", 0, "公交"},
        {"公交", "车站", 3, "公交车"},  // the limit counts characters, not bytes
        {"abc", "d", 3, "abc"},
        {"a", "b\nc\td", 0, "abcd"},  // a one-line field takes no control characters
        {"x", "\xFF", 0, "x\xEF\xBF\xBD"},
    };
    for (auto& c : cases) EXPECT_EQ(appendTyped(c.text, c.typed, c.limit), c.out) << c.text << " + " << c.typed;
    EXPECT_EQ(editingDisplay("公", "jiao"), "公jiao");
}

TEST(TextEditing, RichTextTagsAreNotPrinted) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<color=#FF0000>+ 20</color>", "+ 20"},
        {"<b>金币</b> 100", "金币 100"},
        {"<size=30>大</size>", "大"},
        {"a < b > c", "a < b > c"},
        {"1 <unknown> 2", "1 <unknown> 2"},
    };
    for (auto& c : cases) EXPECT_EQ(stripRichText(c.in), c.out) << c.in;
}
#endif
