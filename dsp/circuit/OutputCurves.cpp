#include "OutputCurves.h"

#include "QNAmpUtility.h"

namespace
{
    QNLookupTable makeCurve (float X, float k, std::initializer_list<std::pair<float, float>> points)
    {
        AmpUtilities::PivotPointCollection c (0.0f, X, 0.0f, X, 0.05f, X * k);
        for (auto p : points)
            c.addPoint (p);
        return *c.genLKTableV1();
    }
} // namespace

const MesaDouble3CH::OutputCurves& MesaDouble3CH::OutputCurves::get()
{
    static const OutputCurves curves {
        makeCurve (30.0f, 1.0f, { { 0.0f, 0.0f }, { 15.0f, 15.0f }, { 30.0f, 21.0f } }),
        makeCurve (30.0f, 1.0f, { { 0.0f, 0.0f }, { 3.0f, 3.0f }, { 30.0f, 4.0f } }),
        makeCurve (100.0f, 1.0f, { { 0.0f, 0.0f }, { 80.0f, 80.0f }, { 100.0f, 88.0f } }),
        makeCurve (150.0f, 0.5f, { { 0.0f, 0.0f }, { 100.0f, 100.0f }, { 150.0f, 112.0f } }),
        makeCurve (65.0f, 1.0f, { { 0.0f, 0.0f }, { 1.5f, 1.5f }, { 65.0f, 3.1f } }),
        makeCurve (165.0f, 1.0f, { { 0.0f, 0.0f }, { 80.0f, 80.0f }, { 165.0f, 140.0f } }),
        makeCurve (15.0f, 1.0f, { { 0.0f, 0.0f }, { 3.5f, 3.5f }, { 15.0f, 10.0f } }),
        makeCurve (4.0f, 1.0f, { { 0.0f, 0.0f }, { 2.4f, 2.4f }, { 4.0f, 2.4f } }),
    };
    return curves;
}
