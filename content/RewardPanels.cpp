// The sign-in panel and the lucky wheel of the main menu.
#include "content/MenuParts.h"

namespace content {
void BuildSignPanel(engine::GameObject*) {}
void BuildLotteryPanel(engine::GameObject*) {}
}  // namespace content
