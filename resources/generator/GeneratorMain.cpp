// Draws every embedded image of the four editors at its exact pixel size, from the list
// that the build writes, and one contact sheet per bundle for reviewing them.
//
//   quorrin_artwork_generator --manifest <list> --font <ttf> --out <dir> --sheets <dir>

#include "ArtworkManifest.h"
#include "ArtworkRenderer.h"
#include "CaptionFont.h"
#include "ContactSheet.h"
#include "PngEncoder.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

namespace
{
juce::String argumentAfter (int argc, char** argv, const char* flag)
{
    // Stops one short of the end, so a flag in last place has no value and gives an empty string.
    // The first match wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == flag)
            return argv[i + 1];
    return {};
}

// A plain write: the build owns these files, so there is no need for the framework's
// write-to-temporary-and-rename, which costs more than the drawing.
bool writeFile (const juce::MemoryBlock& bytes, const juce::File& file)
{
    // Tested before opening, because "wb" would already have emptied an existing file.
    if (bytes.getSize () == 0)
        return false;
    std::FILE* out = std::fopen (file.getFullPathName ().toRawUTF8 (), "wb");
    if (out == nullptr)
        return false;
    const bool complete = std::fwrite (bytes.getData (), 1, bytes.getSize (), out) == bytes.getSize ();
    // The close comes first in the expression so that it also runs after a short write. Its result
    // counts too, since buffered bytes may not reach the disk until then.
    return std::fclose (out) == 0 && complete;
}
} // namespace

int main (int argc, char** argv)
{
    const auto started = juce::Time::getMillisecondCounterHiRes ();
    const juce::File manifestFile (argumentAfter (argc, argv, "--manifest"));
    const juce::File fontFile (argumentAfter (argc, argv, "--font"));
    const juce::File outDir (argumentAfter (argc, argv, "--out"));
    const juce::String sheetsArg = argumentAfter (argc, argv, "--sheets");

    // `--sheets` is not checked here because it is optional. Wrong arguments exit with 2, later
    // failures with 1.
    if (!manifestFile.existsAsFile () || !fontFile.existsAsFile () || outDir == juce::File ())
    {
        std::cerr << "usage: quorrin_artwork_generator --manifest <list> --font <ttf> --out <dir> [--sheets "
                     "<dir>]\n";
        return 2;
    }
    if (!CaptionFont::load (fontFile))
    {
        std::cerr << "cannot load font " << fontFile.getFullPathName () << "\n";
        return 1;
    }

    std::vector<ArtworkItem> items;
    juce::String error;
    if (!ArtworkManifest::read (manifestFile, items, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    // Bundles share many pictures at equal sizes: each is drawn and encoded once, on a few
    // threads, and written wherever it is used.
    struct Picture
    {
        // The first manifest item with this picture key stands for the others that share it. It
        // points into `items`, which must not change from here on.
        const ArtworkItem* item = nullptr;
        std::vector<juce::File> destinations;
        juce::Image image;
        bool written = false;
    };
    std::map<juce::String, std::size_t> pictureIndex;
    std::vector<Picture> pictures;
    for (const auto& item : items)
    {
        // An existing key keeps its index, and a new one gets the index of the picture about to be
        // appended. Keys A, B, A give 0, 1, 0, so picture 0 ends up with two destinations.
        const auto [entry, isNew] = pictureIndex.emplace (item.pictureKey (), pictures.size ());
        if (isNew)
            pictures.push_back ({&item, {}, {}, false});
        const auto folder = outDir.getChildFile (item.bundle);
        folder.createDirectory ();
        pictures[entry->second].destinations.push_back (folder.getChildFile (item.fileName));
    }

    // Each increment hands out a different index, so a picture is handled by one thread and its
    // fields need no lock. The vector must not grow while the threads run.
    std::atomic<std::size_t> next{0};
    auto work = [&]
    {
        for (std::size_t i = next++; i < pictures.size (); i = next++)
        {
            auto& picture = pictures[i];
            picture.image = ArtworkRenderer::render (*picture.item);
            // A picture that is missing or has the wrong size is skipped with `written` still
            // false. The failure is reported after the threads have joined.
            if (!picture.image.isValid () || picture.image.getWidth () != picture.item->width ||
                picture.image.getHeight () != picture.item->height)
                continue;
            const auto png = PngEncoder::encode (picture.image);
            picture.written = true;
            // writeFile stands first in the condition so that the remaining destinations are still
            // written after a failure, while one failure keeps the result false.
            for (const auto& destination : picture.destinations)
                picture.written = writeFile (png, destination) && picture.written;
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, and the lower limit turns that
    // into 1. The main thread counts as one of them, so 3 means two extra threads.
    const unsigned threadCount = juce::jlimit (1u, 3u, std::thread::hardware_concurrency ());
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i)
        threads.emplace_back (work);
    work ();
    // `written` and `image` may be read from here on, because joining makes the work of the
    // threads visible to this one.
    for (auto& thread : threads)
        thread.join ();

    std::map<juce::String, std::vector<ContactSheet::Entry>> sheets;
    // Keeps the bundles in the order of their first appearance, since the map sorts them by name.
    std::vector<juce::String> bundleOrder;
    for (const auto& item : items)
    {
        const auto& picture = pictures[pictureIndex[item.pictureKey ()]];
        if (!picture.written)
        {
            std::cerr << "cannot draw or write " << item.fileName << " (style " << item.style << ")\n";
            return 1;
        }
        if (sheets.find (item.bundle) == sheets.end ())
            bundleOrder.push_back (item.bundle);
        // juce::Image shares its pixels by reference count, so a picture used by several bundles
        // is not duplicated in memory.
        sheets[item.bundle].push_back ({&item, picture.image});
    }

    const auto written = juce::Time::getMillisecondCounterHiRes ();

    if (sheetsArg.isNotEmpty ())
    {
        const juce::File sheetsDir (sheetsArg);
        // Starts from the result of creating the folder. The threads can only turn it to false, so
        // a later success cannot hide an earlier failure.
        std::atomic<bool> sheetsWritten{sheetsDir.createDirectory ().wasOk ()};
        std::vector<std::thread> sheetThreads;
        for (const auto& bundle : bundleOrder)
            sheetThreads.emplace_back (
                [&, bundle]
                {
                    // Uses `at` because it never inserts, so the threads can read the map at the
                    // same time. The captured references stay valid because the threads are joined
                    // before these variables go out of scope.
                    if (!writeFile (PngEncoder::encode (ContactSheet::make (bundle, sheets.at (bundle))),
                                    sheetsDir.getChildFile (bundle + ".png")))
                        sheetsWritten = false;
                });
        for (auto& thread : sheetThreads)
            thread.join ();
        if (!sheetsWritten)
        {
            std::cerr << "cannot write the contact sheets\n";
            return 1;
        }
    }

    // Takes milliseconds: a span of 1534 prints as "1.53 s".
    const auto seconds = [] (double from, double to)
    { return juce::String ((to - from) / 1000.0, 2) + " s"; };
    const auto finished = juce::Time::getMillisecondCounterHiRes ();
    std::cout << "drew " << pictures.size () << " pictures for " << items.size () << " files in "
              << seconds (started, finished) << " (drawing and writing " << seconds (started, written)
              << ", contact sheets " << seconds (written, finished) << ")\n";
    return 0;
}
