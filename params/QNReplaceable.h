#pragma once

/** The base of a process-wide service that tests may replace: getCurrent()
    is the instance installed with setCurrent(), else the service's own
    default, Service::getDefault(). setCurrent (nullptr) restores the default.
    The installed instance is not owned.
    Threading: as the service's own. */
template <typename Service>
class QNReplaceable
{
public:
    static Service& getCurrent()
    {
        Service* replacement = installed();
        return replacement != nullptr ? *replacement : Service::getDefault();
    }

    static void setCurrent (Service* replacement) noexcept { installed() = replacement; }

protected:
    ~QNReplaceable() = default;

private:
    static Service*& installed() noexcept
    {
        static Service* replacement = nullptr;
        return replacement;
    }
};
