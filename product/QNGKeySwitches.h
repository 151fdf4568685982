#pragma once

#include "QNCtrlMsg.h"

class QNGLocalCtrlModule;

/** The key switches of the guitar's control module: articulation keys
    (24 to 30), noise keys, repeat keys and the toggle keys that switch rows
    (89 to 107).

    Threading: audio thread, as its module. */
class QNGKeySwitches
{
public:
    explicit QNGKeySwitches (QNGLocalCtrlModule& module) noexcept : ctrl (module) {}

    /** Plays a key switch; a noise key leaves its note in msg. */
    void keySwitch (int key, int velocity, QNCtrlMsg& msg);
    /** Fills msg with a processed noise note of a group (not chokable). */
    static void noiseNote (QNCtrlMsg& msg, int group, int velocity);

private:
    void sioKey (int velocity);
    void legatoKey (int key, int velocity);
    void repeatKeyOn (int velocity);

private:
    QNGLocalCtrlModule& ctrl;
};
