// Wheels: a suspension ray per wheel, a spring-damper, and the tyre of WheelModel.h.

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelModel.h"

namespace engine {

// Refreshes each wheel's share of the body's weight from where the wheels sit now; stepWheels
// calls it before its wheel loop, because suspension load and tyre grip both read sprungMass.
void PhysicsWorld::updateSprungMasses(BodyEntry& b) {
    // The lightest spread of the body's mass over its wheels that balances about the
    // centre of mass: m_i = l0 + l1 x_i + l2 z_i, with sum m_i = M and the moments zero.
    const size_t n = b.wheels.size();
    const btTransform& pose = b.rb->getWorldTransform();
    // Body axes with the centre of mass as origin, so x and z are the lever arms the balance
    // needs, however the body is turned.
    const Quat inv = fromBt(pose.getRotation()).inverse();
    const Vec3 com = fromBt(pose.getOrigin());
    double sx = 0, sz = 0, sxx = 0, sxz = 0, szz = 0;
    std::array<Vec3, 16> local{};
    const size_t count = std::min(n, local.size());
    for (size_t i = 0; i < count; ++i) {
        const Wheel& w = *wheels_[b.wheels[i]].wheel;
        local[i] = inv * (w.transform().transformPoint(w.center) - com);
        sx += local[i].x;
        sz += local[i].z;
        sxx += local[i].x * local[i].x;
        sxz += local[i].x * local[i].z;
        szz += local[i].z * local[i].z;
    }
    const double mass = b.kinematic ? std::max(b.body->mass, 1e-6) : b.mass;
    const double a[3][3] = {{double(count), sx, sz}, {sx, sxx, sxz}, {sz, sxz, szz}};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    double share[16] = {};
    double total = 0;
    // The determinant vanishes with fewer than three wheels or with all of them in one line; total
    // then stays 0 and the mass is split evenly below. Worked case: mass 1000, wheels at x = ±1,
    // two at z = 1.5 and two at z = -1 give det 100, l0 = 260, l1 = 0, l2 = -40, so 200 at each
    // front wheel and 300 at each rear.
    if (std::abs(det) > 1e-9) {
        // Cramer's rule with right-hand side (M, 0, 0).
        double l0 = mass * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
        double l1 = -mass * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) / det;
        double l2 = mass * (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
        for (size_t i = 0; i < count; ++i) {
            // A centre of mass outside the wheels can ask for a negative share. It is cut to zero,
            // and the rescaling below makes the shares add up to the full mass again.
            share[i] = std::max(0.0, l0 + l1 * local[i].x + l2 * local[i].z);
            total += share[i];
        }
    }
    for (size_t i = 0; i < count; ++i) {
        double m = total > 0 ? share[i] * mass / total : mass / double(count);
        wheels_[b.wheels[i]].wheel->state_.sprungMass = m;
    }
}

// applyForce only accumulates until Bullet integrates, so a body's wheels all see the same
// velocity and their order does not matter. Wheels of a kinematic body still cast rays and spin,
// but do not push it.
void PhysicsWorld::stepWheels(double dt) {
    for (uint32_t bodySlot : bodyOrder_) {
        BodyEntry& b = bodies_[bodySlot];
        if (b.wheels.empty()) continue;
        updateSprungMasses(b);
        PhysicsBody& body = *b.body;
        btRigidBody& rb = *b.rb;
        const Quat bq = fromBt(rb.getWorldTransform().getRotation());
        const Vec3 com = fromBt(rb.getWorldTransform().getOrigin());
        const Vec3 up = bq * Vec3::up();
        const Vec3 g = body.useGravity ? gravity_ : Vec3{};
        for (uint32_t ws : b.wheels) {
            WheelEntry& we = wheels_[ws];
            Wheel& w = *we.wheel;
            Wheel::State& st = w.state_;
            // Applying a force does not wake a sleeping body, so a changed control does. Comparing
            // with the last values lets a car with steady controls fall asleep.
            if (w.motorTorque != we.motor || w.brakeTorque != we.brake || w.steerAngle != we.steer) {
                we.motor = w.motorTorque;
                we.brake = w.brakeTorque;
                we.steer = w.steerAngle;
                if (!body.isKinematic) rb.activate(true);
            }
            const Transform& wt = w.transform();
            const double L = std::max(w.suspensionDistance, 0.0);
            const double R = std::max(w.radius, 1e-3);
            const double I = 0.5 * std::max(w.mass, 0.01) * R * R;
            const Vec3 anchor = wt.transformPoint(w.center);
            st.rotation = wt.rotation() * Quat::angleAxis(w.steerAngle, Vec3::up());
            RaycastHit hit;
            // The ray spans full travel plus radius along the body's down axis, and skips the
            // body's own colliders and triggers.
            bool grounded = raycast(anchor, -up, L + R, w.groundLayers, false, bodySlot, &hit);
            TyreInput in;
            in.dt = dt;
            in.radius = R;
            in.inertia = I;
            in.dampingRate = w.dampingRate;
            in.motorTorque = w.motorTorque;
            in.brakeTorque = w.brakeTorque;
            in.forward = &w.forwardFriction;
            in.sideways = &w.sidewaysFriction;
            if (!grounded) {
                st.angularVelocity = solveTyre(in, st.angularVelocity).angularVelocity;
                st.grounded = false;
                st.sticking = false;
                st.hit = WheelHit{};
                st.compression = 0;
                st.center = anchor - up * L;
            } else {
                const Vec3 p = hit.point, n = hit.normal;
                // With L = 0.3, R = 0.35 and a hit at 0.5, x is 0.15: compression 0.5, wheel
                // centre 0.15 below the anchor.
                const double x = L + R - hit.distance;  // compression, m (beyond L when bottomed)
                Vec3 v = fromBt(rb.getVelocityInLocalPoint(toBt(p - com)));
                // Slip and damping are relative to the ground, so a wheel resting on a moving body
                // sees no false speed.
                if (hit.body) v -= hit.body->pointVelocity(p);
                // Carries the sprung weight at the target position; spring and damper act about it.
                const SuspensionSpring& sp = w.suspensionSpring;
                double fs = st.sprungMass * std::max(0.0, -dot(g, up)) + sp.spring * (x - sp.targetPosition * L) -
                            sp.damper * dot(v, up);
                // The ground can push but not pull; a fast rebound would otherwise drag the body
                // down.
                fs = std::max(0.0, fs);
                Vec3 f0 = st.rotation * Vec3::forward();
                Vec3 fwd = (f0 - n * dot(f0, n)).normalized();
                Vec3 side = cross(n, fwd);
                in.load = fs;
                // A push at the patch also turns the body (roll, pitch, yaw), so the patch
                // gives way more easily than the sprung mass alone would.
                const double share = st.sprungMass > 0 ? st.sprungMass : b.mass / double(b.wheels.size());
                const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
                const Vec3 arm = p + up * w.forceAppPointDistance - com;
                auto patchMass = [&](Vec3 d) {
                    Vec3 rc = cross(arm, d);
                    double k = dot(rc, fromBt(invI * toBt(rc)));
                    // Effective mass along d: for body mass 1200, share 300 and k = 0.0005, 1 /
                    // (1/300 + 4 * 0.0005) = 187.5.
                    return 1.0 / (1.0 / share + (b.mass / share) * k);
                };
                in.massLong = patchMass(fwd);
                in.massLat = patchMass(side);
                in.vLong = dot(v, fwd);
                in.vLat = dot(v, side);
                const bool slow = std::abs(in.vLong) < kTyreStickSpeed && std::abs(in.vLat) < kTyreStickSpeed;
                if (!slow) st.sticking = false;
                else if (!st.sticking) st.sticking = true, st.stickAnchor = p;
                in.sticking = st.sticking;
                if (st.sticking) {
                    Vec3 e = p - st.stickAnchor;
                    in.stickLong = dot(e, fwd);
                    in.stickLat = dot(e, side);
                }
                TyreOutput out = solveTyre(in, st.angularVelocity);
                if (!out.stuck) st.sticking = false;
                st.angularVelocity = out.angularVelocity;
                Vec3 force = n * fs + fwd * out.forceLong + side * out.forceLat;
                Vec3 at = p + up * w.forceAppPointDistance;
                if (!body.isKinematic) rb.applyForce(toBt(force), toBt(at - com));
                // The equal and opposite push goes to a dynamic ground body, with the arm taken
                // from that body's own centre of mass.
                if (hit.body && !hit.body->isKinematic && hit.body->slot_) {
                    btRigidBody& ground = *bodies_[hit.body->slot_].rb;
                    ground.applyForce(toBt(-force), toBt(at) - ground.getWorldTransform().getOrigin());
                }
                st.grounded = true;
                st.hit = WheelHit{p, n, fwd, side, fs, out.forwardSlip, out.sidewaysSlip, hit.collider};
                st.compression = L > 0 ? std::clamp(x / L, 0.0, 1.0) : 1.0;
                st.center = anchor - up * std::clamp(hit.distance - R, 0.0, L);
            }
            // Wrapping keeps the angle small, so precision holds over long drives; fmod keeps the
            // sign, so reverse spin gives negative angles.
            st.spinAngle = std::fmod(st.spinAngle + st.angularVelocity * dt, 2.0 * kPi);
        }
    }
}

}  // namespace engine
