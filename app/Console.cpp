// The automation console's commands. Every argument is checked before anything happens, so a bad
// line answers with an error and leaves the game as it was.
#include "app/Console.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <functional>
#include <istream>
#include <ostream>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "engine/DateTime.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/FieldRegistry.h"
#include "game/platform/Analytics.h"
#include "game/platform/OutsideJson.h"
#include "game/platform/ToastRouter.h"

namespace app {

namespace {

using engine::GameObject;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

constexpr double kDefaultUntilSeconds = 60.0;
constexpr double kMaxSeconds = 7.0 * 86400.0;  // a week of game time is the longest single wait
// 604800 seconds at 60 frames each make 36288000 frames, which fits an int. The casts to int in
// framesFor, `wait` and `frames` rely on this bound.
constexpr long long kMaxFrames = static_cast<long long>(kMaxSeconds * 60.0);

ConsoleReply usage(const std::string& text) { return ConsoleReply::Fail("usage: " + text); }

// Verbs that answer with one thing go through here, so that their result is found under the same
// key, "value".
ConsoleReply okValue(ojson value) {
    ojson f = ojson::object();
    f["value"] = std::move(value);
    return ConsoleReply::Ok(std::move(f));
}

ojson vec(const glm::vec3& v) { return ojson::array({v.x, v.y, v.z}); }

// Part of a frame counts as a whole one: 0.01 s is 0.6 frames and gives 1. Taking off 1e-6 first
// keeps a rounding error just above a whole number from adding a frame. Zero seconds give 0.
int framesFor(double seconds) { return static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)); }

// ---- finding objects by NAME ------------------------------------------------------------------

using Need = ConsoleNeed;

template <class T>
bool hasComponent(GameObject* g) {
    return g->GetComponent<T>() != nullptr;
}

const Need kAnything{"object", {}};
// `press`, `release` and `drag` use this wider need. Their target may have no Selectable at all,
// which interactableOrError then lets pass.
const Need kWithComponents{"component", [](GameObject* g) { return !g->components().empty(); }};
const Need kSelectable{"button", hasComponent<engine::Selectable>};
// Either component will do, so `text` must look for both. It tries Text first and falls back to
// InputField without a null test, relying on this predicate.
const Need kText{"text",
                 [](GameObject* g) { return hasComponent<engine::Text>(g) || hasComponent<engine::InputField>(g); }};
const Need kToggle{"toggle", hasComponent<engine::Toggle>};
// The `slider` verb relies on this pair in the same way: an object without a Slider must have a
// Scrollbar.
const Need kSlider{"slider",
                   [](GameObject* g) { return hasComponent<engine::Slider>(g) || hasComponent<engine::Scrollbar>(g); }};
const Need kDropdown{"dropdown", hasComponent<engine::Dropdown>};
const Need kInputField{"input field", hasComponent<engine::InputField>};
const Need kGraphic{"image or text", hasComponent<engine::Graphic>};
const Need kImage{"image", hasComponent<engine::Image>};

// "Panel/Close" passes, while "/Panel", "Panel/" and "Panel//Close" do not. `until active` asks
// this before its loop, so a malformed path is answered at once and not after the whole time
// limit.
bool validName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    return name.find("//") == std::string::npos;
}

// Every verb finds its NAME by the one rule of FindConsoleObject.
GameObject* resolve(const std::string& name, const Need& need, std::string& error) {
    return FindConsoleObject(name, need, error);
}
GameObject* resolveAny(const std::string& name, std::string& error) {
    return FindConsoleObject(name, kAnything, error, true);
}

// Takes the words from `from` up to but not including `to`. They are joined by single spaces, so a
// run of blanks typed inside a name collapses to one: "RedA   2" is looked up as "RedA 2".
std::string joined(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (out.empty() ? "" : " ") + words[i];
    return out;
}

// The NAME of a verb that takes only a name: all of its words, so that "RedA 2" is one name.
bool oneName(const std::string& rest, std::string& name) {
    const auto words = SplitWords(rest);
    if (words.empty()) return false;
    name = joined(words, 0, words.size());
    return true;
}

// The NAME before a verb's `trailing` fixed arguments: the words before them, spaces and all.
std::string nameBefore(const std::vector<std::string>& words, size_t trailing) {
    // With the words Car, Body, 5, -2 and `trailing` 2 the name is "Car Body". When nothing is
    // left for a name the result is empty. The size test also keeps the unsigned subtraction from
    // wrapping.
    return words.size() > trailing ? joined(words, 0, words.size() - trailing) : std::string();
}

bool interactableOrError(GameObject* g, const std::string& name, std::string& error) {
    // Only a Selectable can refuse. An object without one passes, since `press` and `drag` also
    // work on other objects.
    if (auto* s = g->GetComponent<engine::Selectable>(); s && !s->IsInteractable()) {
        error = name + " is not interactable";
        return false;
    }
    return true;
}

// ---- fields -----------------------------------------------------------------------------------

// Fields that belong to a level, registered by the level's code while one is loaded.
bool isLevelField(std::string_view base) {
    // "fuel" must match exactly, while the other three are prefixes that cover any field after the
    // dot.
    return base == "fuel" || base.starts_with("Game_Manager.") || base.starts_with("Player_CarData.") ||
           base.starts_with("TpopUp.");
}

std::string baseName(const std::string& path) {
    // Cuts an index off the path, so "fuel[0]" is looked up as "fuel". When there is no bracket,
    // find returns npos and the whole path is kept. Blanks left before the bracket are trimmed as
    // well.
    std::string s = path.substr(0, path.find('['));
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// A level's field that nobody registered: either no level code is there at all, or the name is wrong.
std::string fieldError(const std::string& path, const std::string& error) {
    const std::string base = baseName(path);
    // For a registered field the failure has some other cause, and for a field outside the level
    // the message below would mislead. In both cases the registry's own error stands.
    if (!isLevelField(base) || FieldRegistry::Has(base)) return error;
    // "Game_Manager.Foo" gives "Game_Manager.", and one registered name with that prefix shows
    // that the level's code is there, so the field name itself is wrong. "fuel" has no dot: npos +
    // 1 wraps to 0, the prefix is empty and the search is skipped.
    const std::string prefix = base.substr(0, base.find('.') + 1);
    if (prefix.size() > 1)
        for (const std::string& name : FieldRegistry::Names())
            if (name.starts_with(prefix)) return error;
    return "no level is loaded (" + base + ")";
}

// ---- the current scene --------------------------------------------------------------------------

ojson sceneInfo() {
    ojson f = ojson::object();
    // With no active scene both fields are still present, as null, so a reader of the reply finds
    // the same keys either way.
    engine::Scene* s = engine::SceneManager::GetActiveScene();
    f["name"] = s ? ojson(s->name()) : ojson(nullptr);
    f["buildIndex"] = s ? ojson(s->buildIndex()) : ojson(nullptr);
    return f;
}

// The names of the panels showing: the active children of every canvas.
ojson openPanels() {
    ojson names = ojson::array();
    // A std::function is used because the lambda has to call itself. An inactive object ends the
    // walk for its whole subtree, so panels under a hidden parent are left out.
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (!g->isAlive() || !g->activeInHierarchy()) return;
        if (g->GetComponent<engine::Canvas>()) {
            // The canvas is already known to be active in the hierarchy, so a child's own flag is
            // enough to decide whether it shows.
            for (auto& c : g->children())
                if (c->isAlive() && c->activeSelf()) names.push_back(c->name);
        }
        // The walk goes on below a canvas too, so the children of a nested canvas are listed as
        // well as those of the outer one.
        for (auto& c : g->children()) walk(c.get());
    };
    for (engine::Scene* s : engine::SceneManager::LoadedScenes())
        for (auto& r : s->roots()) walk(r.get());
    return names;
}

// ---- clock --------------------------------------------------------------------------------------

bool parseClockMove(const std::string& when, engine::DateTime& out, std::string& error) {
    const engine::DateTime now = engine::Clock::Now();
    if (!when.empty() && (when[0] == '+' || when[0] == '-')) {
        const char unit = when.back();
        long long amount = 0;
        // An unknown unit gives 0, which fails the test below before the substring is taken. This
        // matters for a lone "+", where `size() - 2` would wrap around. In "+2d" the unit is 'd'
        // and the digits between sign and unit are "2".
        const long long perUnit = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : unit == 's' ? 1 : 0;
        if (perUnit == 0 ||
            !ParseInteger(std::string_view(when).substr(1, when.size() - 2), amount, 0, 3650LL * 86400)) {
            error = "expected +Nd, -Nd, +Nh, +Nm, +Ns or a date-time, not \"" + when + "\"";
            return false;
        }
        // The amount is at most 3650 * 86400, or 315360000. Even multiplied by 86400 for days it
        // stays far within a long long.
        const long long delta = (when[0] == '-' ? -amount : amount) * perUnit;
        // The amount was limited as a bare number, whatever its unit, so the move has to be
        // measured again in seconds. 3650d is exactly 315360000 s and passes, 3651d fails. The
        // size is compared, so the limit is the same in both directions.
        if (delta > 0 ? amount * perUnit > 3650LL * 86400 : -delta > 3650LL * 86400) {
            error = "the clock moves by at most ten years at a time";
            return false;
        }
        const engine::DateTime moved = now.addSeconds(delta);
        if (!engine::Clock::InRange(moved)) {
            error = "the clock would leave its range 0001-01-02 00:00:00 to 9999-12-31 23:59:59";
            return false;
        }
        out = moved;
        return true;
    }
    // Without a leading sign the text is an absolute date-time. It must lie within the clock's
    // range, but the ten-year limit on relative moves does not apply.
    auto t = engine::DateTime::Parse(when);
    if (!t) {
        error = "expected +Nd, -Nd, +Nh, +Nm, +Ns or a date-time YYYY-MM-DDTHH:MM:SS, not \"" + when + "\"";
        return false;
    }
    if (!engine::Clock::InRange(*t)) {
        error = "the clock would leave its range 0001-01-02 00:00:00 to 9999-12-31 23:59:59";
        return false;
    }
    // `out` is written only once every check has passed, so a refused move leaves the caller's
    // value alone.
    out = *t;
    return true;
}

ojson storedValue(const engine::KeyValueStore::Value& v, std::string& type) {
    switch (v.type) {
        case engine::KeyValueStore::Type::Int:
            type = "int";
            return v.i;
        case engine::KeyValueStore::Type::Float:
            type = "float";
            return v.f;
        case engine::KeyValueStore::Type::String:
            type = "string";
            return v.s;
        case engine::KeyValueStore::Type::None:
            break;
    }
    // A value of type None is reported as type "none" with a null value, so `store` answers it as
    // a success and not as an error.
    type = "none";
    return nullptr;
}

// Empties the list it is given: the strings are moved out and the moved-from remains cleared. A
// second request therefore shows only what has come in since the first.
ojson listOf(std::vector<std::string>& items) {
    ojson out = ojson::array();
    for (auto& s : items) out.push_back(std::move(s));
    items.clear();
    return out;
}

// The verbs whose work belongs to a level or the menu; game code registers their handlers.
const char* missingOwner(const std::string& verb) {
    if (verb == "drive" || verb == "autopilot" || verb == "teleport" || verb == "collide") return "no level is loaded";
    if (verb == "level") return "no main menu is loaded to choose a level from";
    return nullptr;
}

}  // namespace

// -------------------------------------------------------------------------------------------------

Console::Console(Program& program) : program_(program) {
    // The lambda keeps `this`, so `context_` is usable only while this Console exists at the same
    // address. Handlers registered by game code advance time through it.
    context_.runFrames = [this](int n) { return program_.RunFrames(n); };
}

// Indent -1 puts the reply on one line, which RunScript needs to write one reply per line. With
// the default handler dump throws on invalid UTF-8; `replace` puts a substitute character there
// instead.
std::string Console::Format(const ojson& reply) { return reply.dump(-1, ' ', false, json::error_handler_t::replace); }

// The result tells whether there is a reply, not whether the command worked; that is in "ok". For
// a blank line or a comment it is false and `reply` is left untouched.
bool Console::Execute(std::string_view line, ojson& reply) {
    CommandLine cmd;
    if (!ParseCommandLine(line, cmd)) return false;
    ConsoleReply r;
    // Commands run game code, which may throw. An exception becomes a failed reply for this line,
    // and a script goes on with the next one.
    try {
        r = dispatch(cmd.verb, cmd.rest);
    } catch (const std::exception& e) {
        r = ConsoleReply::Fail(std::string("internal error: ") + e.what());
    } catch (...) {
        r = ConsoleReply::Fail("internal error");
    }
    reply = ojson::object();
    // ordered_json keeps the order of insertion, so each reply begins with "cmd" and "ok" and the
    // command's own fields follow.
    reply["cmd"] = cmd.verb;
    reply["ok"] = r.ok;
    if (!r.ok) {
        // A handler may fail without giving a reason. The reply then still carries a non-empty
        // error.
        reply["error"] = r.error.empty() ? std::string("failed") : r.error;
    } else if (r.fields.is_object()) {
        // Fields named "cmd" or "ok" are skipped, so that a handler cannot overwrite the verb or
        // the outcome set above.
        for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
            if (it.key() != "cmd" && it.key() != "ok") reply[it.key()] = it.value();
    }
    return true;
}

int Console::RunScript(std::istream& in, std::ostream& out) {
    bool allOk = true;
    std::string line;
    // The exit request is tested before the read, so no further line is taken from the stream once
    // the program has been asked to end.
    while (!program_.exitRequested() && std::getline(in, line)) {
        ojson reply;
        if (!Execute(line, reply)) continue;
        allOk = allOk && reply["ok"].get<bool>();
        out << Format(reply) << '\n';
        // Flushed after each reply, so whoever reads the output has the answer before the next
        // command, which may run for long, begins.
        out.flush();
    }
    if (program_.exitRequested()) engine::Log::Line("console: the program was asked to end; the script stops here");
    // An empty script, or one with only comments, returns 0. Stopping early on an exit request
    // does not count as a failure by itself; only failed replies do.
    return allOk ? 0 : 1;
}

// Moves what the game has reported since the last call into this object's backlogs. All four kinds
// are collected whichever one was asked for, and each waits in its backlog until its own verb
// reads it.
void Console::drainSources() {
    for (auto& e : Analytics::TakeRecent()) pendingEvents_.push_back(std::move(e));
    for (auto& t : ToastRouter::TakeRecent()) pendingToasts_.push_back(std::move(t));
    for (auto& l : engine::Log::TakeRecent()) pendingLog_.push_back(std::move(l));
    const auto& entries = engine::AudioLog::entries();
    const long total = engine::AudioLog::total();
    if (total < soundsRead_) soundsRead_ = 0;  // the log started over
    // `total` counts all sounds, and `entries` holds the last of them, so `first` is the running
    // number of entries[0]. With total 120 and 50 entries it is 70. If 100 were read, the loop
    // takes numbers 100 to 119, at indexes 30 to 49. If only 40 were read it starts at 70, as the
    // ones before are no longer held.
    const long first = total - static_cast<long>(entries.size());
    for (long i = std::max(soundsRead_, first); i < total; ++i) {
        const auto& e = entries[static_cast<size_t>(i - first)];
        ojson item = ojson::object();
        item["clip"] = e.clip;
        item["source"] = e.source;
        item["muted"] = e.muted;
        if (!e.text.empty()) item["text"] = e.text;
        pendingSounds_.push_back(std::move(item));
    }
    soundsRead_ = total;
}

// Tries the verbs one after another, and the first match answers. Registered handlers are looked
// up last, so a handler under the name of a built-in verb is not reached.
ConsoleReply Console::dispatch(const std::string& verb, const std::string& rest) {
    // The split words serve most verbs. Those whose argument must keep its spaces, such as `type`,
    // `set` and `screenshot`, go back to `rest`.
    const std::vector<std::string> words = SplitWords(rest);
    std::string error;

    // ---- time ----
    if (verb == "wait") {
        double s = 0;
        if (words.size() != 1 || !ParseNumber(words[0], s) || s < 0 || s > kMaxSeconds)
            return usage("wait S (seconds, 0 to 604800)");
        ojson f = ojson::object();
        // The reply carries the count RunFrames returned, not the count asked for.
        f["frames"] = program_.RunFrames(framesFor(s));
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "frames") {
        long long n = 0;
        if (words.size() != 1 || !ParseInteger(words[0], n, 0, kMaxFrames)) return usage("frames N (0 to 36288000)");
        ojson f = ojson::object();
        f["frames"] = program_.RunFrames(static_cast<int>(n));
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "until") {
        // `until active NAME [S]`: the name may have spaces; a last word that is a number is S
        // unless the whole names an object.
        size_t targetWords = words.size() >= 2 ? 1 : 0;
        if (words.size() >= 2 && words[0] == "active") {
            targetWords = words.size() - 1;
            double s = 0;
            // For "until active Panel 5" the target is first "Panel 5". If no such object exists,
            // the 5 becomes the limit and the target shrinks to "Panel". The test for more than
            // one word keeps a lone number as the name, as in "until active 5".
            if (targetWords > 1 && ParseNumber(words.back(), s) && !engine::FindObject(joined(words, 1, words.size())))
                --targetWords;
        }
        // Index at which S would stand. Exactly `limitAt` words mean that the default limit
        // applies, one more means that S was given, and anything longer is a usage error.
        const size_t limitAt = 1 + targetWords;
        if (words.size() < 2 || words.size() > limitAt + 1)
            return usage("until scene NAME|INDEX [S] | until state N [S] | until active NAME [S]");
        double limit = kDefaultUntilSeconds;
        const bool limitGiven = words.size() == limitAt + 1;
        if (limitGiven && (!ParseNumber(words[limitAt], limit) || limit < 0 || limit > kMaxSeconds))
            return usage("until ... [S]: S is a number of seconds from 0 to 604800");
        const std::string& kind = words[0];
        const std::string target = joined(words, 1, limitAt);
        std::function<bool()> reached;
        std::string what;
        if (kind == "scene") {
            long long index = -1;
            // A target that is a whole number from 0 to 1000 is compared with the build index
            // only. A scene whose name is such a number cannot be awaited by name.
            const bool byIndex = ParseInteger(target, index, 0, 1000);
            reached = [byIndex, index, target] {
                engine::Scene* s = engine::SceneManager::GetActiveScene();
                return s && (byIndex ? s->buildIndex() == index : s->name() == target);
            };
            what = "scene " + target;
        } else if (kind == "state") {
            long long n = 0;
            if (!ParseInteger(target, n, -1000000, 1000000)) return usage("until state N [S]");
            // A field that cannot be read counts as "not yet", so this wait may begin before the
            // level that registers it is loaded.
            reached = [n] {
                json v;
                std::string e;
                return FieldRegistry::Get("Game_Manager.GameState", v, e) && v.is_number_integer() &&
                       v.get<long long>() == n;
            };
            what = "GameState " + target;
        } else if (kind == "active") {
            if (!validName(target)) return usage("until active NAME [S]");
            // The object is looked up afresh at each test. A pointer kept from an earlier frame
            // could refer to something destroyed since, and the object may not exist yet when the
            // wait begins.
            reached = [target] {
                return engine::FindObject(target, [](GameObject* g) { return g->activeInHierarchy(); }) != nullptr;
            };
            what = target + " active";
        } else {
            return usage("until scene NAME|INDEX [S] | until state N [S] | until active NAME [S]");
        }
        const int maxFrames = framesFor(limit);
        int frames = 0;
        // The condition is tested before a frame runs. If it already holds the reply says 0
        // frames, and a limit of 0 makes this a single test without moving time.
        while (!reached()) {
            if (frames >= maxFrames || program_.exitRequested()) {
                if (program_.exitRequested()) return ConsoleReply::Fail("the program ended before " + what);
                const std::string after =
                    " not reached after " + (limitGiven ? words[limitAt] : std::string("60")) + " s";
                // Decided at the moment of failure: if the field is still not registered, the
                // missing level is the more useful reason. Otherwise the state simply was not
                // reached.
                if (kind == "state" && !FieldRegistry::Has("Game_Manager.GameState"))
                    return ConsoleReply::Fail("no level is loaded: " + what + after);
                return ConsoleReply::Fail(what + after);
            }
            // One frame at a time, so that a condition which holds for a single frame is not
            // missed.
            frames += program_.RunFrames(1);
        }
        ojson f = ojson::object();
        f["frames"] = frames;
        return ConsoleReply::Ok(std::move(f));
    }

    // ---- acting on widgets ----
    if (verb == "click") {
        std::string name;
        if (!oneName(rest, name)) return usage("click NAME");
        GameObject* g = resolve(name, kSelectable, error);
        if (!g) return ConsoleReply::Fail(error);
        // Checked before the pointer is noted, so a refused click leaves no mark on the input
        // state.
        if (!interactableOrError(g, name, error)) return ConsoleReply::Fail(error);
        engine::Input::NotePointer();  // the console's clicks stand for the player's mouse
        engine::EventSystem::Click(g);
        return ConsoleReply::Ok();
    }
    if (verb == "press" || verb == "release") {
        std::string name;
        if (!oneName(rest, name)) return usage(verb + " NAME");
        GameObject* g = resolve(name, kWithComponents, error);
        if (!g) return ConsoleReply::Fail(error);
        // Only `press` requires an interactable target. `release` skips the test, so a widget that
        // was disabled while held down can still be let go.
        if (verb == "press") {
            if (!interactableOrError(g, name, error)) return ConsoleReply::Fail(error);
            engine::Input::NotePointer();
            engine::EventSystem::PointerDown(g);
        } else {
            engine::EventSystem::PointerUp(g);
        }
        return ConsoleReply::Ok();
    }
    if (verb == "drag") {
        double dx = 0, dy = 0;
        const size_t n = words.size();
        // The test for three words comes first because the indexes `n - 2` and `n - 1` depend on
        // it. The last two words are the distances and everything before them is the name.
        if (n < 3 || !ParseNumber(words[n - 2], dx) || !ParseNumber(words[n - 1], dy) || std::fabs(dx) > 1e6 ||
            std::fabs(dy) > 1e6)
            return usage("drag NAME DX DY");
        const std::string name = nameBefore(words, 2);
        GameObject* g = resolve(name, kWithComponents, error);
        if (!g) return ConsoleReply::Fail(error);
        if (!interactableOrError(g, name, error)) return ConsoleReply::Fail(error);
        engine::Input::NotePointer();
        // The whole gesture is sent within one command, and this code runs no frame between its
        // steps. Use `press`, `frames` and `release` when the game has to see the pointer held.
        engine::EventSystem::PointerDown(g);
        engine::EventSystem::Drag(g, {static_cast<float>(dx), static_cast<float>(dy)});
        engine::EventSystem::PointerUp(g);
        return ConsoleReply::Ok();
    }
    if (verb == "toggle") {
        if (words.size() < 2 || (words.back() != "on" && words.back() != "off")) return usage("toggle NAME on|off");
        const std::string name = nameBefore(words, 1);
        GameObject* g = resolve(name, kToggle, error);
        if (!g) return ConsoleReply::Fail(error);
        if (!interactableOrError(g, name, error)) return ConsoleReply::Fail(error);
        auto* t = g->GetComponent<engine::Toggle>();
        const bool want = words.back() == "on";
        // A click flips the toggle, so it is sent only when the state differs. Asking for the
        // present state changes nothing and still succeeds.
        if (t->isOn != want) engine::EventSystem::Click(g);
        // The click runs handlers that may remove the component, so the earlier pointer must not
        // be used again.
        t = g->GetComponent<engine::Toggle>();
        if (!t) return ConsoleReply::Fail(name + " went away while it was toggled");
        // Reading the state back catches a click that had no effect, as when a group insists on
        // keeping one toggle on.
        if (t->isOn != want) return ConsoleReply::Fail(name + " cannot be switched off in its group");
        return okValue(t->isOn);
    }
    if (verb == "slider") {
        double v = 0;
        if (words.size() < 2 || !ParseNumber(words.back(), v) || std::fabs(v) > 1e9) return usage("slider NAME V");
        const std::string name = nameBefore(words, 1);
        GameObject* g = resolve(name, kSlider, error);
        if (!g) return ConsoleReply::Fail(error);
        if (!interactableOrError(g, name, error)) return ConsoleReply::Fail(error);
        engine::EventSystem::SetSelectedGameObject(g);
        if (auto* s = g->GetComponent<engine::Slider>()) {
            s->SetValue(static_cast<float>(v));
            // The value is read back after the call, so the reply shows what the slider holds,
            // which need not be the V that was typed.
            return okValue(s->value);
        }
        auto* bar = g->GetComponent<engine::Scrollbar>();
        bar->SetValue(static_cast<float>(v));
        return okValue(bar->value);
    }
    if (verb == "dropdown") {
        long long index = 0;
        if (words.size() < 2 || !ParseInteger(words.back(), index, -1000000, 1000000)) return usage("dropdown NAME I");
        const std::string name = nameBefore(words, 1);
        GameObject* g = resolve(name, kDropdown, error);
        if (!g) return ConsoleReply::Fail(error);
        if (!interactableOrError(g, name, error)) return ConsoleReply::Fail(error);
        auto* d = g->GetComponent<engine::Dropdown>();
        // The parser takes a wide range on purpose, so that -1 or 7 gets this message with the
        // real count and not a usage line. With 3 options, 0 to 2 are accepted.
        if (index < 0 || index >= static_cast<long long>(d->options.size()))
            return ConsoleReply::Fail(name + " has " + std::to_string(d->options.size()) + " options; " +
                                      std::to_string(index) + " is not one of them");
        engine::EventSystem::SetSelectedGameObject(g);
        d->SetValue(static_cast<int>(index));
        d->expanded = false;
        return okValue(d->value);
    }
    if (verb == "type") {
        std::string name, text;
        SplitFirstWord(rest, name, text);
        if (name.empty()) return usage("type NAME TEXT");
        // A name with spaces: the longest run of leading words that names an input field.
        for (size_t k = words.size(); k > 1; --k) {
            // Longer names are tried first. For "type Name Box hi" that is "Name Box hi", then
            // "Name Box". A single word needs no try, as `name` and `text` already hold that
            // split.
            const std::string longer = joined(words, 0, k);
            if (engine::FindObject(longer, kInputField.has)) {
                name = longer;
                // The text is cut from `rest` again, one word and one blank at a time, because
                // joining the split words would collapse its spaces. From "Name Box  hi " the two
                // steps leave "Box  hi " and then " hi ".
                text = rest;
                for (size_t w = 0; w < k; ++w) {
                    std::string first, more;
                    SplitFirstWord(text, first, more);
                    text = more;
                }
                break;
            }
        }
        GameObject* g = resolve(name, kInputField, error);
        if (!g) return ConsoleReply::Fail(error);
        if (!interactableOrError(g, name, error)) return ConsoleReply::Fail(error);
        engine::EventSystem::SetSelectedGameObject(g);
        auto* field = g->GetComponent<engine::InputField>();
        field->focused = true;
        field->SetText(text);
        // SetText can run handlers that remove the field, so the pointer is fetched again before
        // further use.
        if (!(field = g->GetComponent<engine::InputField>()))
            return ConsoleReply::Fail(name + " went away while typing");
        field->focused = false;
        // Passes on the field's own text, which SetText or its handlers may have made different
        // from what was typed.
        field->onEndEdit.Invoke(field->text);
        // By now the typing is complete. A field removed by its end-of-edit handler therefore
        // counts as success, only without a value to report.
        if (!(field = g->GetComponent<engine::InputField>())) return ConsoleReply::Ok();
        return okValue(field->text);
    }
    if (verb == "key") {
        if (words.size() != 2 || (words[1] != "down" && words[1] != "up")) return usage("key NAME down|up");
        std::string key = words[0];
        // "Space" and "space" become the same key. Anything but letters, digits and underscore is
        // refused, so "left-shift" fails. The casts are needed because the character functions are
        // undefined for negative char values.
        for (char& c : key) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                return usage("key NAME down|up (NAME like space, w, up, f1)");
        }
        if (key.size() > 32) return usage("key NAME down|up");
        // Only the state changes; no frame runs here. To let the game see a key held, put `frames`
        // or `wait` between `down` and `up`.
        engine::Input::SetKey(key, words[1] == "down");
        return ConsoleReply::Ok();
    }

    // ---- fields and properties ----
    if (verb == "set") {
        std::string field, valueText;
        SplitFirstWord(rest, field, valueText);
        while (!valueText.empty() && (valueText.back() == '\r' || valueText.back() == '\n')) valueText.pop_back();
        // An empty value is refused. To store an empty string, write it as JSON, with two
        // quotation marks.
        if (field.empty() || valueText.empty()) return usage("set FIELD VALUE");
        std::string why;
        // "12" is stored as a number and "true" as a boolean, while "hello there" is not JSON and
        // is kept as text.
        json value = outside_json::Parse(valueText, why);
        if (value.is_discarded()) value = valueText;  // not JSON (or nested too deep): the rest of the line as text
        if (!FieldRegistry::Set(field, value, error)) return ConsoleReply::Fail(fieldError(field, error));
        json now;
        // The field has already been set, so failing to read it back is no error; the reply just
        // has no value.
        if (!FieldRegistry::Get(field, now, error)) return ConsoleReply::Ok();
        return okValue(ojson(now));
    }
    if (verb == "get") {
        if (words.size() != 1) return usage("get FIELD");
        json value;
        if (!FieldRegistry::Get(words[0], value, error)) return ConsoleReply::Fail(fieldError(words[0], error));
        return okValue(ojson(value));
    }
    if (verb == "text") {
        std::string name;
        if (!oneName(rest, name)) return usage("text NAME");
        GameObject* g = resolve(name, kText, error);
        if (!g) return ConsoleReply::Fail(error);
        if (auto* t = g->GetComponent<engine::Text>()) return okValue(t->text);
        return okValue(g->GetComponent<engine::InputField>()->text);
    }
    if (verb == "active") {
        std::string name;
        if (!oneName(rest, name)) return usage("active NAME");
        GameObject* g = resolveAny(name, error);
        if (!g) return ConsoleReply::Fail(error);
        ojson f = ojson::object();
        // "value" takes the parents into account and "self" is the object's own flag. False with a
        // true "self" means that a parent is switched off.
        f["value"] = g->activeInHierarchy();
        f["self"] = g->activeSelf();
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "interactable") {
        std::string name;
        if (!oneName(rest, name)) return usage("interactable NAME");
        GameObject* g = resolve(name, kSelectable, error);
        if (!g) return ConsoleReply::Fail(error);
        auto* s = g->GetComponent<engine::Selectable>();
        ojson f = ojson::object();
        // "value" is the same test that `click` and the other widget verbs apply, while "self" is
        // only the component's own flag.
        f["value"] = s->IsInteractable();
        f["self"] = s->interactable;
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "color") {
        std::string name;
        if (!oneName(rest, name)) return usage("color NAME");
        GameObject* g = resolve(name, kGraphic, error);
        if (!g) return ConsoleReply::Fail(error);
        const glm::vec4 c = g->GetComponent<engine::Graphic>()->color;
        return okValue(ojson::array({c.r, c.g, c.b, c.a}));
    }
    if (verb == "sprite") {
        std::string name;
        if (!oneName(rest, name)) return usage("sprite NAME");
        GameObject* g = resolve(name, kImage, error);
        if (!g) return ConsoleReply::Fail(error);
        return okValue(g->GetComponent<engine::Image>()->sprite);
    }
    if (verb == "scale") {
        std::string name;
        if (!oneName(rest, name)) return usage("scale NAME");
        GameObject* g = resolve(name, kAnything, error);
        if (!g) return ConsoleReply::Fail(error);
        // This is the scale relative to the parent; the scales of the parents are not multiplied
        // in.
        return okValue(vec(g->transform.localScale));
    }
    if (verb == "pose") {
        std::string name;
        if (!oneName(rest, name)) return usage("pose NAME");
        GameObject* g = resolve(name, kAnything, error);
        if (!g) return ConsoleReply::Fail(error);
        ojson pose = ojson::object();
        pose["position"] = vec(g->transform.position());
        pose["rotation"] = vec(g->transform.eulerAngles());
        return okValue(std::move(pose));
    }
    if (verb == "store") {
        if (words.size() != 1) return usage("store KEY");
        engine::KeyValueStore* store = engine::Prefs::Store();
        if (!store) return ConsoleReply::Fail("no store is open");
        std::string type;
        // Must come before the reply is filled, because this call also sets `type`.
        ojson value = storedValue(store->Get(words[0]), type);
        ojson f = ojson::object();
        f["type"] = type;
        f["value"] = std::move(value);
        return ConsoleReply::Ok(std::move(f));
    }

    // ---- what happened ----
    if (verb == "events" || verb == "toasts" || verb == "sounds" || verb == "log") {
        if (!words.empty()) return usage(verb);
        drainSources();
        ojson f = ojson::object();
        // Only the backlog asked for is emptied. The others, just topped up by drainSources, wait
        // for their own verbs.
        if (verb == "events") f["items"] = listOf(pendingEvents_);
        if (verb == "toasts") f["items"] = listOf(pendingToasts_);
        if (verb == "log") f["items"] = listOf(pendingLog_);
        if (verb == "sounds") {
            f["items"] = std::move(pendingSounds_);
            // A moved-from JSON value is null. Without this reset the next reply with no new
            // sounds would show null and not an empty list.
            pendingSounds_ = ojson::array();
        }
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "scene") {
        if (!words.empty()) return usage("scene");
        return ConsoleReply::Ok(sceneInfo());
    }
    if (verb == "clock") {
        // Trailing white space has to go first, since parseClockMove reads the unit from the last
        // character: "+2d " would end in a blank.
        std::string when = rest;
        while (!when.empty() && std::isspace(static_cast<unsigned char>(when.back()))) when.pop_back();
        if (when.empty()) return usage("clock +2d|-1d|+3h|+90s|YYYY-MM-DDTHH:MM:SS");
        engine::DateTime t;
        if (!parseClockMove(when, t, error)) return ConsoleReply::Fail(error);
        engine::Clock::Set(t);
        ojson f = ojson::object();
        f["now"] = engine::Clock::Now().toString();
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "restart" || verb == "crash") {
        if (!words.empty()) return usage(verb);
        // Collected before the restart, so that what was reported until then can still be read
        // afterwards, even if the sources start over.
        drainSources();
        program_.Restart(verb == "crash");
        // All sounds counted by the time Restart returns are treated as read, so later replies
        // list only those that follow.
        soundsRead_ = engine::AudioLog::total();
        ojson f = sceneInfo();
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "dump") {
        if (!words.empty()) return usage("dump");
        ojson f = ojson::object();
        f["record"] = ojson(FieldRegistry::DumpRecord());
        f["scene"] = sceneInfo();
        // Keeps the key present, and in this place, when nothing fills it. A section registered as
        // "level" replaces the null in the loop below.
        f["level"] = nullptr;
        f["panels"] = openPanels();
        for (const auto& [name, section] : ConsoleExtensions::DumpSections()) {
            if (!section) continue;
            json part = section();
            // A section that returns null adds nothing and leaves an existing key of that name as
            // it was.
            if (!part.is_null()) f[name] = ojson(part);
        }
        return ConsoleReply::Ok(std::move(f));
    }
    if (verb == "screenshot") {
        // Taken from the whole rest of the line, so a file name may contain spaces; only those at
        // the end are cut off.
        std::string file = rest;
        while (!file.empty() && std::isspace(static_cast<unsigned char>(file.back()))) file.pop_back();
        if (file.empty()) return usage("screenshot FILE");
        if (!program_.Screenshot(file, error)) return ConsoleReply::Fail(error);
        ojson f = ojson::object();
        f["file"] = file;
        return ConsoleReply::Ok(std::move(f));
    }

    // ---- commands of the game's later parts ----
    if (const ConsoleExtensions::Handler* handler = ConsoleExtensions::FindCommand(verb)) {
        const ConsoleExtensions::Handler run = *handler;  // the handler may replace itself
        // The handler gets its arguments unsplit and checks them itself. Through `context_` it can
        // run frames, as `wait` does.
        return run(rest, context_);
    }
    // Gives the reason for a known verb whose level or menu is not loaded, before the verb is
    // called unknown.
    if (const char* why = missingOwner(verb)) return ConsoleReply::Fail(why);
    return ConsoleReply::Fail("unknown command " + verb);
}

}  // namespace app
