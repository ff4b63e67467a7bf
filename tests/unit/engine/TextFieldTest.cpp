// A text field holds valid UTF-8 on one line, limited by characters: whatever bytes arrive, its
// limit counts what a player sees, so one letter and a megabyte of stray bytes is two characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "tests/unit/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
using engine::InputField;

// Three bytes long but one character, so it adds one to the count that is held against the limit.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

class TextFieldTest : public EngineTest {
protected:
    // Loads a new scene for each call. The pointer is good only until that scene goes away, here
    // at the Shutdown that ends each case.
    InputField* field(int limit) {
        InputField* f = nullptr;
        loadScene([&](engine::Scene& s) {
            f = s.CreateObject("Field")->AddComponent<InputField>();
            f->characterLimit = limit;
        });
        return f;
    }
};

TEST_F(TextFieldTest, TheTextIsValidUtf8OnOneLineCutToTheLimitInCharacters) {
    struct Case {
        const char* name;
        std::string typed;
        int limit;
        std::string held;
    };
    // Continuation bytes join the bad byte before them, while every other bad byte starts a new
    // replacement. So C0 AF ED A0 80 gives two, a run of 80 gives one, and five FF would give five
    // before the limit of 3 cuts them.
    const std::vector<Case> cases = {
        {"twelve Chinese characters fit", "一二三四五六七八九十百千", 12, "一二三四五六七八九十百千"},
        {"the thirteenth is cut", "一二三四五六七八九十百千万", 12, "一二三四五六七八九十百千"},
        {"a four-byte character is one", "😀😀😀😀😀😀😀😀😀😀😀😀😀", 12, "😀😀😀😀😀😀😀😀😀😀😀😀"},
        {"a megabyte of continuation bytes is one replacement", "a" + std::string(1 << 20, '\x80'), 12, "a" + R},
        {"stray bytes between letters", "a\x80\x80z\xFF", 12, "a" + R + "z" + R},
        {"a cut sequence at the end", "公交\xE5\xBC", 12, "公交" + R},
        {"overlong and surrogate forms", "\xC0\xAF\xED\xA0\x80", 12, R + R},
        {"each replacement counts as a character", std::string("\xFF\xFF\xFF\xFF\xFF", 5), 3, R + R + R},
        {"control characters are dropped", "快乐\n公交\t\x7F!", 12, "快乐公交!"},
        {"NUL bytes are dropped", std::string("ab\0cd", 5), 12, "abcd"},
        {"no limit still cleans", "x\x80y", 0, "x" + R + "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputField* f = field(c.limit);
        std::vector<std::string> changes;
        f->onValueChanged.AddListener([&](std::string t) { changes.push_back(t); });
        f->SetText(c.typed);
        EXPECT_EQ(f->text, c.held);
        // Exactly one event, and it carries the cleaned text rather than what was typed.
        EXPECT_EQ(changes, std::vector<std::string>{c.held});
        // Cleaning text that is already clean must change nothing.
        EXPECT_EQ(engine::utf8Sanitize(f->text), f->text);
        // A limit of 0 means unlimited, so there is no bound to check.
        if (c.limit > 0) {
            EXPECT_LE(engine::utf8Length(f->text), static_cast<size_t>(c.limit));
        }
        engine::Engine::Shutdown();
    }
}

}  // namespace
