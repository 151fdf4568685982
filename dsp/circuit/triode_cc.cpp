#include "triode_cc.h"

#include <algorithm>
#include <cmath>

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
    std::copy (a, a + 3, restWaves);
    hasRest = true;
    biasOf = nullptr;
    tableBias = 0.0;
}

void triode_cc::measureTableBias (const interpolator3d_node* tree) noexcept
{
    biasOf = tree;
    tableBias = 0.0;
    if (tree == nullptr || ! hasRest)
        return;
    // The solver's state is the running one: keep it, and the cursor's place.
    const double i = solver.i, vg = solver.Vg, vk = solver.Vk, vp = solver.Vp, ig = solver.Ig;
    const auto place = cursor;
    const double solved = solver.solveForTable (restWaves);
    double looked = 0.0;
    // 1.0 is the solver's "no solution" (a plate current of an ampere).
    if (tree->lookup (restWaves[1], restWaves[2], restWaves[0], cursor, looked) && std::isfinite (solved) && solved != 1.0)
        tableBias = solved - looked;
    solver.i = i, solver.Vg = vg, solver.Vk = vk, solver.Vp = vp, solver.Ig = ig;
    cursor = place;
}
