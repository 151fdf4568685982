#pragma once

#include <cstddef>
#include <ostream>
#include <string>

/** A read-only reference to a name that something longer-lived owns (a sample
    refers to its group's and its database's names this way instead of holding
    copies: thousands of samples share a handful of names).

    Reads as the std::string it refers to; a default one reads as the empty
    string. The owner of the string must outlive every reference to it. */
class QNNameRef
{
public:
    QNNameRef() = default;
    /** Refers to name, which must outlive this reference. */
    explicit QNNameRef (const std::string& name) noexcept : text (&name) {}
    QNNameRef (std::string&&) = delete;

    const std::string& str() const noexcept { return text != nullptr ? *text : none(); }
    operator const std::string&() const noexcept { return str(); }
    bool empty() const noexcept { return str().empty(); }

    friend bool operator== (const QNNameRef& a, const std::string& b) { return a.str() == b; }
    friend bool operator== (const QNNameRef& a, const char* b) { return a.str() == b; }
    friend bool operator!= (const QNNameRef& a, const std::string& b) { return a.str() != b; }
    friend bool operator!= (const QNNameRef& a, const char* b) { return a.str() != b; }
    friend std::ostream& operator<< (std::ostream& out, const QNNameRef& name) { return out << name.str(); }

private:
    static const std::string& none() noexcept
    {
        static const std::string nothing;
        return nothing;
    }

    const std::string* text = nullptr;
};
