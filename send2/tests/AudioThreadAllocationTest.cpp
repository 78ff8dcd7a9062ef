// The audio path must not allocate: this executable replaces the global allocation
// functions and counts every call made while the flag is up.
#include "SendTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc ();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    const auto rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc (a, rounded == 0 ? a : rounded))
        return p;
    throw std::bad_alloc ();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

using namespace send_test;

TEST (AudioThreadAllocation, ProcessAndBypassAllocateNothingAfterPreparation)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScopedObjects objects;
    ScopedClocks clocks;

    // The counter itself works.
    allocations = 0;
    counting = true;
    delete new int (3);
    counting = false;
    ASSERT_EQ (allocations.load (), 1);

    for (bool pre : {false, true})
    {
        QuorrinSendAudioProcessor p;
        FixedPlayHead head;
        p.setPlayHead (&head);
        p.adoptLookaheadMs (50, "test");
        setValue (p, "compEnabled", 1.0f);
        setValue (p, "eqEnabled", 1.0f);
        setValue (p, "preProcess", pre ? 1.0f : 0.0f);
        setValue (p, "gate", -40.0f);
        setValue (p, "peakGain", 6.0f);
        prepare (p, 48000.0, 512);

        juce::AudioBuffer<float> big (2, 512), small (2, 64);
        juce::MidiBuffer midi;
        allocations = 0;
        counting = true;
        for (int i = 0; i < 400; ++i)
        {
            auto& b = i % 3 == 0 ? small : big;
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < b.getNumSamples (); ++s)
                    b.setSample (ch, s, 0.5f * std::sin (0.01f * (float) (i * 512 + s)));
            head.position += b.getNumSamples ();
            if (i % 50 == 49)
                p.processBlockBypassed (b, midi);
            else
                p.processBlock (b, midi);
        }
        counting = false;
        EXPECT_EQ (allocations.load (), 0) << "preProcess " << pre;
        EXPECT_GT (p.getBus ().getSegment ()->buses[0].writeCount.load (), 300u);
        p.setPlayHead (nullptr);
    }
}
