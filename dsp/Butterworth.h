#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

/** IIR filter design: Butterworth-derived low-pass, high-pass and band-pass
    filters with a resonance argument, made by the bilinear transform from an
    analog prototype and run as cascades of second-order sections in direct
    form II; plain and smoothed (gliding) filters over those designs; and a
    polynomial root finder (Laguerre's method).

    Threading: every object here belongs to one thread at a time. Designs
    compute in double precision and allocate nothing; only getPoleZeros()
    returns a vector. Handing new settings to a filter that the audio thread
    runs is the owner's job (see QNAmpFilter). */
namespace Dsp
{
using complex_t = std::complex<double>;

/** Pi in double precision. */
constexpr double doublePi = 3.1415926535897932384626433832795028841971;

/** The value used for a zero at infinity. */
inline complex_t infinity() noexcept { return { std::numeric_limits<double>::infinity(), 0.0 }; }

/** True for a value that stands for infinity. */
inline bool isInfinite (complex_t c) noexcept { return std::isinf (c.real()) || std::isinf (c.imag()); }

/** Two complex values. */
struct ComplexPair
{
    complex_t first {}, second {};
};

/** Two poles and two zeros: a conjugate pair (p, conj p), (z, conj z), or a
    single real pole (p, 0) with zero (z, 0), the second entries exactly 0. */
struct RootPair
{
    ComplexPair poles, zeros;

    /** True when this pair holds one real pole only. */
    bool isSinglePole() const noexcept { return poles.second == complex_t() && zeros.second == complex_t(); }
};

/** Kinds of filters. */
enum Kind
{
    kindLowPass,
    kindHighPass,
    kindBandPass,
    kindOther
};

/** Ids of the design parameters. */
enum ParamID
{
    idSampleRate = 0,
    idFrequency = 1,
    idQ = 2,
    idBandwidth = 4,
    idOrder = 7
};

//==============================================================================
/** Poles and zeros of a design, with the frequency (radians per sample) at
    which the gain is normalised and the gain wanted there. Holds up to 12
    poles (six pairs). */
class LayoutBase
{
public:
    /** Largest number of poles. */
    static constexpr int maxPoles = 12;

    /** Removes all poles; the gain frequency becomes 0 and the gain target 1. */
    void reset() noexcept;
    /** Number of poles. */
    int getNumPoles() const noexcept { return numPoles; }
    /** Number of pole pairs (a single pole counts as a pair). */
    int getNumPairs() const noexcept { return (numPoles + 1) / 2; }
    /** One pair. */
    const RootPair& operator[] (int pairIndex) const noexcept { return pairs[(size_t) pairIndex]; }

    /** Adds one real pole with its zero (the odd pole of a design). */
    void add (complex_t pole, complex_t zero) noexcept;
    /** Adds a pole and its conjugate with a zero and its conjugate. */
    void addPoleZeroConjugatePairs (complex_t pole, complex_t zero) noexcept;
    /** Adds two poles and two zeros as given. */
    void add (const ComplexPair& poles, const ComplexPair& zeros) noexcept;

    /** Angular frequency (radians per sample) at which the gain is normalised. */
    double gainFrequency = 0.0;
    /** Gain wanted at gainFrequency. */
    double gainTarget = 1.0;

private:
    int numPoles = 0;
    std::array<RootPair, maxPoles / 2> pairs {};
};

//==============================================================================
/** One second-order section: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), a0 = 1. */
struct Stage
{
    /** Coefficients; a0 is always 1 (the processing does not read it). */
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0, b0 = 1.0;

    /** Sets the coefficients from one pair of the layout. */
    void setRootPair (const RootPair& pair) noexcept;
};

/** A cascade of sections over storage that the derived class provides. */
class Cascade
{
public:
    /** Number of stages in use. */
    int getNumStages() const noexcept { return numStages; }
    /** One stage. */
    const Stage& operator[] (int index) const noexcept { return stageArray[index]; }
    /** The first stage (numStages entries follow). */
    const Stage* getStages() const noexcept { return stageArray; }
    /** The per-stage gain factor of the last layout. */
    double getScale() const noexcept { return scale; }

    /** Complex response at a frequency given as a fraction of the sample rate. */
    complex_t response (double normalizedFrequency) const noexcept;

    /** Builds the stages from a layout and normalises the gain at its gain
        frequency, spreading the correction evenly over the stages. */
    void setLayout (const LayoutBase& layout) noexcept;

protected:
    Cascade (Stage* storage, int capacity) noexcept : stageArray (storage), maxStages (capacity) {}
    Cascade (const Cascade&) = default;
    Cascade& operator= (const Cascade&) = default;

    Stage* stageArray;
    int maxStages;
    int numStages = 0;
    double scale = 1.0;
};

/** Direct form II state of one section. */
struct DirectFormII
{
    /** The two delay elements. */
    double s1 = 0.0, s2 = 0.0;

    /** Clears the state. */
    void reset() noexcept { s1 = s2 = 0.0; }
};

/** One direct form II section on x, in place: w = x - a1 s1 - a2 s2, less
    offset when TakeOffset (a cascade's first section takes its anti-denormal
    value there, the later ones nothing); x = b0 w + b1 s1 + b2 s2; the states
    move on. The step of every cascade loop here (CascadeStages::State::process,
    sectionStep), in lanes of type T (double, or SectionPair for two channels).
    Always inlined; vectors go by reference so that none crosses a call. */
template <bool TakeOffset, class T>
__attribute__ ((always_inline)) inline void directFormSection (T& x, const T& offset, const T& a1, const T& a2, const T& b0,
                                                               const T& b1, const T& b2, T& s1, T& s2) noexcept
{
    T w = x - a1 * s1 - a2 * s2;
    if constexpr (TakeOffset)
        w = w - offset;
    x = b0 * w + b1 * s1 + b2 * s2;
    s2 = s1;
    s1 = w;
}

/** Storage of the sections of a CascadeStages (a base, so that it exists before the cascade points at it). */
template <int MaxStages>
struct StageStorage
{
    std::array<Stage, MaxStages> stages {};
};

/** A cascade with room for MaxStages sections. */
template <int MaxStages>
class CascadeStages : private StageStorage<MaxStages>,
                      public Cascade
{
public:
    CascadeStages() noexcept : Cascade (this->stages.data(), MaxStages) {}
    CascadeStages (const CascadeStages& other) noexcept
        : StageStorage<MaxStages> (other), Cascade (other)
    {
        stageArray = this->stages.data();
    }
    CascadeStages& operator= (const CascadeStages& other) noexcept
    {
        StageStorage<MaxStages>::operator= (other);
        Cascade::operator= (other);
        stageArray = this->stages.data();
        return *this;
    }

    /** Processing state of one channel: per stage s1, s2, and the alternating
        tiny value (+-1e-8) fed to the first stage against denormals. */
    template <class StateType>
    class State
    {
    public:
        /** Room for this many stages. */
        static constexpr int maxStages = MaxStages;

        /** Clears s1 and s2 of every stage (the tiny value keeps its phase). */
        void reset() noexcept
        {
            for (auto& s : stageStates)
                s.reset();
        }

        /** One sample through the cascade's stages. */
        double process (double in, const Cascade& cascade) noexcept
        {
            const int n = cascade.getNumStages();
            if (n <= 0)
                return in;
            const Stage* st = cascade.getStages();
            double x = in;
            {
                auto& s = stageStates[0];
                directFormSection<true> (x, tiny, st[0].a1, st[0].a2, st[0].b0, st[0].b1, st[0].b2, s.s1, s.s2);
            }
            tiny = -tiny;
            for (int i = 1; i < n; ++i)
            {
                auto& s = stageStates[(size_t) i];
                directFormSection<false> (x, tiny, st[i].a1, st[i].a2, st[i].b0, st[i].b1, st[i].b2, s.s1, s.s2);
            }
            return x;
        }

        /** The per-stage states (MaxStages of them), for kernels that run several cascades side by side. */
        StateType* getStageStates() noexcept { return stageStates.data(); }
        /** The tiny value that the next sample feeds to the first stage. */
        double getTiny() const noexcept { return tiny; }
        /** Sets the tiny value (a kernel that ran samples hands its phase back). */
        void setTiny (double t) noexcept { tiny = t; }

    private:
        std::array<StateType, MaxStages> stageStates {};
        double tiny = 1.0e-8;
    };
};

//==============================================================================
/** The eight parameter values of a design, by position in its parameter table. */
struct Params
{
    /** The values by position. */
    double value[8] = {};

    /** One value by position (0..7). */
    double& operator[] (int index) noexcept { return value[index]; }
    /** One value by position (0..7). */
    const double& operator[] (int index) const noexcept { return value[index]; }
};

/** Description of one design parameter with its conversions between the
    native value, a 0..1 control value and text. */
class ParamInfo
{
public:
    /** A conversion between native and control values. */
    using ConvertFn = double (ParamInfo::*) (double) const;
    /** A conversion of a native value to text. */
    using TextFn = std::string (ParamInfo::*) (double) const;

    /** Not a valid parameter: throws std::logic_error ("invalid usage of ParamInfo"). */
    ParamInfo();
    /** A parameter with its range, default and conversions. */
    ParamInfo (int id, const char* label, const char* name, double minimum, double maximum, double defaultValue,
               ConvertFn toControl, ConvertFn toNative, TextFn toText) noexcept;

    /** The parameter id (ParamID). */
    int getId() const noexcept { return id; }
    /** Short label, such as "Fc". */
    const char* getLabel() const noexcept { return label; }
    /** Full name, such as "Cutoff Frequency". */
    const char* getName() const noexcept { return name; }
    /** Lower end of the range. */
    double getMin() const noexcept { return minimum; }
    /** Upper end of the range. */
    double getMax() const noexcept { return maximum; }
    /** Default native value. */
    double getDefaultValue() const noexcept { return defaultValue; }

    /** Native value to a 0..1 control value. */
    double toControlValue (double nativeValue) const { return (this->*toControl) (nativeValue); }
    /** 0..1 control value to the native value. */
    double toNativeValue (double controlValue) const { return (this->*toNative) (controlValue); }
    /** Native value as text. */
    std::string toString (double nativeValue) const { return (this->*toText) (nativeValue); }

    /** Integer: (v - min) / (max - min). */
    double Int_toControlValue (double v) const;
    /** Integer: floor(min + c (max - min) + 0.5). */
    double Int_toNativeValue (double c) const;
    /** Linear: (v - min) / (max - min). */
    double Real_toControlValue (double v) const;
    /** Linear: min + c (max - min). */
    double Real_toNativeValue (double c) const;
    /** Logarithmic (base 1.5) position of v in the range. */
    double Log_toControlValue (double v) const;
    /** Logarithmic (base 1.5) value at position c of the range. */
    double Log_toNativeValue (double c) const;
    /** Power of two: (log2 v - min) / (max - min). */
    double Pow2_toControlValue (double v) const;
    /** Power of two: 2^(min + c (max - min)). */
    double Pow2_toNativeValue (double c) const;
    /** The truncated value in decimal. */
    std::string Int_toString (double v) const;
    /** The truncated value followed by " Hz". */
    std::string Hz_toString (double v) const;
    /** Fixed notation with three decimals. */
    std::string Real_toString (double v) const;

    /** "Fs", "Sample Rate": 11025 .. 192000, default 44100. */
    static ParamInfo sampleRate();
    /** "Order": 1 .. maxOrder, default 2. */
    static ParamInfo order (int maxOrder);
    /** "Fc", "Cutoff Frequency": 10 .. 22040, default 2000. */
    static ParamInfo cutoffFrequency();
    /** "Fc", "Center Frequency": 10 .. 22040, default 2000. */
    static ParamInfo centerFrequency();
    /** "Q", "Resonance": 2^-4 .. 2^4, default 1. */
    static ParamInfo resonance();
    /** "BW", "Bandwidth (Hz)": 10 .. 22040, default 1720. */
    static ParamInfo bandwidthHz();

private:
    int id;
    const char* label;
    const char* name;
    double minimum, maximum, defaultValue;
    ConvertFn toControl, toNative;
    TextFn toText;
};

//==============================================================================
/** Analog-to-digital transforms (bilinear) into a digital layout. Frequencies
    are fractions of the sample rate. */
class CutoffPassTransform
{
public:
    /** Maps the prototype to a low-pass at fc: c -> (1 + c f) / (1 - c f), f = tan(pi fc);
        or to a high-pass: c -> -(1 + c f) / (1 - c f), f = 1 / tan(pi fc), with the gain
        frequency mirrored to pi minus the prototype's. */
    CutoffPassTransform (bool highPass, double fc, LayoutBase& digital, const LayoutBase& analog) noexcept;

private:
    complex_t transform (complex_t c) const noexcept;
    bool highPass;
    double f;
};

class BandPassTransform
{
public:
    /** Maps the prototype to a band-pass of width fw around fc (edges held inside (1e-8, pi - 1e-8) radians). */
    BandPassTransform (double fc, double fw, LayoutBase& digital, const LayoutBase& analog) noexcept;

    /** One analog pole or zero to its two digital ones. */
    ComplexPair transform (complex_t c) const noexcept;

    /** The band edges in radians per sample after clamping. */
    double lowerEdge = 0.0, upperEdge = 0.0;

private:
    double a = 0.0, b = 0.0;
};

//==============================================================================
/** Root finding by Laguerre's method on polynomials with complex coefficients
    a[0] + a[1] z + ... + a[degree] z^degree. */
class RootFinderBase
{
public:
    /** Finds one root starting from x; the root is returned in x and the
        number of iterations in iterations. Throws std::logic_error
        ("laguerre failed") after 80 iterations without convergence. */
    static void laguerre (int degree, complex_t* coefficients, complex_t& x, int& iterations);

    /** All roots of the polynomial held in coef() (degree from the argument):
        found with deflation, optionally polished against the undeflated
        polynomial and sorted by imaginary part, largest first. May throw as
        laguerre() does. */
    void solve (int degree, bool polish = true, bool doSort = true);

    /** The coefficients; fill degree + 1 of them before solve(). */
    complex_t* coef() noexcept { return coefficients; }
    /** The roots found by solve(). */
    complex_t* root() noexcept { return roots; }

protected:
    RootFinderBase (complex_t* coefficientStorage, complex_t* deflatedStorage, complex_t* rootStorage, int maxDegree) noexcept
        : coefficients (coefficientStorage), deflated (deflatedStorage), roots (rootStorage), capacity (maxDegree) {}

private:
    complex_t* coefficients;
    complex_t* deflated;
    complex_t* roots;
    int capacity;
};

/** Storage of a RootFinder (a base, so that it exists before the finder points at it). */
template <int MaxDegree>
struct RootStorage
{
    std::array<complex_t, MaxDegree + 1> coefficientArray {}, deflatedArray {};
    std::array<complex_t, MaxDegree> rootArray {};
};

/** A root finder with room for polynomials of degree up to MaxDegree. */
template <int MaxDegree>
class RootFinder : private RootStorage<MaxDegree>,
                   public RootFinderBase
{
public:
    RootFinder() noexcept
        : RootFinderBase (this->coefficientArray.data(), this->deflatedArray.data(), this->rootArray.data(), MaxDegree) {}
    RootFinder (const RootFinder&) = delete;
    RootFinder& operator= (const RootFinder&) = delete;
};

//==============================================================================
/** Common part of the digital designs: the digital layout and its analog prototype. */
class PoleFilterBase2
{
public:
    /** The digital layout's pairs. */
    std::vector<RootPair> getPoleZeros() const;
    /** The digital layout. */
    const LayoutBase& getDigitalLayout() const noexcept { return digital; }

protected:
    LayoutBase digital;
};

/** A design with its cascade of up to MaxStages sections. */
template <int MaxStages>
class PoleFilterBase : public PoleFilterBase2
{
public:
    /** Channel state type for this design's cascade. */
    template <class StateType>
    using State = typename CascadeStages<MaxStages>::template State<StateType>;

    /** The designed cascade. */
    const Cascade& getCascade() const noexcept { return cascade; }
    /** Complex response at a fraction of the sample rate. */
    complex_t response (double normalizedFrequency) const noexcept { return cascade.response (normalizedFrequency); }

protected:
    CascadeStages<MaxStages> cascade;
};

namespace Butterworth
{
/** The s-plane prototype with resonance: the first pole pair is placed by the
    resonance value, the others on the circle of radius sqrt 2. */
class AnalogLowPass : public LayoutBase
{
public:
    /** Designs the prototype for 1..12 poles; a resonance of 1 gives the pair (-1, +-1). */
    void design (int numPoles, double resonance) noexcept;

private:
    int designedPoles = -1;
    double designedResonance = 0.0;
};

/** Low-pass or high-pass from the prototype: the two differ only in the
    transform from the analog prototype to the digital filter. */
class CutoffPassBase : public PoleFilterBase<3>
{
public:
    /** Designs for an order (clamped to 1..maximum order), a rate, a cut-off and a
        resonance (clamped to 0.02..40). Cut-offs are kept inside (0, rate/2);
        a rate that is not positive leaves the previous design. */
    void setup (int order, double sampleRate, double cutoffFrequency, double resonance) noexcept;

protected:
    explicit CutoffPassBase (bool isHighPass) noexcept : highPass (isHighPass) {}

    int maxOrder = 6;

private:
    bool highPass;
    AnalogLowPass analog;
};

/** Low-pass from the prototype. */
class LowPassBase : public CutoffPassBase
{
public:
    LowPassBase() noexcept : CutoffPassBase (false) {}
};

/** High-pass from the prototype. */
class HighPassBase : public CutoffPassBase
{
public:
    HighPassBase() noexcept : CutoffPassBase (true) {}
};

/** Band-pass from the prototype (resonance fixed at 0.7071). */
class BandPassBase : public PoleFilterBase<6>
{
public:
    /** Designs for an order (clamped to 1..6), a rate, a centre frequency and a width in hertz. */
    void setup (int order, double sampleRate, double centerFrequency, double widthFrequency) noexcept;

private:
    AnalogLowPass analog;
};

namespace Design
{
    /** What a low-pass and a high-pass design of up to MaxOrder poles share:
        the parameters Fs, Order, Fc, Q. */
    template <class Base, int MaxOrder>
    struct CutoffPass : public Base
    {
        static_assert (MaxOrder >= 1 && MaxOrder <= 6);
        CutoffPass() noexcept { this->maxOrder = MaxOrder; }
        /** Four parameters. */
        static int getNumParams() { return 4; }
        /** The parameter table; positions above 3 throw std::logic_error. */
        static ParamInfo getParamInfo (int index)
        {
            switch (index)
            {
                case 0: return ParamInfo::sampleRate();
                case 1: return ParamInfo::order (MaxOrder);
                case 2: return ParamInfo::cutoffFrequency();
                case 3: return ParamInfo::resonance();
                default: return ParamInfo();
            }
        }
        /** Designs from a parameter set (Fs, Order, frequency, Q or bandwidth). */
        void applyParams (const Params& p) noexcept { this->setup ((int) p[1], p[0], p[2], p[3]); }
    };

    /** Butterworth low-pass of up to MaxOrder poles with parameters Fs, Order, Fc, Q. */
    template <int MaxOrder>
    struct LowPass : public CutoffPass<LowPassBase, MaxOrder>
    {
        /** The kind. */
        static Kind getKind() { return kindLowPass; }
        /** The design's name. */
        static const char* getName() { return "Butterworth Low Pass"; }
    };

    /** Butterworth high-pass of up to MaxOrder poles with parameters Fs, Order, Fc, Q. */
    template <int MaxOrder>
    struct HighPass : public CutoffPass<HighPassBase, MaxOrder>
    {
        /** The kind. */
        static Kind getKind() { return kindHighPass; }
        /** The design's name. */
        static const char* getName() { return "Butterworth High Pass"; }
    };

    /** Butterworth band-pass of up to MaxOrder prototype poles with parameters Fs, Order, Fc, BW. */
    template <int MaxOrder>
    struct BandPass : public BandPassBase
    {
        static_assert (MaxOrder == 6);
        /** The kind. */
        static Kind getKind() { return kindBandPass; }
        /** The design's name. */
        static const char* getName() { return "Butterworth Band Pass"; }
        /** Four parameters. */
        static int getNumParams() { return 4; }
        /** The parameter table; positions above 3 throw std::logic_error. */
        static ParamInfo getParamInfo (int index)
        {
            switch (index)
            {
                case 0: return ParamInfo::sampleRate();
                case 1: return ParamInfo::order (MaxOrder);
                case 2: return ParamInfo::centerFrequency();
                case 3: return ParamInfo::bandwidthHz();
                default: return ParamInfo();
            }
        }
        /** Designs from a parameter set (Fs, Order, frequency, Q or bandwidth). */
        void applyParams (const Params& p) noexcept { setup ((int) p[1], p[0], p[2], p[3]); }
    };
} // namespace Design
} // namespace Butterworth

//==============================================================================
/** A filter with parameters, of any design.

    Setting parameters stores them and calls doSetParams(). */
class Filter
{
public:
    virtual ~Filter() = default;
    /** The design's kind. */
    virtual Kind getKind() const = 0;
    /** The design's name. */
    virtual std::string getName() const = 0;
    /** Number of parameters of the design. */
    virtual int getNumParams() const = 0;
    /** One entry of the parameter table. */
    virtual ParamInfo getParamInfo (int index) const = 0;
    /** Poles and zeros of the main design (allocates; not for the audio thread). */
    virtual std::vector<RootPair> getPoleZeros() const = 0;
    /** Complex response of the main design at a fraction of the sample rate. */
    virtual complex_t response (double normalizedFrequency) const = 0;
    /** Number of channels with their own state. */
    virtual int getNumChannels() = 0;
    /** Clears the processing state of every channel. */
    virtual void reset() = 0;
    /** Filters every channel in place, each through its own state. */
    virtual void process (int numSamples, float* const* channels) = 0;
    /** The same in double precision. */
    virtual void process (int numSamples, double* const* channels) = 0;
    /** Filters one buffer through the first channel's state. */
    virtual void processMono (int numSamples, float* samples) = 0;
    /** One sample of the first two channels. */
    virtual void process (float& left, float& right) = 0;

    /** The parameter table's defaults. */
    Params getDefaultParams() const;
    /** The current parameters. */
    const Params& getParams() const noexcept { return params; }
    /** Position of the parameter with an id, -1 when the design has none. */
    int findParamId (int paramId) const;
    /** Stores the parameters and applies them. */
    void setParams (const Params& parameters);
    /** Sets one parameter by position and applies the whole set. */
    void setParam (int paramIndex, double nativeValue);

protected:
    virtual void doSetParams (const Params& parameters) = 0;

    Params params;
};

/** A filter that holds one design. */
template <class DesignClass>
class FilterDesignBase : public Filter
{
public:
    Kind getKind() const override { return DesignClass::getKind(); }
    std::string getName() const override { return DesignClass::getName(); }
    int getNumParams() const override { return DesignClass::getNumParams(); }
    ParamInfo getParamInfo (int index) const override { return DesignClass::getParamInfo (index); }
    std::vector<RootPair> getPoleZeros() const override { return design.getPoleZeros(); }
    complex_t response (double normalizedFrequency) const override { return design.response (normalizedFrequency); }

    /** The main design. */
    const DesignClass& getDesign() const noexcept { return design; }

protected:
    void doSetParams (const Params& parameters) override { design.applyParams (parameters); }

    DesignClass design;
};

/** Two doubles in one vector register: a lane per channel. */
typedef double SectionPair __attribute__ ((vector_size (16)));

/** One sample x through N direct form II sections, in place, their
    coefficients and states held by the caller in local arrays, in lanes of
    type T (double for one channel, SectionPair for two side by side): the
    sections of CascadeStages::State::process for a cascade of N stages, each
    through directFormSection. The first section also takes away tiny, whose
    sign then flips for the next sample. Always inlined, also into kernels
    built for wider vectors (AVX); x is passed by reference so that no vector
    crosses a call. */
template <int N, class T>
__attribute__ ((always_inline)) inline void sectionStep (T& x, T& tiny, const T (&a1)[N], const T (&a2)[N], const T (&b0)[N],
                                                         const T (&b1)[N], const T (&b2)[N], T (&s1)[N], T (&s2)[N]) noexcept
{
    directFormSection<true> (x, tiny, a1[0], a2[0], b0[0], b1[0], b2[0], s1[0], s2[0]);
    tiny = -tiny;
#pragma GCC unroll 8
    for (int k = 1; k < N; ++k)
        directFormSection<false> (x, tiny, a1[k], a2[k], b0[k], b1[k], b2[k], s1[k], s2[k]);
}

/** Loads two cascades side by side for sectionStep on SectionPair lanes: lane 0
    takes the coefficients of sa and the states of da, lane 1 those of sb and
    db, for the first N sections (sa and sb may be the same cascade). */
template <int N, class State>
__attribute__ ((always_inline)) inline void loadSectionPairs (const Stage* sa, const Stage* sb, const State* da, const State* db,
                                                              SectionPair (&a1)[N], SectionPair (&a2)[N], SectionPair (&b0)[N],
                                                              SectionPair (&b1)[N], SectionPair (&b2)[N], SectionPair (&s1)[N],
                                                              SectionPair (&s2)[N]) noexcept
{
    for (int k = 0; k < N; ++k)
    {
        a1[k] = SectionPair { sa[k].a1, sb[k].a1 };
        a2[k] = SectionPair { sa[k].a2, sb[k].a2 };
        b0[k] = SectionPair { sa[k].b0, sb[k].b0 };
        b1[k] = SectionPair { sa[k].b1, sb[k].b1 };
        b2[k] = SectionPair { sa[k].b2, sb[k].b2 };
        s1[k] = SectionPair { da[k].s1, db[k].s1 };
        s2[k] = SectionPair { da[k].s2, db[k].s2 };
    }
}

/** A design with one processing state per channel. */
template <class DesignClass, int Channels, class StateType>
class FilterDesign : public FilterDesignBase<DesignClass>
{
public:
    /** Processing state of one channel. */
    using ChannelState = typename DesignClass::template State<StateType>;

    int getNumChannels() override { return Channels; }

    void reset() override
    {
        for (auto& s : states)
            s.reset();
    }

    void process (int numSamples, float* const* channels) override
    {
        runChannels (numSamples, channels, this->design.getCascade());
    }

    void process (int numSamples, double* const* channels) override
    {
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = states[(size_t) c].process (channels[c][i], this->design.getCascade());
    }

    void processMono (int numSamples, float* samples) override
    {
        runBlock (numSamples, samples, states[0], this->design.getCascade());
    }

    /** The processing state of one channel (0 .. Channels - 1). */
    ChannelState& getChannelState (int channel) noexcept { return states[(size_t) channel]; }

    void process (float& left, float& right) override
    {
        const auto& cascade = this->design.getCascade();
        left = (float) states[0].process ((double) left, cascade);
        if constexpr (Channels > 1)
            right = (float) states[1].process ((double) right, cascade);
    }

protected:
    /** Every channel through its own state; two channels run in step. */
    void runChannels (int numSamples, float* const* channels, const Cascade& cascade) noexcept
    {
        if constexpr (Channels == 2)
        {
            if (channels[0] != channels[1])
            {
                switch (cascade.getNumStages())
                {
                    case 1: runPairStages<1> (numSamples, channels, cascade); return;
                    case 2: runPairStages<2> (numSamples, channels, cascade); return;
                    case 3: runPairStages<3> (numSamples, channels, cascade); return;
                    default: break;
                }
            }
        }
        for (int c = 0; c < Channels; ++c)
            runBlock (numSamples, channels[c], states[(size_t) c], cascade);
    }

    static void runBlock (int numSamples, float* samples, ChannelState& state, const Cascade& cascade) noexcept
    {
        switch (cascade.getNumStages())
        {
            case 1: runStages<1> (numSamples, samples, state, cascade); return;
            case 2: runStages<2> (numSamples, samples, state, cascade); return;
            case 3: runStages<3> (numSamples, samples, state, cascade); return;
            default: break;
        }
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float) state.process ((double) samples[i], cascade);
    }

    /** The per-sample loop of State::process for a cascade of N stages, its
        coefficients and states held in locals (the same arithmetic). */
    template <int N>
    static void runStages (int numSamples, float* samples, ChannelState& state, const Cascade& cascade) noexcept
    {
        if constexpr (N > ChannelState::maxStages)
        {
            for (int i = 0; i < numSamples; ++i)
                samples[i] = (float) state.process ((double) samples[i], cascade);
        }
        else
        {
            const Stage* st = cascade.getStages();
            auto* states = state.getStageStates();
            double a1[N], a2[N], b0[N], b1[N], b2[N], s1[N], s2[N];
            for (int k = 0; k < N; ++k)
            {
                a1[k] = st[k].a1;
                a2[k] = st[k].a2;
                b0[k] = st[k].b0;
                b1[k] = st[k].b1;
                b2[k] = st[k].b2;
                s1[k] = states[k].s1;
                s2[k] = states[k].s2;
            }
            double tiny = state.getTiny();
            for (int i = 0; i < numSamples; ++i)
            {
                double x = (double) samples[i];
                sectionStep<N> (x, tiny, a1, a2, b0, b1, b2, s1, s2);
                samples[i] = (float) x;
            }
            for (int k = 0; k < N; ++k)
            {
                states[k].s1 = s1[k];
                states[k].s2 = s2[k];
            }
            state.setTiny (tiny);
        }
    }

    /** runStages for both channels at once, each in one lane of a vector of
        two doubles. Each lane does the arithmetic of the one-channel loop (the
        same operations in the same order, its own state and tiny value), so
        each channel comes out as it would alone; the two recursions overlap
        instead of running one after the other. */
    template <int N>
    void runPairStages (int numSamples, float* const* channels, const Cascade& cascade) noexcept
    {
        if constexpr (N > ChannelState::maxStages)
        {
            for (int c = 0; c < Channels; ++c)
                runBlock (numSamples, channels[c], states[(size_t) c], cascade);
        }
        else
        {
            using Pair = SectionPair;
            const Stage* st = cascade.getStages();
            auto* left = states[0].getStageStates();
            auto* right = states[1].getStageStates();
            Pair a1[N], a2[N], b0[N], b1[N], b2[N], s1[N], s2[N];
            loadSectionPairs<N> (st, st, left, right, a1, a2, b0, b1, b2, s1, s2);
            Pair tiny { states[0].getTiny(), states[1].getTiny() };
            float* xl = channels[0];
            float* xr = channels[1];
            for (int i = 0; i < numSamples; ++i)
            {
                Pair x { (double) xl[i], (double) xr[i] };
                sectionStep<N> (x, tiny, a1, a2, b0, b1, b2, s1, s2);
                xl[i] = (float) x[0];
                xr[i] = (float) x[1];
            }
            for (int k = 0; k < N; ++k)
            {
                left[k].s1 = s1[k][0];
                left[k].s2 = s2[k][0];
                right[k].s1 = s1[k][1];
                right[k].s2 = s2[k][1];
            }
            states[0].setTiny (tiny[0]);
            states[1].setTiny (tiny[1]);
        }
    }

    std::array<ChannelState, (size_t) Channels> states {};
};

/** A design that glides from its old settings to new ones over a transition
    of a fixed number of samples, redesigning for every sample of the glide.
    The first setting takes effect at once. */
template <class DesignClass, int Channels, class StateType>
class SmoothedFilterDesign : public FilterDesign<DesignClass, Channels, StateType>
{
public:
    /** A filter whose glides last transitionSamples samples. */
    explicit SmoothedFilterDesign (int transitionSamples) noexcept : transitionLength (transitionSamples) {}

    /** Samples left in the running glide (0 when none runs, -1 before the first setting). */
    int getRemainingSamples() const noexcept { return remaining; }
    /** The design used by the current glide step. */
    const DesignClass& getTransitionDesign() const noexcept { return transitionDesign; }

    void process (int numSamples, float* const* channels) override
    {
        const int k = startGlide (numSamples);
        for (int i = 0; i < k; ++i)
        {
            stepGlide();
            for (int c = 0; c < Channels; ++c)
                channels[c][i] = (float) this->states[(size_t) c].process ((double) channels[c][i], transitionDesign.getCascade());
        }
        finishGlide (k);
        if (numSamples > k)
        {
            float* rest[Channels];
            for (int c = 0; c < Channels; ++c)
                rest[c] = channels[c] + k;
            this->runChannels (numSamples - k, rest, this->design.getCascade());
        }
    }

    using FilterDesign<DesignClass, Channels, StateType>::process;

    void processMono (int numSamples, float* samples) override
    {
        const int k = startGlide (numSamples);
        for (int i = 0; i < k; ++i)
        {
            stepGlide();
            samples[i] = (float) this->states[0].process ((double) samples[i], transitionDesign.getCascade());
        }
        finishGlide (k);
        if (numSamples > k)
            FilterDesign<DesignClass, Channels, StateType>::runBlock (numSamples - k, samples + k, this->states[0], this->design.getCascade());
    }

protected:
    void doSetParams (const Params& parameters) override
    {
        if (remaining < 0 || transitionLength <= 0)
        {
            remaining = 0;
            transitionParams = parameters;
            transitionDesign.applyParams (parameters);
        }
        else
        {
            remaining = transitionLength;
        }
        this->design.applyParams (parameters);
    }

private:
    int startGlide (int numSamples) noexcept
    {
        const int k = std::min (remaining, numSamples);
        if (k <= 0)
            return 0;
        const auto& target = this->params;
        for (int p = 0; p < 8; ++p)
            steps[p] = (target[p] - transitionParams[p]) / (double) remaining;
        return k;
    }

    void stepGlide() noexcept
    {
        for (int p = 0; p < 8; ++p)
            transitionParams[p] += steps[p];
        transitionDesign.applyParams (transitionParams);
    }

    void finishGlide (int k) noexcept
    {
        if (k <= 0)
            return;
        remaining -= k;
        if (remaining <= 0)
        {
            remaining = 0;
            transitionParams = this->params;
            transitionDesign.applyParams (transitionParams);
        }
    }

    int transitionLength;
    int remaining = -1;
    Params transitionParams;
    double steps[8] = {};
    DesignClass transitionDesign;
};

} // namespace Dsp
