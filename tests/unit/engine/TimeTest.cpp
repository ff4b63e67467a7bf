// Routines, tweens, game time and the local clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "EngineTestSupport.h"
#include "engine/DateTime.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

using namespace engine;
using namespace enginetest;

namespace {
// Each routine adds to the same counter, so its value shows how far or how often a routine has
// run.
class Owner : public Component {
public:
    int steps = 0;
    Routine waitThenStep(double s) {
        co_await Wait(s);
        ++steps;
    }
    // Counts before it waits, so the first step is taken without any frame passing.
    Routine everyFrame() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    // Only the pointer is copied into the routine. The flag is read anew at each check and must
    // outlive the routine.
    Routine untilFlag(bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        ++steps;
    }
};

class TimeTest : public EngineTest {
protected:
    Owner* owner = nullptr;
    GameObject* object = nullptr;
    // Also called directly by a test that needs a fresh owner for each of its cases.
    void SetUp() override {
        loadScene([&](Scene& s) {
            object = s.CreateObject("Owner");
            owner = object->AddComponent<Owner>();
        });
    }
};
}  // namespace

TEST_F(TimeTest, WaitUsesGameTimeAndStandsStillWhilePaused) {
    owner->StartCoroutine(owner->waitThenStep(1.0));
    runSeconds(0.5);
    Time::timeScale = 0.0f;
    // Five seconds of frames at scale 0 add nothing to the wait.
    runSeconds(5);
    EXPECT_EQ(owner->steps, 0);
    Time::timeScale = 1.0f;
    // 0.5 + 0.45 = 0.95 seconds of game time, just short of the wait; the 0.1 below takes it past
    // 1.
    runSeconds(0.45);
    EXPECT_EQ(owner->steps, 0);
    runSeconds(0.1);
    EXPECT_EQ(owner->steps, 1);
}

TEST_F(TimeTest, RoutineRunsAtOnceUpToItsFirstWait) {
    owner->StartCoroutine(owner->everyFrame(), "tick");
    EXPECT_EQ(owner->steps, 1);
    runFrames(3);
    // One step at the start plus one for each of the three frames.
    EXPECT_EQ(owner->steps, 4);
    owner->StopCoroutine("tick");
    runFrames(3);
    EXPECT_EQ(owner->steps, 4);
}

TEST_F(TimeTest, RoutinesEndWithTheirOwner) {
    for (const char* how : {"stopAll", "deactivate", "destroy"}) {
        // Each way of ending uses up its owner, so every round builds a new scene.
        SetUp();
        owner->StartCoroutine(owner->waitThenStep(0.5));
        if (std::string(how) == "stopAll") owner->StopAllCoroutines();
        if (std::string(how) == "deactivate") object->SetActive(false);
        if (std::string(how) == "destroy") Destroy(object);
        // Can still be taken after Destroy, because the object exists until the frame ends.
        Handle<Owner> h(owner);
        // Twice the wait, so a routine that had survived would have stepped by now.
        runSeconds(1);
        if (h) {
            EXPECT_EQ(h->steps, 0) << how;
        }
        // The count covers the whole engine, so it also proves the case where the owner is gone
        // and its steps cannot be read.
        EXPECT_EQ(routines::count(), 0) << how;
    }
}

TEST_F(TimeTest, WaitUntilChecksOncePerFrame) {
    bool flag = false;
    owner->StartCoroutine(owner->untilFlag(&flag));
    runFrames(5);
    EXPECT_EQ(owner->steps, 0);
    flag = true;
    runFrames(1);
    EXPECT_EQ(owner->steps, 1);
}

TEST_F(TimeTest, TweensMoveRotateAndCompleteAndDieWithTheirTarget) {
    bool done = false;
    int updates = 0;
    tween::LocalMove(object, {10, 0, 0}, 1.0f)->SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] {
        done = true;
    });
    runSeconds(0.5);
    // Halfway through a linear move from 0 to 10. One frame of a sixtieth of a second moves about
    // 0.17, so the tolerance allows for being a frame off.
    EXPECT_NEAR(object->transform.localPosition.x, 5.0f, 0.2f);
    runSeconds(0.6);
    EXPECT_TRUE(done);
    // The tween ran past its end, 1.1 seconds against 1.0, and must land on the target without
    // overshooting.
    EXPECT_FLOAT_EQ(object->transform.localPosition.x, 10.0f);
    EXPECT_GT(updates, 50);

    object->transform.localEulerAngles = {0, 0, 300};
    // From 300 to 1110 is 810 degrees, two and a quarter turns. The end value is kept as given and
    // not reduced to 30.
    tween::LocalRotate(object, {0, 0, 1110}, 3.0f, RotateMode::FastBeyond360);
    runSeconds(3.1);
    EXPECT_FLOAT_EQ(object->transform.localEulerAngles.z, 1110.0f);

    float v = 0;
    // The last argument ties the tween to the object, although the tween itself only writes a
    // local variable.
    tween::Float(
        0, 100, 1.0f, [&](float x) { v = x; }, object);
    runSeconds(0.3);
    Destroy(object);
    // Destruction takes effect at the end of this frame, so the value is sampled only after it.
    runFrames(1);
    const float frozen = v;
    runSeconds(1);
    EXPECT_EQ(v, frozen);
    // Shows that the tween was dropped partway and not jumped to its end value.
    EXPECT_LT(v, 100.0f);
}

TEST(DateTimeTest, TextFormRoundTripsToTheSecond) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (auto c :
         {Case{"0001-01-01 00:00:00", true}, Case{"2026-12-23 23:59:59", true}, Case{"2024-02-29 12:00:00", true},
          Case{"2023-02-29 12:00:00", false}, Case{"2026-13-01 00:00:00", false}, Case{"2026-12-23", false},
          Case{"", false}, Case{"2026/12/23 10:00:00", false}, Case{"2026-12-23T10:00:00", true},
          Case{"2026-12-23 24:00:00", false}, Case{"-026-12-23 10:00:00", false}}) {
        auto d = DateTime::Parse(c.text);
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        // A "T" between date and time is accepted when reading, but toString writes a space, so
        // those texts cannot compare equal.
        if (d && std::string(c.text).find('T') == std::string::npos) {
            EXPECT_EQ(d->toString(), c.text);
        }
    }
    EXPECT_EQ(DateTime::MinValue().toString(), "0001-01-01 00:00:00");
    const DateTime a = DateTime::FromCivil(2026, 12, 31, 23, 59, 0);
    // Two minutes after 23:59:00 is 00:01:00, which carries through day, month and year at once.
    const DateTime b = a.addSeconds(120);
    EXPECT_EQ(b.year(), 2027);
    EXPECT_EQ(b.month(), 1);
    EXPECT_EQ(b.day(), 1);
    EXPECT_FALSE(a.sameDay(b));
}

TEST(ClockTest, SetClockAdvancesWithFrames) {
    Clock::Set(DateTime::FromCivil(2026, 5, 1, 23, 59, 59));
    // Sixty frames make up one second, just enough to cross midnight.
    enginetest::runFrames(60);
    EXPECT_EQ(Clock::Now().toString(), "2026-05-02 00:00:00");
    Engine::Shutdown();
    // The clock is shared by the whole process, so a set time would leak into later tests.
    Clock::ResetToSystem();
}

// Stored dates are texts with a four-digit year: the clock stops at the end of the year 9999 (and
// keeps clear of the first day, whose dates read as "never"), and every text written parses back.
TEST(ClockTest, TheClockStaysWithinTheDatesThatReadBack) {
    struct Case {
        const char* name;
        DateTime set;
        double advance;
        const char* now;
    };
    const Case cases[] = {
        {"the last seconds of the year 9999", DateTime::FromCivil(9999, 12, 31, 23, 59, 58), 1.0,
         "9999-12-31 23:59:59"},
        {"a few seconds past its end", DateTime::FromCivil(9999, 12, 31, 23, 59, 58), 5.0, "9999-12-31 23:59:59"},
        {"a hundred years past its end", DateTime::FromCivil(9999, 12, 31, 23, 59, 58), 3.2e9, "9999-12-31 23:59:59"},
        {"an endless frame", DateTime::FromCivil(2024, 6, 1), 1e300, "9999-12-31 23:59:59"},
        {"a frame time that is not a number", DateTime::FromCivil(2024, 6, 1), std::nan(""), "2024-06-01 00:00:00"},
        {"set beyond the end", DateTime::FromSeconds(INT64_MAX), 0.0, "9999-12-31 23:59:59"},
        {"set on the first day", DateTime::FromCivil(1, 1, 1, 12, 0, 0), 0.0, "0001-01-02 00:00:00"},
        {"moved back before the first day", DateTime::FromCivil(1, 1, 2, 0, 0, 5), -3600.0, "0001-01-02 00:00:00"},
        {"set before the year 1", DateTime::FromSeconds(INT64_MIN), 0.0, "0001-01-02 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock::Set(c.set);
        // An advance of 0 leaves the limiting to Set alone. In the other cases the step itself
        // must be limited: 23:59:58 plus 5 seconds would fall in the year 10000 and stops at
        // 23:59:59, while a step that is not a number leaves the time as it was.
        Clock::Advance(c.advance);
        const DateTime now = Clock::Now();
        EXPECT_EQ(now.toString(), c.now);
        EXPECT_TRUE(Clock::InRange(now));
        const auto back = DateTime::Parse(now.toString());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, now);
    }
    Clock::ResetToSystem();
}

TEST(DateTimeTest, ArithmeticSaturatesAndTextsStayReadable) {
    EXPECT_EQ(DateTime::MaxValue().toString(), "9999-12-31 23:59:59");
    EXPECT_EQ(DateTime::MaxValue().addSeconds(1).toString(), "9999-12-31 23:59:59");
    EXPECT_EQ(DateTime::MinValue().addSeconds(-1).toString(), "0001-01-01 00:00:00");
    // The count of seconds may run far beyond the year 9999 and stops only at the ends of the
    // 64-bit range; it is the text that is held within the dates.
    EXPECT_EQ(DateTime::MaxValue().addSeconds(INT64_MAX).seconds(), INT64_MAX);
    EXPECT_EQ(DateTime::MinValue().addSeconds(INT64_MIN).seconds(), INT64_MIN);
    // Half the range in days overflows when turned into seconds, so the multiplication has to
    // saturate as well as the addition.
    EXPECT_EQ(DateTime::MaxValue().addDays(INT64_MAX / 2).seconds(), INT64_MAX);
    EXPECT_EQ(DateTime::MinValue().addDays(INT64_MIN / 2).seconds(), INT64_MIN);
    // The years 1 to 9999 have 3652059 days, and times 86400 that is 315537897600. The two values
    // are therefore the last second with a four-digit year and the first one after it.
    for (int64_t s : {INT64_MIN, int64_t{-1}, int64_t{0}, int64_t{315537897599}, int64_t{315537897600}, INT64_MAX}) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(DateTime::Parse(DateTime::FromSeconds(s).toString()).has_value());
    }
}
