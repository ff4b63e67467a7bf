// The consent view: the buttons that open the user agreement, the privacy policy, the children's
// notice and the list of shared data.
#pragma once

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Widgets.h"

class YSZC_View : public engine::Component {
    ENGINE_COMPONENT(YSZC_View)
public:
    engine::Handle<engine::Button> btn_yhxy;
    engine::Handle<engine::Button> btn_yszc;
    engine::Handle<engine::Button> btn_etxz;
    engine::Handle<engine::Button> btn_gxqd1;
    engine::Handle<engine::Button> btn_gxqd2;

    engine::Handle<engine::GameObject> yhxy;  // user agreement
    engine::Handle<engine::GameObject> YSZC;  // privacy policy
    engine::Handle<engine::GameObject> etxz;  // children's notice
    engine::Handle<engine::GameObject> GXQD;  // shared-data list

    void Awake() override;

    void ShowUserAgreement();
    void ShowPrivacyPolicy();
    void ShowChildrenNotice();
    void ShowSharedDataList();
};
