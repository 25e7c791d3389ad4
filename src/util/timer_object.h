// The job of a ThreadTimer: exactly two slots. No virtual destructor (it
// would take a slot): targets are owned by shared pointers made for the
// concrete class, which destroy the concrete object.
#pragma once

namespace lxappaware {

class TimerObject {
public:
    virtual void onTimerEvent() = 0;       // slot 0: after every period
    virtual void onTimerEventForce() = 0;  // slot 1: once, first on the thread
protected:
    ~TimerObject() = default;
};

}  // namespace lxappaware
