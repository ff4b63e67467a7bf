// The start scene's controller: profile, consent, permissions, the switch to the main menu and the
// first fetch of the remote configuration.
#pragma once

#include <memory>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

class StartSceneCtr : public engine::Component {
    ENGINE_COMPONENT(StartSceneCtr)
public:
    static constexpr const char* kMainMenuScene = "Scenes/MainUIScene";

    engine::Handle<engine::GameObject> YSZC;                 // the consent view
    engine::Handle<engine::GameObject> LoadingView;          // the loading screen
    std::shared_ptr<engine::AsyncOperation> asyncOperation;  // the pending main-menu load

    void Start() override;

    // The consent view's buttons (bound in the scene data).
    void Argeexy();
    void DisArgeexy();

    engine::Routine loadScene();
    engine::Routine loadOver();
    engine::Routine GetPhotos();
};
