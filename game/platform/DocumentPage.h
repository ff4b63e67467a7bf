// A long document shown a page at a time: the text object shows the lines that fit, and the
// scroll bar beside it (or dragging the text) moves through the rest.
#pragma once

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class DocumentPage : public engine::Component {
    ENGINE_COMPONENT(DocumentPage)
public:
    std::string document;     // the whole text; '\n' ends a paragraph
    float lineWidth = 40.0f;  // in full-width characters (a Latin letter or digit counts half)
    int visibleLines = 18;
    float lineHeight = 26.0f;                     // screen units, for dragging the text
    engine::Handle<engine::Scrollbar> scrollbar;  // value 1 shows the top, 0 the end

    void Awake() override;
    void OnDrag(glm::vec2 delta) override;

    int lineCount() const { return static_cast<int>(lines_.size()); }
    int firstLine() const { return first_; }
    // Lines as the document is laid out, each within lineWidth.
    static std::vector<std::string> Wrap(const std::string& text, float lineWidth);

private:
    void showFrom(int first);
    void onScroll(float value);
    std::vector<std::string> lines_;
    int first_ = 0;
};
