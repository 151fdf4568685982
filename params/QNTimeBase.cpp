/*
 * Adds an offset from the environment, parsed once, to JUCE's millisecond counters.
 */
#include "QNTimeBase.h"

#include <cerrno>
#include <cstdlib>

juce::int64 QNTimeBase::parseOffset (const char* text) noexcept
{
    // strtoll would skip leading spaces and take a sign, so the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9')
        return 0;
    // strtoll sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll (text, &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0')
        return 0;
    return (juce::int64) value;
}

juce::int64 QNTimeBase::offsetMs() noexcept
{
    static const juce::int64 offset = parseOffset (std::getenv ("ORVO_TEST_CLOCK_OFFSET_MS"));
    return offset;
}

double QNTimeBase::nowMs() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() + (double) offsetMs();
}

juce::uint32 QNTimeBase::counterMs() noexcept
{
    // Both terms wrap together: the counter plus the offset, modulo 2^32.
    return juce::Time::getMillisecondCounter() + (juce::uint32) (juce::uint64) offsetMs();
}
