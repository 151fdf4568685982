#include "QNGAudioPark.h"

#include <chrono>
#include <thread>

void QNGAudioPark::park() noexcept
{
    parks.fetch_add (1);
    // A callback that entered before the count rose finishes its block (at most one).
    while (inside.load())
        std::this_thread::sleep_for (std::chrono::microseconds (100));
}
