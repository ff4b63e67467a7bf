// The player bus on Bullet's raycast vehicle: drivetrain, brakes, steering aids, fuel, damage.
#include "vehicle/VehicleController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "vehicle/VehicleCamera.h"

namespace vehicle {

using engine::GameObject;
using engine::Handle;
using engine::Time;

namespace {

constexpr float kGravity = 9.81f;
constexpr float kSpringTravelCm = 30.0f;  // the springs never bottom out, whatever the ride height

btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Stops exactly at the target instead of stepping over it. The step must not be negative.
float moveTowards(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}
// The steering wheel turned towards `want` for `dt`: outwards from the centre at `out` per second,
// back towards it at `back` (when the wish lies across the centre, back to it first, then out).
float steerTowards(float now, float want, float out, float back, float dt) {
    // The wish lies across the centre when the signs differ. From 0.5 towards -1 with back 2, out
    // 1 and dt 0.3, the way to the centre takes 0.25 s and the remaining 0.05 s turns the wheel
    // out to -0.05.
    const bool across = want * now < 0.0f;
    if (now != 0.0f && (across || std::abs(want) < std::abs(now))) {
        const float stop = across ? 0.0f : want;
        const float need = std::abs(now - stop) / back;
        // The whole step is used up on the way back, so there is no time left to turn outwards.
        if (need > dt) return moveTowards(now, stop, back * dt);
        now = stop;
        dt -= need;
    }
    return moveTowards(now, want, out * dt);
}
// Brings an angle into -180 up to, but not including, 180: 350 becomes -10 and -190 becomes 170.
// fmod keeps the sign of its input, hence the correction below zero.
float wrap180(float deg) {
    float d = std::fmod(deg + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

// Wheel rays see the road and everything solid on it, never the bus itself or trigger volumes.
class BusRaycaster : public btVehicleRaycaster {
public:
    BusRaycaster(engine::PhysicsWorld* w, const engine::Rigidbody* self) : world_(w), self_(self) {}
    // Bullet takes any non-null result as ground contact, so the collider pointer serves as the
    // sign of a hit. The hit distance is handed over as a share of the ray: 0.4 m on a 0.8 m ray
    // is 0.5.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const glm::vec3 a = gl(from), b = gl(to);
        const float len = glm::length(b - a);
        engine::RaycastHit hit;
        if (len <= 0.0f || !world_->Raycast(a, b - a, hit, len, ~0, engine::QueryTriggers::Ignore, self_))
            return nullptr;
        result.m_hitPointInWorld = bt(hit.point);
        result.m_hitNormalInWorld = bt(hit.normal);
        result.m_distFraction = hit.distance / len;
        return hit.collider;
    }

private:
    engine::PhysicsWorld* world_;
    const engine::Rigidbody* self_;
};

// The engine's unit box as triangles, so that a box part of the body can take dents.
engine::MeshPtr boxMesh() {
    auto m = std::make_shared<engine::Mesh>();
    m->shape = engine::MeshShape::Custom;
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& f : n) {
        // The helper axis must not be parallel to the face normal, or the cross product would be
        // zero; the top and bottom faces therefore take X instead of Y.
        const glm::vec3 u = std::abs(f.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(f, u);
        const auto base = static_cast<unsigned>(m->positions.size());
        const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The faces do not share corners, so each keeps its own flat normal; this makes 24
        // vertices and 36 indices. The fixed order matters to dent, which matches the vertices of
        // two such meshes by index.
        const glm::vec3 corner[4] = {f - u - v, f + u - v, f + u + v, f - u + v};
        for (int i = 0; i < 4; ++i) {
            m->positions.push_back(corner[i] * 0.5f);
            m->normals.push_back(f);
            m->uvs.push_back(uv[i]);
        }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

// An object counts as being under itself. A null ancestor gives false, because the walk ends
// before null is compared.
bool isUnder(const GameObject* g, const GameObject* ancestor) {
    for (; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

}  // namespace

// ---- life cycle -------------------------------------------------------------------------------

VehicleController::~VehicleController() { dropVehicle(); }

engine::Rigidbody* VehicleController::body() const { return gameObject()->GetComponent<engine::Rigidbody>(); }

// Uses a Rigidbody that is already there, so a bus built by BuildBus keeps its own and is given
// this controller's mass.
void VehicleController::Awake() {
    engine::Rigidbody* rb = body();
    if (!rb) rb = gameObject()->AddComponent<engine::Rigidbody>();
    rb->mass = mass;
    rb->canSleep = false;
    ensureParts();
}

// May be called again: parts that exist are kept and just missing ones are made. ReportCollision
// does so when sparkPoolSize has changed.
void VehicleController::ensureParts() {
    GameObject* self = gameObject();
    if (!audioNode) audioNode = self->Find("All Audio Sources");
    if (!audioNode) audioNode = self->CreateChild("All Audio Sources");
    auto source = [&](Handle<engine::AudioSource>& h, const char* name, const std::string& clip, bool loop) {
        // A source assigned beforehand keeps its own clip and loop setting.
        if (h) return;
        GameObject* g = audioNode->Find(name);
        if (!g) g = audioNode->CreateChild(name);
        auto* a = g->GetComponent<engine::AudioSource>();
        if (!a) a = g->AddComponent<engine::AudioSource>();
        a->clip = clip;
        a->loop = loop;
        h = a;
    };
    source(engineSound, "Engine Sound", engineClip, true);
    source(crashSound, "Crash Sound", crashClip, false);
    source(skidSound, "Skid Sound", skidClip, true);
    source(reverseSound, "Reverse Sound", reverseClip, true);

    if (!sparkRoot) sparkRoot = self->Find("Sparks");
    if (!sparkRoot) sparkRoot = self->CreateChild("Sparks");
    const int pool = std::max(sparkPoolSize, 0);
    // The pool grows but does not shrink. Sparks beyond a smaller pool size stay unused, because
    // the busy list below has just pool entries and a slot's index is also the child's index.
    while (sparkRoot->childCount() < pool) {
        GameObject* spark = sparkRoot->CreateChild("Spark_" + std::to_string(sparkRoot->childCount()));
        spark->SetActive(false);
    }
    // -1 marks a slot as idle; other values are the time at which its spark ends.
    rt_.sparkBusyUntil.assign(static_cast<size_t>(pool), -1.0);
    if (steeringWheel && !rt_.steeringWheelBaseKnown) {
        // The rest angles are taken once, before the wheel is turned. Taking them again later
        // would add the current steering to the rest pose.
        rt_.steeringWheelBase = steeringWheel->transform.localEulerAngles;
        rt_.steeringWheelBaseKnown = true;
    }
}

// The controller enabled last becomes the one the camera and the indicator keys use.
void VehicleController::OnEnable() {
    Instance = this;
    if (auto* rb = body()) rb->canSleep = false;
}

void VehicleController::OnDisable() {
    dropVehicle();
    throttleInput = brakeInput = handbrakeInput = 0.0f;
    // Back in the showroom (or wherever it stands still) the body sits upright again.
    bodyRoll = bodyPitch = 0.0f;
    rt_.rollRate = rt_.pitchRate = 0.0f;
    feltAcceleration = glm::vec2(0.0f);
    // The next velocity seen after enabling starts afresh, so the pause does not count as one huge
    // acceleration.
    rt_.hasLastVelocity = false;
    // With the lean at zero this puts the shell back into its rest pose. If no rest pose was
    // taken, the shell has not been moved.
    if (rt_.leanRestOf) poseLean();
}

void VehicleController::OnDestroy() { dropVehicle(); }

void VehicleController::Start() {
    if (readHandling) ApplyHandling(readHandling());
}

// ---- the Bullet vehicle -----------------------------------------------------------------------

void VehicleController::ensureVehicle() {
    // Called in every physics step. It makes the Bullet vehicle when there is none and remakes it
    // when the body or the world has changed. Without a world or a Rigidbody the old one is
    // dropped.
    engine::PhysicsWorld* w = engine::PhysicsWorld::current();
    engine::Rigidbody* rb = body();
    if (!w || !rb) {
        dropVehicle();
        return;
    }
    if (rb->mass != mass) rb->mass = mass;
    if (wheels.empty() && !rt_.vehicle) {
        // A model without a wheel list: its wheel objects by name, the spring top above each hub.
        for (const char* n : {"FL", "FR", "RL", "RR"}) {
            GameObject* w = gameObject()->FindDeep(n);
            if (!w) continue;
            Wheel wheel;
            wheel.name = n;
            wheel.visual = w;
            // The spring's top is placed one spring length above the hub as modelled, in the
            // root's own frame, so the wheel hangs where the model shows it when the spring is at
            // rest length.
            wheel.connection =
                transform().InverseTransformPoint(w->transform.position()) + glm::vec3(0, wheel.suspensionDistance, 0);
            // The first letter decides: F wheels steer, R wheels drive and take the handbrake.
            wheel.steered = n[0] == 'F';
            wheel.driven = wheel.handbrake = n[0] == 'R';
            wheels.push_back(wheel);
        }
    }
    btRigidBody* chassis = rb->bulletBody();
    if (!chassis) return;
    // The Bullet vehicle holds a pointer to its chassis body. When the Rigidbody has made a new
    // one, which its generation number shows, the old vehicle must go before it is stepped again.
    if (rt_.vehicle &&
        (rt_.world != w || rt_.bodyGeneration != rb->bodyGeneration() || rt_.vehicle->getRigidBody() != chassis))
        dropVehicle();
    if (rt_.vehicle) return;

    auto* caster = new BusRaycaster(w, rb);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = suspensionCompression;
    tuning.m_suspensionDamping = suspensionDamping;
    tuning.m_maxSuspensionTravelCm = kSpringTravelCm;
    tuning.m_frictionSlip = tyreGrip;
    // One spring may push with up to four times the weight of the bus, 470,880 N for 12,000 kg, so
    // a hard landing on a few wheels can still be carried.
    tuning.m_maxSuspensionForce = mass * kGravity * 4.0f;
    auto* v = new btRaycastVehicle(tuning, chassis, caster);
    // The axis indices for right, up and forward: X, Y and Z. They must agree with the directions
    // given to addWheel.
    v->setCoordinateSystem(0, 1, 2);
    for (const Wheel& wheel : wheels) {
        // The wheel ray points down and the axle lies along -X, both in the chassis frame. Wheels
        // are added in list order, so index i means the same wheel in Bullet and in wheels; the
        // other methods rely on that.
        btWheelInfo& info =
            v->addWheel(bt(wheel.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                        std::clamp(wheel.suspensionDistance, 0.02f, 1.0f), wheel.radius, tuning, wheel.steered);
        info.m_rollInfluence = rollInfluence;
        // Wheels that do not steer get their grip scaled by rearGripFactor, which sets whether the
        // front or the rear slides first.
        info.m_frictionSlip = tyreGrip * (wheel.steered ? 1.0f : std::max(rearGripFactor, 0.0f));
    }
    v->resetSuspension();
    w->AddAction(*rb, v);
    rt_.vehicle = v;
    rt_.raycaster = caster;
    rt_.world = w;
    // dropVehicle compares this number to tell whether the world still holds the action for this
    // body.
    rt_.bodyGeneration = rb->bodyGeneration();
}

// Does nothing without a vehicle, so disabling, destroying and the destructor can all call it in
// turn.
void VehicleController::dropVehicle() {
    if (!rt_.vehicle) return;
    auto* w = static_cast<engine::PhysicsWorld*>(rt_.world);
    engine::Rigidbody* rb = gameObject() ? gameObject()->GetComponent<engine::Rigidbody>() : nullptr;
    // The world takes actions out itself when the body leaves it (the generation moves on).
    if (w && w == engine::PhysicsWorld::current() && rb && rb->bodyGeneration() == rt_.bodyGeneration)
        w->RemoveAction(*rb, rt_.vehicle);
    // The vehicle goes before the raycaster it points to, and after the world has let go of it.
    delete rt_.vehicle;
    delete static_cast<BusRaycaster*>(rt_.raycaster);
    rt_.vehicle = nullptr;
    rt_.raycaster = nullptr;
    rt_.world = nullptr;
}

// The distance between the foremost and the rearmost spring mount. A single wheel gives 0, as does
// an empty list.
float VehicleController::wheelbase() const {
    float front = -1e9f, rear = 1e9f;
    for (const Wheel& w : wheels) {
        front = std::max(front, w.connection.z);
        rear = std::min(rear, w.connection.z);
    }
    return wheels.empty() ? 0.0f : front - rear;
}

// Reads the flags that readWheels copied in LateUpdate, so a physics step sees the contacts of the
// last frame.
bool VehicleController::isGrounded() const {
    for (const Wheel& w : wheels)
        if (w.grounded) return true;
    return false;
}

// ---- every physics step -----------------------------------------------------------------------

void VehicleController::FixedUpdate() {
    // The order matters: the vehicle must exist first, the speed feeds the inputs and the gears,
    // and the pedals from gatherInputs decide the gear, the engine force and the fuel burnt.
    const float dt = Time::fixedDeltaTime;
    ensureVehicle();
    engine::Rigidbody* rb = body();
    if (!rt_.vehicle || !rb) return;
    const glm::vec3 fwd = transform().forward();
    forwardSpeed = glm::dot(rb->velocity, fwd);
    // 3.6 turns metres per second into km/h, so 10 m/s reads 36. speed has no sign; forwardSpeed
    // is negative when the bus rolls backwards.
    speed = std::abs(forwardSpeed) * 3.6f;
    gatherInputs(dt);
    updateGearbox(dt);
    drive(dt);
    applyResistance(dt);
    applySteeringHelper(dt);
    burnFuel(dt);
    updateLean(dt);
}

// These values replace those from gatherInputs' other sources, even while canControl is false, and
// stay in force until externalInput.active is cleared.
void VehicleController::SetDriveInput(float throttle, float brake, float steer, float handbrake) {
    externalInput.active = true;
    externalInput.throttle = std::clamp(throttle, 0.0f, 1.0f);
    externalInput.brake = std::clamp(brake, 0.0f, 1.0f);
    externalInput.steer = std::clamp(steer, -1.0f, 1.0f);
    externalInput.handbrake = std::clamp(handbrake, 0.0f, 1.0f);
}

// Stands in for the mapper's reading as long as heldControls.active is set. Unlike SetDriveInput
// it needs canControl, and the pedal feed can still add throttle or handbrake to it.
void VehicleController::HoldControls(float throttle, float brake, float steer) {
    heldControls.active = true;
    heldControls.input.throttle = std::clamp(throttle, 0.0f, 1.0f);
    heldControls.input.brake = std::clamp(brake, 0.0f, 1.0f);
    heldControls.input.steer = std::clamp(steer, -1.0f, 1.0f);
    heldControls.input.handbrake = 0.0f;
}

// Sources are layered from weak to strong: the mapper or the held controls, then the pedal feed,
// then the external input. The result passes through the automatic box, which may swap the pedals,
// and the steering is eased in last.
void VehicleController::gatherInputs(float dt) {
    controls = !canControl ? DriverInput{} : heldControls.active ? heldControls.input : mapper.Read(dt);
    DriverInput in = controls;
    if (canControl && readPedals) {
        const PedalFeed f = readPedals();
        // The larger value wins, so cruise control or the pedal can add throttle but cannot take
        // away what the driver already gives.
        in.throttle = std::max(in.throttle, CruiseThrottle(f.cruiseActive, speed, f.cruiseSpeed, f.gas));
        in.handbrake = std::max(in.handbrake, f.handbrake);
    }
    if (externalInput.active) {
        in.throttle = externalInput.throttle;
        in.brake = externalInput.brake;
        in.steer = externalInput.steer;
        in.handbrake = externalInput.handbrake;
    }
    in.throttle = std::clamp(in.throttle, 0.0f, 1.0f);
    in.brake = std::clamp(in.brake, 0.0f, 1.0f);
    in.handbrake = std::clamp(in.handbrake, 0.0f, 1.0f);

    throttleInput = in.throttle;
    brakeInput = in.brake;
    handbrakeInput = in.handbrake;
    if (!semiAutomaticGear && !NGear) {
        // Automatic box: holding the brake at a standstill engages reverse; there the brake
        // pedal drives backwards and the throttle brakes, until the throttle at a standstill
        // puts it back into the first gear.
        if (currentGear >= 0 && speed < 3.0f && in.brake > 0.1f && in.throttle < 0.1f) {
            // The brake must be held for 0.4 s at walking pace, so an ordinary stop does not fall
            // straight into reverse. A shift in progress is waited for, because its coroutine
            // would write its own gear over the -1.
            rt_.reverseTimer += dt;
            if (rt_.reverseTimer > 0.4f && !changingGear) currentGear = -1;
        } else if (currentGear == -1 && speed < 3.0f && in.throttle > 0.1f && in.brake < 0.1f) {
            currentGear = 0;
            rt_.reverseTimer = 0.0f;
        } else if (currentGear >= 0) {
            rt_.reverseTimer = 0.0f;
        }
        // From here on throttleInput means drive and brakeInput means brake in either direction,
        // so drive and burnFuel need no special case for the pedals. controls keeps the unswapped
        // values.
        if (currentGear == -1) std::swap(throttleInput, brakeInput);
    }
    // The time to full lock blends from steerLockSeconds at rest to highSpeedSteerLockSeconds at
    // top speed. The floor of 0.01 s guards the division below.
    const float atSpeed = std::clamp(speed / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
    const float lockSeconds =
        std::max(steerLockSeconds + (highSpeedSteerLockSeconds - steerLockSeconds) * atSpeed, 0.01f);
    // A sensitivity of 15 reaches full lock in exactly lockSeconds; 30 takes half as long. The
    // return to the centre is at least as fast as the way out.
    const float rate = std::max(steeringSensitivity, 0.0f) / 15.0f / lockSeconds;
    steerInput =
        steerTowards(steerInput, std::clamp(in.steer, -1.0f, 1.0f), rate, rate * std::max(steerReturnFactor, 1.0f), dt);
}

// The gears divide the top speed along a curve that places the low gears closer together. With
// five gears and 100 km/h, gear 0 ends at about 13.4, gear 1 at about 31.8 and gear 4 at 100.
// Gears beyond the last count as the last.
float VehicleController::gearTopSpeed(int gear) const {
    if (gear < 0) return reverseTopSpeed;
    const int n = std::max(totalGears, 1);
    const float f = static_cast<float>(std::min(gear, n - 1) + 1) / static_cast<float>(n);
    return topSpeed * std::pow(f, 1.25f);
}

void VehicleController::ChangeGear(int gear) {
    gear = std::clamp(gear, -1, std::max(totalGears, 1) - 1);
    // A new request replaces a shift still under way, so two of them cannot finish in the wrong
    // order.
    StopCoroutine("ChangingGear");
    // A coroutine needs an active object, so on an inactive one the gear is set at once.
    if (!gameObject()->activeInHierarchy()) {
        currentGear = gear;
        changingGear = false;
        return;
    }
    StartCoroutine(ChangingGear(gear), "ChangingGear");
}

// While it waits, changingGear cuts the engine force in drive and keeps updateGearbox from asking
// for another shift. The old gear stays current until the delay is over.
engine::Routine VehicleController::ChangingGear(int gear) {
    changingGear = true;
    co_await engine::Wait(gearShiftingDelay);
    currentGear = gear;
    changingGear = false;
}

void VehicleController::updateGearbox(float dt) {
    if (currentGear >= 0 && !changingGear && !NGear) {
        // Shifts up at 95 percent of the gear's top speed and down below 55 percent of the next
        // lower one's. With five gears and 100 km/h, gear 0 goes up at about 12.7 and gear 1 comes
        // down below about 7.4; the gap keeps the box from shifting back and forth. Shifting up
        // also needs some throttle.
        if (currentGear < totalGears - 1 && speed > gearTopSpeed(currentGear) * 0.95f && throttleInput > 0.05f)
            ChangeGear(currentGear + 1);
        else if (currentGear > 0 && speed < gearTopSpeed(currentGear - 1) * 0.55f)
            ChangeGear(currentGear - 1);
    }
    const float span = maxEngineRPM - minEngineRPM;
    float target = 0.0f;
    if (engineRunning) {
        if (NGear || changingGear) {
            // With the engine uncoupled the revs follow the pedal alone, up to 80 percent of the
            // range.
            target = minEngineRPM + span * throttleInput * 0.8f;
        } else {
            const float frac = std::clamp(speed / std::max(gearTopSpeed(currentGear), 1.0f), 0.0f, 1.0f);
            // The throttle alone lifts the revs by up to 30 percent of the range, so pulling away
            // is heard before the road speed catches up.
            target = minEngineRPM + span * std::max(frac, 0.3f * throttleInput);
        }
    }
    // The revs move by at most 4000 per second, which is 80 in a 0.02 s step, so a gear change is
    // a slide and not a jump.
    engineRPM = moveTowards(engineRPM, target, 4000.0f * dt);
}

// Turns the pedals and the gear into a force, a brake and a steering angle per wheel. They are
// handed to the Bullet vehicle, which uses them when the world steps it.
void VehicleController::drive(float dt) {
    btRaycastVehicle* v = rt_.vehicle;
    const int n = v->getNumWheels();
    int driven = 0, parked = 0;
    for (const Wheel& w : wheels) {
        // The flags count as 0 or 1, which gives the number of wheels to share the force between.
        driven += w.driven;
        parked += w.handbrake;
    }
    float force = 0.0f;
    // Braking from 0.1 upwards cuts the engine, so the two do not work against each other.
    const bool propel = engineRunning && !NGear && !changingGear && brakeInput < 0.1f;
    if (propel && throttleInput > 0.0f) {
        if (currentGear >= 0) {
            const float v0 = std::max(forwardSpeed, 0.0f);
            // The force is capped at low speed and limited by power above it. With 160,000 W and
            // 20,000 N the change comes at 8 m/s; at 16 m/s 10,000 N are left. The 0.1 avoids a
            // division by zero at rest.
            const float available = std::min(maxEngineForce, enginePower / std::max(v0, 0.1f));
            // Fades the force out over the last 4 percent below top speed: at 98 of 100 km/h half
            // is left. speed has no sign, so a bus rolling backwards in a forward gear is let
            // through with full force.
            const float governor =
                forwardSpeed < 0.0f ? 1.0f : std::clamp((topSpeed - speed) / (0.04f * topSpeed), 0.0f, 1.0f);
            force = throttleInput * available * governor;
        } else {
            const float governor = forwardSpeed > 0.0f
                                       ? 1.0f
                                       : std::clamp((reverseTopSpeed - speed) / (0.1f * reverseTopSpeed), 0.0f, 1.0f);
            // Reverse pulls with at most 60 percent of the engine force.
            force = -throttleInput * maxEngineForce * 0.6f * governor;
        }
    }
    // A bus standing without throttle holds itself on its brakes (no creeping off a slope).
    const bool holding = force == 0.0f && std::abs(forwardSpeed) < 0.3f;
    // Eight percent of the weight, spread over the wheels: 12,000 kg on four wheels gives about
    // 2,354 N each, enough for a slope of about 8 percent.
    const float hold = holding ? mass * kGravity * 0.08f / static_cast<float>(std::max(n, 1)) : 0.0f;
    // The largest steering angle blends from steerAngle at rest to highSpeedSteerAngle at top
    // speed, so full lock at speed turns the wheels to the high-speed figure.
    const float steerDeg = steerInput * (steerAngle + (highSpeedSteerAngle - steerAngle) *
                                                          std::clamp(speed / std::max(topSpeed, 1.0f), 0.0f, 1.0f));
    for (int i = 0; i < n && i < static_cast<int>(wheels.size()); ++i) {
        const Wheel& w = wheels[static_cast<size_t>(i)];
        v->applyEngineForce(w.driven && driven > 0 ? force / static_cast<float>(driven) : 0.0f, i);
        float brake = brakeInput * brakeForce / static_cast<float>(n);
        // The stronger of the two brakes counts. They are not added together, so pulling the
        // handbrake during full braking does not exceed the larger force.
        if (w.handbrake && parked > 0)
            brake = std::max(brake, handbrakeInput * handbrakeForce / static_cast<float>(parked));
        brake = std::max(brake, hold);
        v->setBrake(brake * dt, i);  // Bullet takes the brake as an impulse per step
        v->setSteeringValue(w.steered ? glm::radians(steerDeg) : 0.0f, i);
    }
}

// Air drag grows with the square of the speed and acts against the direction of motion, sideways
// included; rolling resistance acts along the bus and needs a wheel on the ground.
void VehicleController::applyResistance(float dt) {
    engine::Rigidbody* rb = body();
    const glm::vec3 vel = rb->velocity;
    glm::vec3 f = -dragCoefficient * glm::length(vel) * vel;
    if (isGrounded()) {
        const glm::vec3 fwd = transform().forward();
        // The cap is the force that would stop the bus within this one step. Without it,
        // resistance at a crawl would push the bus past zero and make it tremble back and forth.
        const float roll = std::min(rollingResistance * mass * kGravity, mass * std::abs(forwardSpeed) / dt);
        f -= fwd * (forwardSpeed > 0.0f ? roll : forwardSpeed < 0.0f ? -roll : 0.0f);
    }
    rb->AddForce(f);
}

// Nudges the yaw rate and the velocity directly, after drive has set the wheels. It works when
// every wheel has contact.
void VehicleController::applySteeringHelper(float dt) {
    bool allDown = !wheels.empty();
    for (const Wheel& w : wheels) allDown = allDown && w.grounded;
    const float yaw = transform().eulerAngles().y;
    if (!steeringHelper || !allDown) {
        // Forgetting the heading here keeps a turn made in the air from being applied to the
        // velocity on landing.
        rt_.hasLastYaw = false;
        return;
    }
    engine::Rigidbody* rb = body();
    const glm::quat q = transform().rotation();
    const glm::vec3 localVel = glm::inverse(q) * rb->velocity;
    // Angular strength: yaw the bus towards where its front wheels point, relative to its path.
    const float rawAngle = glm::degrees(rb->angularVelocity.y) * std::clamp(localVel.z, -1.0f, 1.0f);
    // A smoothed value: a 0.02 s step closes 40 percent of the gap, which keeps jolts in the yaw
    // rate out of the steering aid.
    rt_.velocityAngle += (std::clamp(rawAngle / 3.0f, -45.0f, 45.0f) - rt_.velocityAngle) * std::min(1.0f, dt * 20.0f);
    float frontSteer = 0.0f;
    for (const Wheel& w : wheels)
        if (w.steered) frontSteer = w.steerDegrees;
    const float angle = frontSteer - rt_.velocityAngle;
    // The aids help the tyres, never beyond them: no yaw and no turn of the velocity past what the
    // front tyres' grip can hold sideways at this speed, so a bus turned too hard pushes wide.
    const float yawLimit = std::max(tyreGrip, 0.0f) * kGravity / std::max(std::abs(localVel.z), 0.5f);
    const float yaw0 = rb->angularVelocity.y;
    float yaw1 = yaw0 + angle * std::clamp(localVel.z, -10.0f, 10.0f) / 1000.0f * steerHelperAngularVelStrength;
    // The limit applies where the aid would speed up the rotation. A bus already turning faster
    // than the limit keeps its rate; slowing the rotation down is allowed in any case.
    if (std::abs(yaw1) > std::abs(yaw0) && std::abs(yaw1) > yawLimit)
        yaw1 = std::abs(yaw0) > yawLimit ? yaw0 : std::copysign(yawLimit, yaw1);
    rb->angularVelocity.y = yaw1;
    const bool withinGrip = std::abs(yaw0) < yawLimit;
    // Linear strength: the velocity turns along with the bus, so it slides less out of a bend.
    if (rt_.hasLastYaw && withinGrip) {
        const float turned = wrap180(yaw - rt_.lastYaw);
        // A jump of 10 degrees or more within one step is taken as the bus having been placed
        // anew, not as steering.
        if (std::abs(turned) < 10.0f) {
            // Half the strength is the share of the turn passed on: a strength of 1 and a turn of
            // 2 degrees rotate the velocity by 1 degree.
            const glm::quat turn =
                glm::angleAxis(glm::radians(turned * steerHelperLinearVelStrength / 2.0f), glm::vec3(0, 1, 0));
            rb->velocity = turn * rb->velocity;
        }
    }
    rt_.lastYaw = yaw;
    rt_.hasLastYaw = true;
}

void VehicleController::burnFuel(float dt) {
    if (!engineRunning) {
        fuelLoad = 0.0f;
        return;
    }
    const bool coupled = !NGear && !changingGear;
    // With an idleLoad of 0.2, half throttle gives 0.6 in gear, but 0.28 in neutral or during a
    // shift, where the pedal counts for a fifth.
    fuelLoad = idleLoad + (1.0f - idleLoad) * (coupled ? throttleInput : throttleInput * 0.2f);
    fuelTank = std::max(0.0f, fuelTank - fuelConsumptionRate * fuelLoad * dt);
    if (fuelTank <= 0.0f) {
        // The engine stops before the callback runs, so the next step returns early and
        // onOutOfFuel is not called again while the engine stays off.
        KillEngine();
        if (onOutOfFuel) onOutOfFuel();
    }
}

// ---- engine -----------------------------------------------------------------------------------

void VehicleController::StartEngine() {
    // An empty tank refuses the start without a message; callers can read engineRunning to see the
    // result.
    if (fuelTank <= 0.0f) return;
    engineRunning = true;
}
void VehicleController::KillEngine() { engineRunning = false; }
void VehicleController::SetEngine(bool running) {
    if (running)
        StartEngine();
    else
        KillEngine();
}

// ---- handling ---------------------------------------------------------------------------------

void VehicleController::SetSuspensionDistance(float metres) {
    // Clamping would let a value that is not a number through, so it is turned away first.
    if (!std::isfinite(metres)) return;
    const float d = std::clamp(metres, 0.02f, 1.0f);
    for (size_t i = 0; i < wheels.size(); ++i) {
        // The same range as in ensureVehicle, so a vehicle remade later has the same springs. A
        // live vehicle is changed in place. The mounts stay where they are, so longer springs lift
        // the body.
        wheels[i].suspensionDistance = d;
        if (rt_.vehicle && static_cast<int>(i) < rt_.vehicle->getNumWheels())
            rt_.vehicle->getWheelInfo(static_cast<int>(i)).m_suspensionRestLength1 = d;
    }
}

void VehicleController::ApplyHandling(const Handling& h) {
    steerHelperLinearVelStrength = h.steerHelperLinearVelStrength;
    steerHelperAngularVelStrength = h.steerHelperAngularVelStrength;
    SetSuspensionDistance(h.suspensionDistance);
    steeringSensitivity = h.steeringSensitivity;
}

// ---- collisions and damage --------------------------------------------------------------------

void VehicleController::OnCollisionEnter(engine::Collider& other, float impactSpeed) {
    if (!isActiveAndEnabled()) return;
    const engine::ContactInfo& c = engine::PhysicsWorld::currentContact();
    // The impact speed is converted to km/h, the unit in which ReportCollision compares and adds
    // up damage.
    ReportCollision(c.point, c.normal, other.layer(), impactSpeed * 3.6f);
}

int VehicleController::busySparks() const {
    int n = 0;
    for (double until : rt_.sparkBusyUntil) n += until > Time::time;
    return n;
}

// Returns true when a spark was shown and onCollision was called. With the whole pool busy it
// returns false, although damage, dent and crash sound have been applied by then.
bool VehicleController::ReportCollision(const glm::vec3& point, const glm::vec3& normal, int otherLayer,
                                        float relativeKmh) {
    // The negated comparison also turns away a speed that is not a number.
    if (!(relativeKmh >= damageThreshold)) return false;
    // The range is checked before the shift, because shifting by a negative count or by 32 and
    // more is undefined.
    if (otherLayer < 0 || otherLayer > 31 || !(damageLayers & (1 << otherLayer))) return false;
    if (rt_.sparkBusyUntil.size() != static_cast<size_t>(std::max(sparkPoolSize, 0))) ensureParts();
    damage += relativeKmh;
    repaired = false;
    dent(point, normal, std::min(maxDeformation, relativeKmh * deformPerKmh));
    if (crashSound) crashSound->PlayOneShot(crashClip);

    // Takes the first slot whose time has run out. A slot whose spark Update has not yet hidden
    // may be reused as well.
    int free = -1;
    for (size_t i = 0; i < rt_.sparkBusyUntil.size(); ++i)
        if (rt_.sparkBusyUntil[i] <= Time::time) {
            free = static_cast<int>(i);
            break;
        }
    if (free < 0) return false;
    if (GameObject* spark = sparkRoot ? sparkRoot->child(free) : nullptr) {
        spark->transform.setPosition(point);
        spark->SetActive(true);
    }
    rt_.sparkBusyUntil[static_cast<size_t>(free)] = Time::time + sparkLifetime;
    if (onCollision) onCollision(relativeKmh);
    return true;
}

// Pushes the vertices near the point along the normal. A mesh is swapped for a private copy on its
// first hit, and its original is kept in rt_.dented for Repair.
void VehicleController::dent(const glm::vec3& point, const glm::vec3& normal, float depth) {
    if (depth <= 0.0f || deformRadius <= 0.0f) return;
    // With no meshes named, the list is filled at the first dent with the renderers below the bus,
    // leaving out wheels and sparks. It is kept afterwards, so renderers added later are not
    // picked up.
    if (deformableMeshes.empty())
        for (auto* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            bool wheelPart = false;
            for (auto& w : wheels) wheelPart = wheelPart || (w.visual && isUnder(r->gameObject(), w.visual.get()));
            if (!wheelPart && !isUnder(r->gameObject(), sparkRoot.get())) deformableMeshes.emplace_back(r);
        }
    const glm::vec3 push = glm::length(normal) > 1e-6f ? glm::normalize(normal) : -transform().forward();
    for (auto& h : deformableMeshes) {
        engine::MeshRenderer* r = h.get();
        if (!r || !r->mesh) continue;
        auto found = std::find_if(rt_.dented.begin(), rt_.dented.end(), [&](auto& d) { return d.renderer.get() == r; });
        // Other objects may use the same mesh, so it must not be bent in place. Custom meshes are
        // copied, and a plain box is replaced by its triangle form.
        if (found == rt_.dented.end()) {
            engine::MeshPtr own;
            if (r->mesh->shape == engine::MeshShape::Custom)
                own = std::make_shared<engine::Mesh>(*r->mesh);
            else if (r->mesh->shape == engine::MeshShape::Box)
                own = boxMesh();
            else
                continue;  // round parts keep their shape
            rt_.dented.push_back({Handle<engine::MeshRenderer>(r), r->mesh});
            found = rt_.dented.end() - 1;
            r->mesh = own;
        }
        const engine::Mesh& original = *found->original;
        const bool originalIsBox = original.shape == engine::MeshShape::Box;
        const engine::MeshPtr unit = originalIsBox ? boxMesh() : nullptr;
        // The undented positions that displacement is measured from. For a box they come from a
        // fresh boxMesh, whose vertex order matches the dented one.
        const std::vector<glm::vec3>& rest = originalIsBox ? unit->positions : original.positions;
        // The work is done in world space so that radius and depth are the same lengths on a
        // scaled part as on an unscaled one.
        const glm::mat4 toWorld = r->transform().localToWorld();
        const glm::mat4 toLocal = glm::inverse(toWorld);
        bool changed = false;
        auto& pos = r->mesh->positions;
        for (size_t i = 0; i < pos.size() && i < rest.size(); ++i) {
            glm::vec3 world = glm::vec3(toWorld * glm::vec4(pos[i], 1.0f));
            const float d = glm::length(world - point);
            if (d >= deformRadius) continue;
            // The push falls off evenly with distance: at half the radius, a depth of 0.2 moves a
            // vertex by 0.1.
            world += push * depth * (1.0f - d / deformRadius);
            const glm::vec3 restWorld = glm::vec3(toWorld * glm::vec4(rest[i], 1.0f));
            glm::vec3 moved = world - restWorld;
            // The limit is on the total shift from the rest position, so repeated hits on one spot
            // cannot push it in any deeper than maxDeformation.
            if (glm::length(moved) > maxDeformation) moved *= maxDeformation / glm::length(moved);
            pos[i] = glm::vec3(toLocal * glm::vec4(restWorld + moved, 1.0f));
            changed = true;
        }
        if (changed) ++r->mesh->version;
    }
}

// Runs when repairNow has been set and uses the request up, so one request gives one repair. The
// original meshes are put back before the records of them are cleared.
void VehicleController::Repair() {
    if (!repairNow) return;
    for (auto& d : rt_.dented)
        if (auto* r = d.renderer.get()) r->mesh = d.original;
    rt_.dented.clear();
    damage = 0.0f;
    repaired = true;
    repairNow = false;
}

// ---- indicators -------------------------------------------------------------------------------

void VehicleController::PressIndicator(IndicatorMode mode) {
    // Light type 1 is the left indicator and type 0 the right one. Both callbacks are optional.
    auto light = [&](int type, bool on) {
        if (onLightChange) onLightChange(type, on);
    };
    auto hazardLamp = [&](const char* state) {
        if (onHazardLamp) onHazardLamp(state);
    };
    const IndicatorMode previous = indicator;
    // Pressing the active mode again switches it off, like a button that springs out. Just the
    // lamp that was lit is cleared; Off pressed while already off reports nothing.
    if (mode == IndicatorMode::Off || mode == previous) {
        indicator = IndicatorMode::Off;
        switch (previous) {
            case IndicatorMode::Left:
                light(1, false);
                break;
            case IndicatorMode::Right:
                light(0, false);
                break;
            case IndicatorMode::Hazard:
                hazardLamp("lightIdel");
                break;
            case IndicatorMode::Off:
                break;
        }
        return;
    }
    // The modes exclude one another, so the branches below light the new lamp and also put out the
    // other two.
    indicator = mode;
    switch (mode) {
        case IndicatorMode::Left:
            light(1, true);
            hazardLamp("lightIdel");
            light(0, false);
            break;
        case IndicatorMode::Right:
            light(0, true);
            hazardLamp("lightIdel");
            light(1, false);
            break;
        case IndicatorMode::Hazard:
            hazardLamp("lightChange");
            light(1, false);
            light(0, false);
            break;
        case IndicatorMode::Off:
            break;
    }
}

// On for the first half of each second of game time, so lamps that ask here blink in step.
bool VehicleController::indicatorLampOn() const {
    return indicator != IndicatorMode::Off && std::fmod(Time::time, 1.0) < 0.5;
}

// ---- every frame ------------------------------------------------------------------------------

void VehicleController::Update() {
    // The indicator keys work as the dashboard's indicator buttons: z left, x right, v hazard.
    if (this == Instance.get() && canControl) {
        if (engine::Input::GetKeyDown("z")) PressIndicator(IndicatorMode::Left);
        if (engine::Input::GetKeyDown("x")) PressIndicator(IndicatorMode::Right);
        if (engine::Input::GetKeyDown("v")) PressIndicator(IndicatorMode::Hazard);
    }
    for (size_t i = 0; i < rt_.sparkBusyUntil.size(); ++i)
        if (rt_.sparkBusyUntil[i] >= 0.0 && rt_.sparkBusyUntil[i] <= Time::time) {
            // Marking the slot idle makes sure that the spark is switched off once and not in
            // every frame.
            rt_.sparkBusyUntil[i] = -1.0;
            if (GameObject* spark = sparkRoot ? sparkRoot->child(static_cast<int>(i)) : nullptr)
                spark->SetActive(false);
        }
}

// Copies Bullet's wheel results into wheels, where the visuals, the sounds, isGrounded and the
// steering aid read them.
void VehicleController::readWheels() {
    if (!rt_.vehicle) return;
    for (int i = 0; i < rt_.vehicle->getNumWheels() && i < static_cast<int>(wheels.size()); ++i) {
        const btWheelInfo& info = rt_.vehicle->getWheelInfo(i);
        Wheel& w = wheels[static_cast<size_t>(i)];
        w.grounded = info.m_raycastInfo.m_isInContact;
        w.suspensionLength = info.m_raycastInfo.m_suspensionLength;
        w.steerDegrees = glm::degrees(info.m_steering);
        // Bullet reports 1 for full grip and less when sliding, so the value is turned round: 0.3
        // becomes a skid of 0.7. A wheel in the air does not skid.
        w.skid = w.grounded ? std::clamp(1.0f - info.m_skidInfo, 0.0f, 1.0f) : 0.0f;
    }
}

void VehicleController::updateVisuals(float dt) {
    for (Wheel& w : wheels) {
        // The spin follows from the bus's speed: 10 m/s on a 0.5 m wheel is 20 rad/s, about 19
        // degrees in a frame of 1/60 s.
        if (w.radius > 0.0f)
            w.spinDegrees = std::fmod(w.spinDegrees + glm::degrees(forwardSpeed / w.radius) * dt, 360.0f);
        GameObject* visual = w.visual.get();
        if (!visual) continue;
        // A wheel in the air hangs at the spring's rest length.
        const float drop = w.grounded ? w.suspensionLength : w.suspensionDistance;
        visual->transform.setPosition(transform().TransformPoint(w.connection - glm::vec3(0, drop, 0)));
        visual->transform.setRotation(transform().rotation() * engine::eulerToQuat({w.spinDegrees, w.steerDegrees, 0}));
    }
    const bool inCab = readInCabView
                           ? readInCabView()
                           : (VehicleCamera::Instance && VehicleCamera::Instance->cameraMode == CameraMode::InCab);
    // The steering wheel is turned just while it can be seen from the cab. Its angle is worked out
    // from the rest pose, so it is right again at once when the view returns.
    if (steeringWheel && inCab) {
        if (!rt_.steeringWheelBaseKnown) {
            rt_.steeringWheelBase = steeringWheel->transform.localEulerAngles;
            rt_.steeringWheelBaseKnown = true;
        }
        steeringWheel->transform.localEulerAngles =
            rt_.steeringWheelBase + steeringWheelAxis * (-steerInput * steeringWheelMaxAngle);
    }
}

// The body on its springs: a damped swing towards the lean the felt acceleration asks for. The
// acceleration is taken from the change of velocity, smoothed over about a tenth of a second,
// which is what the springs pass on of the road's jolts.
void VehicleController::updateLean(float dt) {
    engine::Rigidbody* rb = body();
    if (!rb || dt <= 0.0f) return;
    const glm::vec3 vel = rb->velocity;
    // In the first step the velocity is compared with itself, which gives no acceleration.
    if (!rt_.hasLastVelocity) rt_.lastVelocity = vel;
    rt_.hasLastVelocity = true;
    // Turned into the bus's own frame: x is the sideways part and z the part along the bus.
    const glm::vec3 local = glm::inverse(transform().rotation()) * ((vel - rt_.lastVelocity) / dt);
    rt_.lastVelocity = vel;
    // A jolt the springs cannot follow (a knock, the bay's stop holding the bus) counts as 1 g at
    // most; a bus held still (kinematic) or off its wheels feels nothing and settles.
    const bool feeling = isGrounded() && !rb->isKinematic;
    const glm::vec2 felt = feeling ? glm::clamp(glm::vec2(local.x, local.z), -kGravity, kGravity) : glm::vec2(0.0f);
    // A 0.02 s step closes a fifth of the gap. felt.x is sideways and felt.y is forwards.
    feltAcceleration += (felt - feltAcceleration) * std::min(1.0f, dt / 0.1f);
    const float roll = std::clamp(rollPerG * feltAcceleration.x / kGravity, -maxLean, maxLean);
    // Braking gives a negative forward acceleration, and the minus sign makes that a positive
    // pitch, which is nose down.
    const float pitch = std::clamp(-pitchPerG * feltAcceleration.y / kGravity, -maxLean, maxLean);
    // The stiffness w squared and the damping c come from a frequency in swings per second and a
    // damping ratio. A ratio of 1 returns without overshoot; lower values rock a little.
    const float w = 2.0f * 3.14159265f * std::max(leanFrequency, 0.1f);
    const float c = 2.0f * std::max(leanDamping, 0.0f) * w;
    // The rate is updated before the angle uses it. This order keeps the swing from gaining energy
    // from step to step, as it would if the angle moved with the old rate.
    rt_.rollRate += (w * w * (roll - bodyRoll) - c * rt_.rollRate) * dt;
    rt_.pitchRate += (w * w * (pitch - bodyPitch) - c * rt_.pitchRate) * dt;
    bodyRoll = std::clamp(bodyRoll + rt_.rollRate * dt, -maxLean, maxLean);
    bodyPitch = std::clamp(bodyPitch + rt_.pitchRate * dt, -maxLean, maxLean);
}

void VehicleController::poseLean() {
    GameObject* g = leanBody.get();
    if (!g) return;
    // The rest pose is taken when a shell is first posed, and again if leanBody is changed to
    // another object. The lean is worked out from it each time, so it does not build up.
    if (rt_.leanRestOf != g) {
        rt_.leanRestPosition = g->transform.localPosition;
        rt_.leanRestRotation = g->transform.localRotation();
        rt_.leanRestOf = g;
    }
    // Leaning left is a turn about the forward axis; the nose going down one about the right axis.
    const glm::quat tilt = glm::angleAxis(glm::radians(bodyRoll), glm::vec3(0, 0, 1)) *
                           glm::angleAxis(glm::radians(bodyPitch), glm::vec3(1, 0, 0));
    // Turning the offset from the pivot as well as the shell itself makes the shell swing about
    // leanPivot and not about its own origin.
    g->transform.localPosition = leanPivot + tilt * (rt_.leanRestPosition - leanPivot);
    g->transform.setLocalRotation(tilt * rt_.leanRestRotation);
}

void VehicleController::updateSounds() {
    // Play and Stop are called just on a change, since calling Play in every frame would start the
    // clip over.
    auto run = [](Handle<engine::AudioSource>& h, bool on) {
        engine::AudioSource* a = h.get();
        if (!a) return;
        if (on && !a->isPlaying)
            a->Play();
        else if (!on && a->isPlaying)
            a->Stop();
    };
    run(engineSound, engineRunning);
    if (auto* e = engineSound.get()) {
        const float frac = maxEngineRPM > 0.0f ? engineRPM / maxEngineRPM : 0.0f;
        // The pitch runs from 0.6 with the engine still to 1.5 at full revs.
        e->pitch = 0.6f + 0.9f * frac;
        e->volume = 0.4f + 0.6f * throttleInput;
    }
    float skid = 0.0f;
    for (const Wheel& w : wheels) skid = std::max(skid, w.skid);
    // The worst wheel decides. Below 10 km/h the sound stays off, so a slip while creeping does
    // not squeal.
    run(skidSound, skid > 0.5f && speed > 10.0f);
    run(reverseSound, engineRunning && currentGear == -1);
}

void VehicleController::LateUpdate() {
    // Must come first: the wheel positions and the skid sound in this frame use the values read
    // here.
    readWheels();
    updateVisuals(Time::deltaTime);
    poseLean();
    updateSounds();
    if (onSpeed) onSpeed(speed);
}

}  // namespace vehicle
