// The junction's lamp cycle: 10 seconds steady, 3 seconds of blinking yellow on both roads, then
// the other road gets green. A junction far from the bus stays dark with its checks off.
#include "game/road/Traffic_LightCtr.h"

#include <glm/glm.hpp>

#include "game/bus/PlayerCtr.h"
#include "traffic/TrafficController.h"

namespace {

// Runs a junction as two routines that share isactive: lightActive sets it from the bus's
// distance, and lightChange reads it between phases to choose steady lamps or darkness. Lamps are
// switched directly, while the traffic sees only the isRed flags that publish derives from the two
// road signals and blinking_. Any change to those three therefore needs a publish call afterwards.
void lamp(const Traffic_LightCtr::Lamps& lamps, size_t i, bool on) {
    if (i < lamps.size())
        if (engine::GameObject* g = lamps[i].get()) g->SetActive(on);
}

}  // namespace

void Traffic_LightCtr::Start() {
    addStopLines();
    // The first allDark finds both signals already dark and returns without publishing, so the
    // initial state has to go out here.
    publish();
    StartCoroutine(lightChange(), "lightChange");
    StartCoroutine(lightActive(), "lightActive");
}

void Traffic_LightCtr::OnDestroy() {
    // Releases the traffic, which would otherwise stay held by signal objects that outlive the
    // junction while marked red.
    xSignal_ = zSignal_ = Signal::Dark;
    publish();
}

engine::Routine Traffic_LightCtr::lightChange() {
    for (;;) {
        // Checked only between phases, so a junction the bus has left still finishes its cycle: 10
        // s steady plus 3 blinks of 1 s, 13 s in all.
        if (!isactive) {
            // The phase holds while the junction is dark.
            allDark();
            co_await engine::Wait(kDarkRecheck);
            continue;
        }
        steadyPhase();
        co_await engine::Wait(kSteady);
        // The road signals keep their values during the blink; this flag alone makes publish hold
        // the green road too. The green lamps stay lit meanwhile.
        blinking_ = true;
        publish();
        for (int i = 0; i < kBlinks; ++i) {
            setYellows(true);
            co_await engine::Wait(kBlinkHalf);
            setYellows(false);
            co_await engine::Wait(kBlinkHalf);
        }
        isXroad = !isXroad;
    }
}

engine::Routine Traffic_LightCtr::lightActive() {
    co_await engine::Wait(kWatchPeriod);
    for (;;) {
        bool near = false;
        // Without a bus, near stays false and the junction goes dark after its current phase.
        if (PlayerCtr* bus = PlayerCtr::Instance.get()) {
            engine::GameObject* car = bus->car ? bus->car.get() : bus->gameObject();
            near = glm::distance(transform().position(), car->transform.position()) < kActiveDistance;
        }
        isactive = near;
        co_await engine::Wait(kWatchPeriod);
    }
}

void Traffic_LightCtr::steadyPhase() {
    for (size_t i = 0; i < X_RedLight.size(); ++i) {
        lamp(X_GreenLight, i, isXroad);
        lamp(Z_RedLight, i, isXroad);
        lamp(X_RedLight, i, !isXroad);
        lamp(Z_GreenLight, i, !isXroad);
    }
    // The checks of the approaches facing red go live; a pair the bus switched off comes back.
    for (size_t i = 0; i < stopChecks.size(); ++i)
        if (engine::GameObject* g = stopChecks[i].get()) g->SetActive(isXroad ? i < 2 : i >= 2);
    setYellows(false);
    // Has to be cleared before publish, or the road that just got green would still be reported
    // red.
    blinking_ = false;
    xSignal_ = isXroad ? Signal::Green : Signal::Red;
    zSignal_ = isXroad ? Signal::Red : Signal::Green;
    publish();
}

void Traffic_LightCtr::allDark() {
    for (size_t i = 0; i < X_RedLight.size(); ++i)
        for (const Lamps* l : {&X_RedLight, &X_GreenLight, &Z_RedLight, &Z_GreenLight}) lamp(*l, i, false);
    for (auto& c : stopChecks)
        if (c) c->SetActive(false);
    setYellows(false);
    blinking_ = false;
    // This runs again every second while the junction is dark; the signals are published only on
    // the change to dark.
    if (xSignal_ == Signal::Dark && zSignal_ == Signal::Dark) return;
    xSignal_ = zSignal_ = Signal::Dark;
    publish();
}

void Traffic_LightCtr::setYellows(bool on) {
    for (size_t i = 0; i < X_YellowLight.size(); ++i) {
        lamp(X_YellowLight, i, on);
        lamp(Z_YellowLight, i, on);
    }
    yellowOn_ = on;
}

void Traffic_LightCtr::publish() {
    // Both roads hold their traffic while the yellows blink, so the crossing clears between phases.
    const bool xRed = xSignal_ == Signal::Red || (xSignal_ == Signal::Green && blinking_);
    // With X green and Z red, blinking makes both flags true; a dark road is never red.
    const bool zRed = zSignal_ == Signal::Red || (zSignal_ == Signal::Green && blinking_);
    for (auto& s : xSignals)
        if (s) s->isRed = xRed;
    for (auto& s : zSignals)
        if (s) s->isRed = zRed;
}

void Traffic_LightCtr::addStopLines() {
    traffic::TrafficController* traffic = traffic::TrafficController::Instance.get();
    if (!traffic) return;
    int added = 0;
    for (const auto* list : {&xSignals, &zSignals})
        for (auto& s : *list)
            if (traffic::TrafficSignal* signal = s.get()) {
                const engine::Transform& t = signal->transform();
                added += traffic->network.AddStopLine(t.position(), t.forward(), signal, stopLineHalfWidth);
            }
    // One rebuild covers all the added lines, and none is done when no line was accepted.
    if (added > 0) traffic->RebuildNetwork();
}
