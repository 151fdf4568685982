#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <type_traits>

/*  Wave-digital-filter elements with voltage waves: the port voltage is
    v = (a + b) / 2, a is the wave arriving from the parent, b the wave sent
    back to it. Trees are spelt out by their types (an adaptor is a template
    over its two children), so every pass over a tree is inlined straight-line
    code: no virtual call, no allocation, no lookup by name.

    Calling order per sample: reflected() of every subtree top (upward), the
    root's own computation, then incident() with the root's reflected wave
    (downward). A tree is never asked for incident() without reflected() first.

    Threading: a tree belongs to one thread at a time; it is built and restored
    on the constructing thread and then cycled on the audio thread only.
*/

/** DC resistance standing for an open circuit. */
inline constexpr double wdfOpenCircuit = 1e66;

/** DC resistance of two ports in series. */
inline double wdfSeriesDC (double x, double y) noexcept
{
    return std::min (wdfOpenCircuit, x + y);
}

/** DC resistance of two ports in parallel; an open port leaves the other one. */
inline double wdfParallelDC (double x, double y) noexcept
{
    if (x >= wdfOpenCircuit)
        return std::min (wdfOpenCircuit, y);
    if (y >= wdfOpenCircuit)
        return std::min (wdfOpenCircuit, x);
    return std::min (wdfOpenCircuit, x * y / (x + y));
}

/** The fields every element and adaptor shares. */
struct WDF
{
    WDF (const juce::String& elementName, double portResistance, double dcResistance)
        : R (portResistance), Rdc (std::min (dcResistance, wdfOpenCircuit)), G (1.0 / portResistance),
          name (elementName), halfG (0.5 / portResistance)
    {
    }

    /** Port voltage (a + b) / 2. */
    double voltage() const noexcept { return 0.5 * (a + b); }

    /** Restores a and b from the attributes "a" and "b" of e; other names are ignored. */
    void set_xml_status (const juce::XmlElement* e)
    {
        for (int i = 0; i < e->getNumAttributes(); ++i)
        {
            const auto& n = e->getAttributeName (i);
            if (n == "a")
                a = e->getAttributeValue (i).getDoubleValue();
            else if (n == "b")
                b = e->getAttributeValue (i).getDoubleValue();
        }
    }

    double R;          ///< port resistance
    double Rdc;        ///< DC resistance, wdfOpenCircuit when open
    double G;          ///< port conductance 1/R
    double a = 0.0;    ///< incident wave
    double b = 0.0;    ///< reflected wave
    juce::String name; ///< label in snapshot documents
    double halfG;      ///< 1/(2R)
};

/** A resistor: reflects 0. */
struct TerminatedResistor : WDF
{
    TerminatedResistor (double resistance, const juce::String& elementName)
        : WDF (elementName, resistance, resistance)
    {
    }

    double reflected() noexcept { return b; }
    void incident (double x) noexcept { a = x; }
    double calculateDCRes() noexcept { return Rdc; }
    template <typename F> void visit (F&& f) { f (static_cast<WDF&> (*this)); }
};

/** A capacitor (bilinear transform): R = T/(2C), reflects its previous incident wave.
    A negative capacitance gives a negative port resistance. */
struct TerminatedCapacitor : WDF
{
    TerminatedCapacitor (double capacitance, double samplePeriod, const juce::String& elementName)
        : WDF (elementName, samplePeriod / (2.0 * capacitance), wdfOpenCircuit), T (samplePeriod), C (capacitance)
    {
    }

    double reflected() noexcept
    {
        b = a;
        return b;
    }
    void incident (double x) noexcept { a = x; }
    double calculateDCRes() noexcept { return Rdc; }
    template <typename F> void visit (F&& f) { f (static_cast<WDF&> (*this)); }

    double T, C;
};

/** A voltage source Vs in series with R: reflects Vs. */
struct ResVoltageSource : WDF
{
    ResVoltageSource (double resistance, double sourceVoltage, const juce::String& elementName)
        : WDF (elementName, resistance, resistance), Vs (sourceVoltage)
    {
    }

    double reflected() noexcept
    {
        b = Vs;
        return b;
    }
    void incident (double x) noexcept { a = x; }
    double calculateDCRes() noexcept { return Rdc; }
    template <typename F> void visit (F&& f) { f (static_cast<WDF&> (*this)); }

    /** As WDF::set_xml_status, and "Vs" sets the source voltage. */
    void set_xml_status (const juce::XmlElement* e)
    {
        WDF::set_xml_status (e);
        if (e->hasAttribute ("Vs"))
            Vs = e->getDoubleAttribute ("Vs");
    }

    double Vs;
};

/** Common base of the two-port adaptors; it does not own its children. */
template <typename A, typename B>
struct Adaptor : WDF
{
    using Left = A;
    using Right = B;

    Adaptor (A* l, B* r, const juce::String& elementName, double portResistance, double dcResistance)
        : WDF (elementName, portResistance, dcResistance), left (l), right (r), gamma (l->R / (l->R + r->R))
    {
    }

    /** Restores a and b, then the left child from e's first child element and the
        right child from that element's next sibling, when there is one. Elements
        are matched by position; tags are not compared. */
    void set_xml_status (const juce::XmlElement* e)
    {
        WDF::set_xml_status (e);
        if (auto* first = e->getFirstChildElement())
        {
            left->set_xml_status (first);
            if (auto* second = first->getNextElement())
                right->set_xml_status (second);
        }
    }

    template <typename F> void visit (F&& f)
    {
        f (static_cast<WDF&> (*this));
        left->visit (f);
        right->visit (f);
    }

    A* left;
    B* right;
    double gamma; ///< R_left / (R_left + R_right)
};

/** Series adaptor: R = R_left + R_right. */
template <typename A, typename B>
struct Serie : Adaptor<A, B>
{
    Serie (A* l, B* r, const juce::String& elementName)
        : Adaptor<A, B> (l, r, elementName, l->R + r->R, wdfSeriesDC (l->Rdc, r->Rdc))
    {
    }

    double reflected() noexcept
    {
        const double bl = this->left->reflected();
        const double br = this->right->reflected();
        this->b = -(bl + br);
        return this->b;
    }

    void incident (double x) noexcept
    {
        this->a = x;
        const double bl = this->left->b, br = this->right->b;
        const double aL = bl - this->gamma * (x + bl + br);
        const double aR = -(x + aL);
        this->left->incident (aL);
        this->right->incident (aR);
    }

    double calculateDCRes() noexcept
    {
        const double l = this->left->calculateDCRes();
        this->Rdc = wdfSeriesDC (l, this->right->calculateDCRes());
        return this->Rdc;
    }
};

/** Parallel adaptor: R = R_left R_right / (R_left + R_right). */
template <typename A, typename B>
struct Parallel : Adaptor<A, B>
{
    Parallel (A* l, B* r, const juce::String& elementName)
        : Adaptor<A, B> (l, r, elementName, l->R * r->R / (l->R + r->R), wdfParallelDC (l->Rdc, r->Rdc))
    {
    }

    double reflected() noexcept
    {
        const double bl = this->left->reflected();
        const double br = this->right->reflected();
        this->b = bl + this->gamma * (br - bl);
        return this->b;
    }

    void incident (double x) noexcept
    {
        this->a = x;
        const double bl = this->left->b, br = this->right->b;
        const double aL = x + this->gamma * (br - bl);
        const double aR = aL - (br - bl);
        this->left->incident (aL);
        this->right->incident (aR);
    }

    double calculateDCRes() noexcept
    {
        const double l = this->left->calculateDCRes();
        this->Rdc = wdfParallelDC (l, this->right->calculateDCRes());
        return this->Rdc;
    }
};

/** The root of a tree with N ports. */
template <int N>
struct WDFRoot
{
    explicit WDFRoot (const juce::String& rootName) : name (rootName) {}

    double a[N] {};     ///< reflected waves of the subtrees
    double b[N] {};     ///< waves sent back into the subtrees
    double R[N] {};     ///< port resistances of the subtrees
    double Rdc[N] {};   ///< DC resistances of the subtrees
    juce::String name;
};

/** Ideal voltage source closing a one-port tree. */
struct IdealVoltageSource : WDFRoot<1>
{
    using WDFRoot<1>::WDFRoot;

    /** One sample: drives the tree with the source voltage Vs (up, reflect, down). */
    template <typename Tree>
    void process (Tree& tree, double Vs) noexcept
    {
        E2 = 2.0 * Vs;
        a[0] = tree.reflected();
        b[0] = E2 - a[0];
        tree.incident (b[0]);
    }

    double E2 = 0.0; ///< twice the source voltage
};
