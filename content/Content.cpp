// The scene list of the build.
#include "content/Content.h"

namespace content {

void RegisterAllScenes() {
    RegisterStartScene();
    RegisterMainMenuScene();
    RegisterLevelStandIns();
    RegisterTestRoutes();
}

}  // namespace content
