// The program around the game: data folder, store, settings, the frame loop and in-process restarts.
#pragma once

#include <memory>
#include <string>

#include "app/DataFolderLock.h"
#include "app/Options.h"
#include "engine/physics/PhysicsWorld.h"
#include "app/Settings.h"

namespace engine {
class KeyValueStore;
}

namespace app {

class Window;

class Program {
public:
    static constexpr float kFixedDt = 1.0f / 60.0f;

    explicit Program(Options options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Takes the data folder's lock, opens the log, the settings and the store, loads the start scene
    // and runs the first frame. False (with the reason) when a window was asked for and cannot open,
    // or when another running copy holds the folder (alreadyRunning(); nothing is touched then).
    bool Boot(std::string& error);
    bool alreadyRunning() const { return alreadyRunning_; }

    // One frame of `dt` seconds; the store commits at its end. A headless frame first lets any HTTP
    // request in flight finish, so the frame on which an answer arrives is the same on every run.
    void RunFrame(float dt = kFixedDt);
    // Runs up to n frames; fewer when the program is asked to end. Returns the number run.
    int RunFrames(int n);

    // Quits as a player would (store flushed; with `crash`, the frame's pending writes are lost
    // instead) and starts again with the same options and data folder. The clock runs on.
    void Restart(bool crash);
    // Ends the game: flushes the store and tears every scene down.
    void Quit();

    // The native side asked the app to end, the window was closed, or a quit signal came.
    bool exitRequested() const;

    bool headless() const { return options_.headless; }
    bool hasWindow() const;
    const Options& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }
    const Settings& settings() const { return settings_; }
    engine::KeyValueStore* store() const { return store_.get(); }

    // The last drawn frame as PNG (window only).
    bool Screenshot(const std::string& png, std::string& error);

private:
    void startGame();
    void openStore();
    void closeStore(bool commit);
    void tellStoreTrouble();

    Options options_;
    std::string dataDir_;
    bool dataDirUsable_ = false;
    DataFolderLock lock_;  // held from Boot to Quit, across in-process restarts
    bool alreadyRunning_ = false;
    int storeTroubleShown_ = 0;  // the KeyValueStore::Trouble last told to the player
    Settings settings_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<Window> window_;
    bool booted_ = false;
    bool windowClosed_ = false;
    bool quit_ = false;
};

}  // namespace app
