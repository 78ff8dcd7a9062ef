#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// What the editor benchmarks share. At 60 ticks a second, a tick of t microseconds costs
// t x 0.006 percent of one core.
namespace ui_bench
{
/** Draws the component and its children into the canvas, as its window would. */
inline void draw (juce::Component& component, juce::Image& canvas)
{
    juce::Graphics g (canvas);
    component.paintEntireComponent (g, false);
}

/** The meters' inputs at one step of a sweep over both whole scales: a gain reduction from 0
    to -22 dB and a linear level from -60 dB up to 0 dB, a new frame of each meter at every
    step. */
struct MeterSweep
{
    static constexpr int kSteps = 128;

    float reductionDb;
    float level;

    static MeterSweep at (int step)
    {
        const float t = static_cast<float> (step % kSteps) / static_cast<float> (kSteps);
        return {-22.0f * t, std::pow (10.0f, (t - 1.0f) * 3.0f)};
    }
};

/** One display tick per iteration, the meters moving at every tick. One sweep runs before the
    measurement, so every frame is decoded already, as in an editor open a while.
    tick (MeterSweep) feeds the meters and runs the tick (and the repaint, if measured). */
template <typename Tick>
void measureTicks (benchmark::State& state, Tick tick)
{
    int step = 0;
    auto next = [&]
    {
        step = (step + 1) % MeterSweep::kSteps;
        tick (MeterSweep::at (step));
    };
    for (int i = 0; i < MeterSweep::kSteps; ++i)
        next ();
    for (auto _ : state)
        next ();
}
} // namespace ui_bench
