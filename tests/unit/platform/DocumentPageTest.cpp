// The consent documents laid out in lines and paged by their scroll bar or by dragging the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/platform/DocumentPage.h"

namespace {

using Lines = std::vector<std::string>;

// Width is counted in full-width characters. At width 4, "OAID" takes 2 and "设备" takes 2, so "标识"
// moves to the next line. A closing mark may overrun the width rather than start a line: "一二三四》。"
// stays whole at width 4.
TEST(DocumentPage, WrapRules) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        Lines lines;
    };
    const Case cases[] = {
        {"fits", "用户协议", 4, {"用户协议"}},
        {"full-width breaks", "一二三四五六", 4, {"一二三四", "五六"}},
        {"Latin counts half", "OAID设备标识", 4, {"OAID设备", "标识"}},
        {"paragraphs and blank lines", "一\n\n二", 4, {"一", "", "二"}},
        {"closing mark stays on its line", "一二三四，五", 4, {"一二三四，", "五"}},
        {"closing marks in a row", "一二三四》。五", 4, {"一二三四》。", "五"}},
        {"stray byte is one narrow character", "ab\xff", 1, {"ab", "\xff"}},
        {"empty", "", 4, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DocumentPage::Wrap(c.text, c.width), c.lines) << c.name;
}

class DocumentPagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string doc;
        for (int i = 0; i < 10; ++i) doc += "第" + std::to_string(i) + "行\n";
        // Drops the newline after the last line, so the document ends with its tenth line and not
        // with a line break.
        doc.pop_back();
        // The builder is kept in the registry after SetUp returns, so it holds its own copy of
        // doc. It also holds this, to hand the component pointers to the fixture.
        engine::SceneManager::Register("DocTest", 90, [this, doc](engine::Scene& s) {
            auto* bar = s.CreateObject("Scrollbar")->AddComponent<engine::Scrollbar>();
            bar->vertical = true;
            engine::GameObject* content = s.CreateObject("Content");
            text = content->AddComponent<engine::Text>();
            page = content->AddComponent<DocumentPage>();
            page->document = doc;
            page->visibleLines = 4;
            page->lineHeight = 20;
            page->scrollbar = bar;
            scrollbar = bar;
        });
        engine::SceneManager::LoadScene("DocTest");
        engine::Engine::Frame(1.0f / 60.0f);
    }
    // The registered builder points at this fixture, so it has to leave the registry before the
    // fixture is gone.
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::SceneManager::clearRegistry();
    }
    engine::Text* text = nullptr;
    DocumentPage* page = nullptr;
    engine::Scrollbar* scrollbar = nullptr;
};

TEST_F(DocumentPagingTest, OpensAtTheTopWithAHandleForThePageShare) {
    EXPECT_EQ(text->text, "第0行\n第1行\n第2行\n第3行");
    EXPECT_FLOAT_EQ(scrollbar->value, 1.0f);
    // Four visible lines out of ten give a handle of 0.4.
    EXPECT_FLOAT_EQ(scrollbar->size, 0.4f);
}

TEST_F(DocumentPagingTest, ScrollBarAndDragMoveThePage) {
    scrollbar->SetValue(0.0f);  // the end
    EXPECT_EQ(page->firstLine(), 6);
    EXPECT_EQ(text->text, "第6行\n第7行\n第8行\n第9行");
    scrollbar->SetValue(0.5f);
    EXPECT_EQ(page->firstLine(), 3);

    page->OnDrag({0, 40});  // pulled down two lines: back towards the top
    EXPECT_EQ(page->firstLine(), 1);
    EXPECT_NEAR(scrollbar->value, 1.0f - 1.0f / 6.0f, 1e-5);
    page->OnDrag({0, -400});  // far past the end stops at the last page
    EXPECT_EQ(page->firstLine(), 6);
    EXPECT_FLOAT_EQ(scrollbar->value, 0.0f);
}

}  // namespace
