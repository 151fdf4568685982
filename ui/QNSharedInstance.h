#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

/** The one process-wide instance of T, built on the first call of get() and
    destroyed with JUCE's other shut-down objects, before the GUI layer goes
    away (juce::DeletedAtShutdown). Loading the library builds nothing; a later
    get() after the shut-down builds a fresh instance.

    Threading: get() belongs to the message thread; concurrent first calls
    still build one instance. */
template <typename T>
class QNSharedInstance : private juce::DeletedAtShutdown
{
public:
    static T& get()
    {
        std::lock_guard<std::recursive_mutex> lock (mutex());
        if (holder() == nullptr)
            new QNSharedInstance();
        return *holder()->object;
    }

    /** True while the instance exists. */
    static bool exists()
    {
        std::lock_guard<std::recursive_mutex> lock (mutex());
        return holder() != nullptr;
    }

    /** Destroys the instance now (it is rebuilt by the next get()). */
    static void release()
    {
        std::lock_guard<std::recursive_mutex> lock (mutex());
        delete holder();
    }

    ~QNSharedInstance() override
    {
        std::lock_guard<std::recursive_mutex> lock (mutex());
        object.reset();
        holder() = nullptr;
    }

private:
    QNSharedInstance()
    {
        // Registered before the object is built, so a T whose constructor
        // asks for another shared instance sees itself as existing.
        holder() = this;
        object = std::make_unique<T>();
    }

    static QNSharedInstance*& holder()
    {
        static QNSharedInstance* instance = nullptr;
        return instance;
    }

    static std::recursive_mutex& mutex()
    {
        static std::recursive_mutex m;
        return m;
    }

    std::unique_ptr<T> object;
};
