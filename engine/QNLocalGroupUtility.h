#pragma once

/** Which sample groups follow the pitch bend and the modulation wheel.
    Stateless; any thread. */
class QNLocalGroupUtility
{
public:
    /** False for the noise and effect groups, true for every other id. */
    static bool respondsToBend (int group) noexcept { return ! isNoise (group); }
    /** False for the noise and effect groups, true for every other id. */
    static bool respondsToMod (int group) noexcept { return ! isNoise (group); }

private:
    static bool isNoise (int g) noexcept
    {
        switch (g)
        {
            case 0: case 37: case 44: case 45: case 46: case 59:
            case 66: case 67: case 68: case 69: case 70: case 83: case 84:
                return true;
            default:
                return false;
        }
    }
};
