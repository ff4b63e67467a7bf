// The consent view's documents: all hidden at first, each opened by its button.
#include "game/platform/YSZC_View.h"

namespace {
// Awake hides the four document panels and binds the buttons; each click then shows one panel.
// Opening a panel does not close another, and nothing here hides them again later.
void show(const engine::Handle<engine::GameObject>& panel) {
    if (panel) panel->SetActive(true);
}
void hide(const engine::Handle<engine::GameObject>& panel) {
    if (panel) panel->SetActive(false);
}
}  // namespace

void YSZC_View::Awake() {
    hide(yhxy);
    hide(YSZC);
    hide(etxz);
    hide(GXQD);
    // Each button is checked on its own, so an unset one does not stop the others from being
    // bound. Both gxqd buttons open the same panel.
    if (btn_yhxy) btn_yhxy->onClick.AddListener(this, &YSZC_View::ShowUserAgreement);
    if (btn_yszc) btn_yszc->onClick.AddListener(this, &YSZC_View::ShowPrivacyPolicy);
    if (btn_etxz) btn_etxz->onClick.AddListener(this, &YSZC_View::ShowChildrenNotice);
    if (btn_gxqd1) btn_gxqd1->onClick.AddListener(this, &YSZC_View::ShowSharedDataList);
    if (btn_gxqd2) btn_gxqd2->onClick.AddListener(this, &YSZC_View::ShowSharedDataList);
}

void YSZC_View::ShowUserAgreement() { show(yhxy); }
void YSZC_View::ShowPrivacyPolicy() { show(YSZC); }
void YSZC_View::ShowChildrenNotice() { show(etxz); }
void YSZC_View::ShowSharedDataList() { show(GXQD); }
