// Start-up, the frame and the restart of the program.
#include "app/Program.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/Signals.h"
#include "app/WindowHost.h"
#include "content/Content.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/net/Http.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/data/GameTempDate.h"
#include "game/menu/MenuSettings.h"
#include "game/platform/Analytics.h"
#include "game/platform/Kivra_SDK.h"
#include "game/platform/MyHelper.h"
#include "game/platform/RemoteConfig.h"
#include "game/platform/ToastRouter.h"

namespace app {

namespace fs = std::filesystem;

Program::Program(Options options) : options_(std::move(options)) {}

// A program whose Boot failed, or that has already quit, skips Quit; its members then clean up
// through their own destructors, the lock among them.
Program::~Program() {
    if (booted_ && !quit_) Quit();
}

bool Program::hasWindow() const { return window_ != nullptr; }

bool Program::Boot(std::string& error) {
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    // Usability is judged by whether the folder is there now, since create_directories also
    // returns false for one that already existed.
    dataDirUsable_ = fs::is_directory(dataDir_, ec);
    // Before anything in the folder is read or written: a second copy leaves it exactly as it is.
    std::string lockProblem;
    if (dataDirUsable_) {
        // Only HeldByAnother stops the start. Unavailable goes on without a lock, and its reason
        // waits in lockProblem because the log is not open yet.
        const DataFolderLock::Result locked = lock_.Acquire(dataDir_, lockProblem);
        if (locked == DataFolderLock::Result::HeldByAnother) {
            alreadyRunning_ = true;
            error = "the game is already running on the data folder " + dataDir_ + " (another copy holds " +
                    lock_.path() + "); nothing was changed";
            return false;
        }
    }
    if (dataDirUsable_) engine::Log::OpenFile((fs::path(dataDir_) / "citybus.log").string());
    engine::Log::Info("citybus starting; data folder {}", dataDir_);
    if (!lockProblem.empty())
        engine::Log::Info("the data folder's lock {} cannot be taken ({}); running without it", lock_.path(),
                          lockProblem);
    if (!dataDirUsable_)
        engine::Log::Info("the data folder {} cannot be created ({}); nothing will be saved this run", dataDir_,
                          ec ? ec.message() : "not a folder");

    // Set here and not in startGame, so an in-process restart does not turn the clock back to
    // --now.
    if (options_.now) engine::Clock::Set(*options_.now);
    settings_ = LoadSettings(dataDir_);

    if (!options_.headless) {
        window_ = std::make_unique<Window>();
        WindowSettings ws;
        ws.fontPath = settings_.fontPath;
        ws.width = options_.windowWidth;
        ws.height = options_.windowHeight;
        // On failure booted_ is still false, so the destructor will not run Quit for a game that
        // never started.
        if (!window_->open(ws, error)) {
            window_.reset();
            return false;
        }
        engine::Input::SetDesktop(true);
    }

    startGame();
    booted_ = true;
    return true;
}

void Program::openStore() {
    const std::string path = (fs::path(dataDir_) / "citybus.db").string();
    std::string movedAside;
    // Falls back to a store in memory when the folder is unusable or the file cannot be opened, so
    // the code below can use store_ without a null test.
    if (dataDirUsable_) store_ = engine::KeyValueStore::Open(path, &movedAside);
    if (!store_) store_ = engine::KeyValueStore::InMemory();
    if (!movedAside.empty())
        engine::Log::Info("the saved data in {} was unreadable and was moved to {}", path, movedAside);
    if (!store_->isPersistent())
        engine::Log::Info("the saved data cannot be written to {}; this run keeps it in memory only", path);
    engine::Prefs::SetStore(store_.get());
    engine::KeyValueStore* store = store_.get();
    // Prefs and this callback both hold a plain pointer to the store. No frame may run between
    // closeStore and the next openStore, which replaces them.
    engine::Engine::SetFrameCommit([store] { store->Commit(); });
    storeTroubleShown_ = 0;
}

// Tells the player once, as soon as a screen can show a toast, that progress is not being saved,
// and again if it stops working after it worked again.
void Program::tellStoreTrouble() {
    using Trouble = engine::KeyValueStore::Trouble;
    Trouble trouble = store_ ? store_->trouble() : Trouble::None;
    // An unusable folder counts as NotWritable whatever the store itself reports.
    if (!dataDirUsable_) trouble = Trouble::NotWritable;
    if (trouble == Trouble::None) {
        storeTroubleShown_ = 0;
        return;
    }
    // Compares the kind of trouble, so a change from a full disk to unwritable data is told as a
    // new problem.
    if (storeTroubleShown_ == static_cast<int>(trouble)) return;
    // Without a toast sink for the current view nothing is marked as shown, and the next frame
    // tries again.
    if (!(GameTempDate.ToastViewM ? ToastRouter::HasMenuSink() : ToastRouter::HasLevelSink())) return;
    storeTroubleShown_ = static_cast<int>(trouble);
    engine::Log::Info("the player is told that progress cannot be saved ({})",
                      trouble == Trouble::DiskFull ? "the disk is full" : "the data cannot be written");
    GameTempDate.ShowToast(trouble == Trouble::DiskFull ? "存储空间不足，进度无法保存" : "无法写入存储，进度无法保存");
}

// Pending writes are settled first, then Prefs lets go of the pointer, then the store is
// destroyed. Without a store the call does nothing.
void Program::closeStore(bool commit) {
    if (!store_) return;
    if (commit)
        store_->Commit();
    else
        store_->DiscardPending();
    engine::Prefs::SetStore(nullptr);
    store_.reset();
}

// Shared by Boot and Restart, so what is configured here is applied again on each restart. With
// --seed the generator is seeded again too.
void Program::startGame() {
    if (options_.seed) engine::Random::Seed(*options_.seed);
    engine::Reachability::SetOffline(options_.offline);
    RemoteConfig::SetEndpoint(options_.configUrl ? *options_.configUrl : settings_.configUrl);
    MyHelper::Configure(options_.ads, options_.permissionsGranted);
    if (!settings_.placements.is_null()) Kivra_SDK::ConfigurePlacements(settings_.placements);
    MenuSettings::Apply(settings_.menu.is_null() ? nlohmann::json::object() : settings_.menu, "settings.json");
    Analytics::SetFile(dataDirUsable_ ? (fs::path(dataDir_) / "analytics.jsonl").string() : std::string());
    // The store and the physics world are in place before the first scene loads and the first
    // frame runs.
    openStore();
    physics_ = std::make_unique<engine::PhysicsWorld>();

    content::RegisterAllScenes(options_.testRoad);
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::processPendingLoads();
    RunFrame();
}

void Program::RunFrame(float dt) {
    if (options_.headless) {
        // Not a wait for the clock: the answer of a request already sent, so that it always
        // arrives on the next frame. Every request gives up after its own timeout.
        while (engine::Http::InFlight() > 0 && QuitSignals::Received() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Closing the window skips the frame and its commit; exitRequested() then ends the loops, and
    // Quit does the last commit.
    if (window_ && !window_->pumpEvents()) {
        windowClosed_ = true;
        return;
    }
    // The store commits at the end of Frame, so tellStoreTrouble right after it sees the outcome
    // of this frame's writes.
    engine::Engine::Frame(dt);
    tellStoreTrouble();
    if (window_) window_->draw();
}

int Program::RunFrames(int n) {
    int run = 0;
    // The frame during which the exit is requested still counts: if that is the third of 10, the
    // result is 3.
    for (; run < n && !exitRequested(); ++run) RunFrame();
    return run;
}

bool Program::exitRequested() const {
    return MyHelper::exitRequested() || windowClosed_ || QuitSignals::Received() != 0;
}

// Rebuilds the game inside the same process. The window, the log, the clock and the folder lock
// stay; the store, physics world, settings and scenes are made anew. A closed window is not
// forgotten either: windowClosed_ stays set.
void Program::Restart(bool crash) {
    engine::Log::Line(crash ? "crash: the program is killed and starts again"
                            : "restart: the program quits and starts again");
    // Settled before Shutdown and again in closeStore: a crash also drops what the teardown
    // writes, while a normal restart saves it.
    if (crash && store_) store_->DiscardPending();
    if (!crash && store_) store_->Commit();
    // Shutdown comes before the physics world is destroyed, and HTTP stops before the store
    // closes.
    engine::Engine::Shutdown();
    physics_.reset();
    engine::Http::Shutdown();
    closeStore(!crash);
    engine::RunRestartResets();
    settings_ = LoadSettings(dataDir_);  // as a fresh start would read them
    startGame();
}

void Program::Quit() {
    if (quit_) return;
    // Set before the teardown, so a later call, including the destructor's, returns at once.
    quit_ = true;
    if (store_) store_->Commit();
    engine::Engine::Shutdown();
    physics_.reset();
    engine::Http::Shutdown();
    closeStore(true);
    if (window_) window_->close();
    window_.reset();
    engine::Input::SetDesktop(false);
    engine::Log::Line("citybus ends");
    engine::Log::CloseFile();
    // Released last, when the store and the log are closed, so another copy cannot enter the
    // folder while this one still writes.
    lock_.Release();
}

bool Program::Screenshot(const std::string& png, std::string& error) {
    // The window is null in a headless run and also after Quit.
    if (!window_) {
        error = "screenshots need the window: run without --headless";
        return false;
    }
    return window_->screenshot(png, error);
}

}  // namespace app
