#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

class interpolator3d_node;
class QNTriodeTableHandle;

/** Constants of Koren's triode model. */
struct params_TriodeK_struct
{
    double mu, Ex, Kg1, Kp, Kvb;
    double Rgk;   ///< grid-current resistance (ohms)
    double small; ///< a small constant
    double invMu, invKg1, invKp;
};

namespace params_triodek_model
{
    /** The model constants; entry 0 is the set every stage uses. */
    extern const params_TriodeK_struct array_params_triodek_struct[1];
}

/** One table region: minimum, maximum and step of the cathode, plate and grid incident waves. */
struct wdf_variables_ranges_of_triodecc
{
    float kMin, kMax, kStep;
    float pMin, pMax, pStep;
    float gMin, gMax, gStep;
};

/** Finds the tube current and port voltages of a common-cathode triode for three
    incident waves (grid, cathode, plate) and port resistances, by Newton's
    method, without and with grid current. The current i carries the sign of the
    plate port: Vp = a_p + Rp i, so i = -Ip where the tube conducts.

    Threading: one thread at a time (the audio thread while processing, or the
    thread that builds a table). It never allocates after construction. The
    table slot is read by the audio thread through an atomic pointer. */
class triodecc_ip_solver
{
public:
    triodecc_ip_solver (const params_TriodeK_struct* constants, std::vector<double> portResistances,
                        const juce::String& solverName);

    /** Newton solve with the grid open. True when converged; on failure i = 0.001. */
    bool solve_ip_without_grid_current (const double* waves) noexcept;
    /** Newton solve with grid current (Vgamma in series with Rgk). On failure every
        port voltage equals its incident wave and i = 0. */
    bool solve_ip_with_grid_current (const double* waves) noexcept;

    /** The value a table stores for these waves: the plain solution when it converges
        with Vg - Vk <= Vgamma, else the grid-current solution, else 1.0. The port
        voltages of the chosen solution are left in Vg, Vk, Vp (the incident waves
        when neither converged). */
    double solveForTable (const double* waves) noexcept;

    /** Solves a whole table (cathode outermost, grid innermost) into the lookup-table
        byte format. shouldStop is polled once per grid row; when it answers true the
        build ends and false is returned. */
    bool export_table (const std::vector<wdf_variables_ranges_of_triodecc>& ranges, juce::MemoryBlock& out,
                       const std::function<bool()>& shouldStop = {});

    /** Attaches the shared table slot (on the constructing thread, before processing). */
    void attachTable (std::shared_ptr<QNTriodeTableHandle> slot) { tableSlot = std::move (slot); }
    /** The published table, or nullptr while there is none. Audio thread. */
    const interpolator3d_node* table() const noexcept;
    /** The attached slot (may be empty). */
    const std::shared_ptr<QNTriodeTableHandle>& getTableSlot() const noexcept { return tableSlot; }

    juce::String name;
    const params_TriodeK_struct* params;
    double Rg, Rk, Rp;
    double Vgamma = 0.3856237167599589;
    double exOverKg1;
    double invMu;
    // precomputed circuit terms, d = 1/(Rg + Rgk + Rk)
    double invRg, d, RkPlusRp, RgRgkD, gridSlopeVpk, RgD, RgkRkD, minusRkRgD;

    double Vg = 0.0, Ig = 0.0, Vk = 0.0, Vp = 0.0;
    double i = 0.0; ///< last solved current, the start of the next solve
    int maxIterations = 20;
    int lastIterations = 0; ///< Newton steps of the last solve

private:
    /** Residual f and slope f' of Koren's equations at Vgk, Vpk. */
    inline void koren (double Vgk, double Vpk, double gVgk, double gVpk, double& f, double& fp) const noexcept;
    /** Newton steps on i: place (i) sets the port voltages for a current, gVgk and gVpk
        are the slopes of Vgk and Vpk against it. On convergence the voltages are placed
        for the final current and true is returned; lastIterations counts the steps. */
    template <typename Place>
    bool newton (Place&& place, double gVgk, double gVpk) noexcept;

    std::shared_ptr<QNTriodeTableHandle> tableSlot;
};
