/*
 * Stores float buffers as 32-bit WAV files and loads whole files back into memory through JUCE's
 * WAV format.
 */
#include "WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

bool WavFiles::write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // JUCE opens an existing file for appending, so old contents must go first.
    file.deleteFile ();
    auto stream = file.createOutputStream ();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get (), sampleRate, static_cast<unsigned int> (audio.getNumChannels ()), 32, {}, 0));
    // Without a writer the stream still belongs to the unique_ptr, which frees it on return.
    if (writer == nullptr)
        return false;

    stream.release (); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples ());
}

juce::AudioBuffer<float> WavFiles::read (const juce::File& file, double* sampleRate)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true flag has it deleted if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file.createInputStream ().release (), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels),
                                    static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples (), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return audio;
}
