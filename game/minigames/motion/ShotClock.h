#pragma once
// The clock of a slung projectile's throws, for answers judged by where a throw ends: a new
// shot while the projectile waits starts a flight, a flight past its time is a miss, and a
// throw that ended brings the projectile back after a delay. Shots taken while it is away
// start nothing: the projectile is not in the sling then.

namespace InGame {

class ShotClock {
public:
    enum class Phase { waiting, flying, resetting };

    Phase phase() const { return phase_; }
    // Shots taken before the answer started count nothing.
    void Start(int shotsTaken) { shotsSeen_ = shotsTaken; }
    bool IsNewShot(int shotsTaken) const { return shotsTaken != shotsSeen_; }

    // Notes a new shot; true while the flight has lasted longer than `missAfter` seconds.
    bool Tick(int shotsTaken, double now, float missAfter) {
        if (IsNewShot(shotsTaken)) {
            shotsSeen_ = shotsTaken;
            if (phase_ == Phase::waiting) {
                phase_ = Phase::flying;
                shotAt_ = now;
            }
        }
        return phase_ == Phase::flying && now - shotAt_ > missAfter;
    }
    void End(double now) {
        phase_ = Phase::resetting;
        endedAt_ = now;
    }
    // True once, when the projectile is due back; from then on the clock waits for a shot.
    bool BackDue(double now, float resetDelay) {
        if (phase_ != Phase::resetting || now - endedAt_ < resetDelay) return false;
        phase_ = Phase::waiting;
        return true;
    }

private:
    Phase phase_ = Phase::waiting;
    int shotsSeen_ = 0;
    double shotAt_ = 0, endedAt_ = 0;
};

}  // namespace InGame
