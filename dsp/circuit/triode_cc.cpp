#include "triode_cc.h"

triode_cc::triode_cc (triodecc_ip_solver& s, std::initializer_list<const WDF*> subtrees, const juce::String& triodeName)
    : WDFRoot<3> (triodeName), solver (s)
{
    jassert (subtrees.size() == 3);
    int n = 0;
    for (const auto* t : subtrees)
    {
        R[n] = t->R;
        Rdc[n] = t->Rdc;
        ++n;
    }
}

void triode_cc::set_xml_status (const juce::XmlElement* e)
{
    for (int n = 0; n < e->getNumAttributes(); ++n)
    {
        const auto& attr = e->getAttributeName (n);
        if (attr.length() < 2)
            continue;
        const auto kind = attr[0], port = attr[1];
        const int index = port == 'g' ? 0 : port == 'k' ? 1 : port == 'p' ? 2 : -1;
        if (index < 0 || (kind != 'a' && kind != 'b'))
            continue;
        (kind == 'a' ? a : b)[index] = e->getAttributeValue (n).getDoubleValue();
    }
    // The plate port current of the restored waves: (b - a) / (2 Rp).
    solver.i = (b[2] - a[2]) * 0.5 / R[2];
}
