// Laying a document out in lines and showing one page of them.
#include "game/platform/DocumentPage.h"

#include <algorithm>
#include <cmath>

namespace {

// Length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Punctuation that must not begin a line; it stays at the end of the line before.
bool closesLine(const std::string& ch) {
    static const char* const marks[] = {"，", "。", "、", "；", "：", "？", "！", "）", "》", "」", "”", "’", "…"};
    for (const char* m : marks)
        if (ch == m) return true;
    return ch == "," || ch == "." || ch == ";" || ch == ":" || ch == ")" || ch == "!" || ch == "?";
}

}  // namespace

std::vector<std::string> DocumentPage::Wrap(const std::string& text, float lineWidth) {
    std::vector<std::string> lines;
    std::string line;
    float width = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string ch = text.substr(i, n);
        i += n;
        if (ch == "\n") {
            lines.push_back(line);
            line.clear();
            width = 0;
            continue;
        }
        const float w = n == 1 ? 0.5f : 1.0f;
        if (width + w > lineWidth && !line.empty() && !closesLine(ch)) {
            lines.push_back(line);
            line.clear();
            width = 0;
        }
        line += ch;
        width += w;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void DocumentPage::Awake() {
    lines_ = Wrap(document, lineWidth);
    if (scrollbar) {
        const int total = std::max(1, lineCount());
        scrollbar->size = std::min(1.0f, static_cast<float>(visibleLines) / static_cast<float>(total));
        scrollbar->SetValue(1.0f, false);
        scrollbar->onValueChanged.AddListener(this, &DocumentPage::onScroll);
    }
    showFrom(0);
}

void DocumentPage::onScroll(float value) {
    const int hidden = std::max(0, lineCount() - visibleLines);
    showFrom(static_cast<int>(std::lround((1.0f - value) * static_cast<float>(hidden))));
}

void DocumentPage::OnDrag(glm::vec2 delta) {
    if (lineHeight <= 0) return;
    // Dragging the text up brings the later lines into view.
    showFrom(first_ - static_cast<int>(std::lround(delta.y / lineHeight)));
    const int hidden = lineCount() - visibleLines;
    if (scrollbar && hidden > 0)
        scrollbar->SetValue(1.0f - static_cast<float>(first_) / static_cast<float>(hidden), false);
}

void DocumentPage::showFrom(int first) {
    const int hidden = std::max(0, lineCount() - visibleLines);
    first_ = std::clamp(first, 0, hidden);
    std::string page;
    for (int i = first_; i < std::min(lineCount(), first_ + visibleLines); ++i) {
        if (!page.empty()) page += '\n';
        page += lines_[static_cast<size_t>(i)];
    }
    if (auto* text = gameObject()->GetComponent<engine::Text>()) text->text = page;
}
