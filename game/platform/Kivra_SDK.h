// The game's one way to the native ad and device services.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

class Kivra_SDK {
public:
    // Created on first use; creating it binds the native class.
    static Kivra_SDK& ins();

    // Video placements, each a 16-digit decimal text; settings.json may replace them.
    static std::string OthrerId;  // early gauge refills, level pop-ups, route-list refresh
    static std::string SCId;      // unlocking a skin or colour
    static std::string DJId;      // starred run; coin and diamond video claims
    static std::string MRJLId;    // daily gift
    static std::string QDId;      // doubled sign-in reward
    static std::string CJId;      // wheel spin paid by video
    static std::string JRYXId;    // full restore on the pre-drive panel
    static std::string JSId;      // doubled end-of-level coins

    // Takes placement ids from a JSON object {"OthrerId": "1234567890123456", ...}. An id that is
    // not 16 decimal digits is refused and logged; the id keeps its value. False if any was refused.
    static bool ConfigurePlacements(const nlohmann::json& placements);
    static bool IsPlacementId(const std::string& text);

    bool checkPermission();
    void openPermission();
    // The action is the reward: it runs once, only when the native side reports success.
    void showVideoAd(const std::string& posId, std::function<void()> action);
    bool enableJumpLeiSureSubject();
    void jumpLeisureSubject();
    void exitGame();

    const std::string& nativeClass() const { return nativeClass_; }

private:
    Kivra_SDK() { init(); }
    void init();
    std::string nativeClass_;
};
