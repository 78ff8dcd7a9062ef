#pragma once

#include "Filter.h"

#include <array>

namespace gin
{
/** A fixed bank of filter sections applied one after another to the same buffer.

    [audio thread] getFilter, reset, process. [prepare thread] setSampleRate, setNumChannels.
*/
class EQ
{
public:
    static constexpr int kNumFilters = 3;

    EQ () = default;

    Filter& getFilter (int index) noexcept { return filters[(size_t) index]; }
    const Filter& getFilter (int index) const noexcept { return filters[(size_t) index]; }
    int getNumFilters () const noexcept { return kNumFilters; }

    void setSampleRate (double sampleRate) noexcept;
    void setNumChannels (int numChannels);
    void reset () noexcept;

    /** Runs every filter whose type is not none, in index order. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    std::array<Filter, kNumFilters> filters;
};
} // namespace gin
