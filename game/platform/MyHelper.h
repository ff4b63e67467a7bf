// The app's native side as the desktop build has it: rewarded videos, permissions, the exit prompt
// and the more-games page, answered at once on this machine and steerable from the command line so
// that every outcome can be played.
#pragma once

#include <memory>
#include <string>

class AdCallback;

// What the desktop native side does with a rewarded-video request.
enum class AdOutcome {
    Complete,     // the player watched it: result 0
    Unavailable,  // no ad to show: result 4
    Fail,         // the video broke off: result 1
};

// The native class the bridge talks to (com.tulmar.adlibrary.MyHelper on a phone).
struct MyHelper {
    static constexpr const char* kClassName = "com.tulmar.adlibrary.MyHelper";

    // The desktop answers; the program sets them from its options at every start.
    static void Configure(AdOutcome ads, bool permissionsGranted);
    static AdOutcome adOutcome();
    static int ResultCode(AdOutcome outcome);

    static bool checkPermission();
    static void openPermission();
    // Answers through the callback before returning, as a video that completes at once.
    static void showVideo(const std::string& posId, const std::shared_ptr<AdCallback>& callback);
    static bool enableJumpLeiSureSubject();
    static void jumpLeisureSubject();
    // Ends the app: the program's loop sees the request and stops after the current command or frame.
    static void exitGame();
    static bool exitRequested();
};
