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
#include <iostream>
#include <map>
#include <thread>

namespace
{
juce::String argumentAfter (int argc, char** argv, const char* flag)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == flag)
            return argv[i + 1];
    return {};
}

bool writeFile (const juce::MemoryBlock& bytes, const juce::File& file)
{
    return bytes.getSize() > 0 && file.getParentDirectory().createDirectory()
           && file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const juce::File manifestFile (argumentAfter (argc, argv, "--manifest"));
    const juce::File fontFile (argumentAfter (argc, argv, "--font"));
    const juce::File outDir (argumentAfter (argc, argv, "--out"));
    const juce::String sheetsArg = argumentAfter (argc, argv, "--sheets");

    if (! manifestFile.existsAsFile() || ! fontFile.existsAsFile() || outDir == juce::File())
    {
        std::cerr << "usage: quorrin_artwork_generator --manifest <list> --font <ttf> --out <dir> [--sheets <dir>]\n";
        return 2;
    }
    if (! CaptionFont::load (fontFile))
    {
        std::cerr << "cannot load font " << fontFile.getFullPathName() << "\n";
        return 1;
    }

    std::vector<ArtworkItem> items;
    juce::String error;
    if (! ArtworkManifest::read (manifestFile, items, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    // Bundles share many pictures at equal sizes: each is drawn and encoded once, on a few
    // threads, then written wherever it is used.
    struct Picture
    {
        const ArtworkItem* item = nullptr;
        juce::Image image;
        juce::MemoryBlock png;
    };
    std::map<juce::String, std::size_t> pictureIndex;
    std::vector<Picture> pictures;
    for (const auto& item : items)
        if (pictureIndex.emplace (item.pictureKey(), pictures.size()).second)
            pictures.push_back ({ &item, {}, {} });

    std::atomic<std::size_t> next { 0 };
    auto work = [&]
    {
        for (std::size_t i = next++; i < pictures.size(); i = next++)
        {
            auto& picture = pictures[i];
            picture.image = ArtworkRenderer::render (*picture.item);
            if (picture.image.isValid() && picture.image.getWidth() == picture.item->width
                && picture.image.getHeight() == picture.item->height)
                picture.png = PngEncoder::encode (picture.image);
        }
    };
    const unsigned threadCount = juce::jlimit (1u, 3u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i)
        threads.emplace_back (work);
    work();
    for (auto& thread : threads)
        thread.join();

    std::map<juce::String, std::vector<ContactSheet::Entry>> sheets;
    std::vector<juce::String> bundleOrder;
    for (const auto& item : items)
    {
        const auto& picture = pictures[pictureIndex[item.pictureKey()]];
        if (picture.png.getSize() == 0)
        {
            std::cerr << "cannot draw " << item.fileName << " (style " << item.style << ")\n";
            return 1;
        }
        if (! writeFile (picture.png, outDir.getChildFile (item.bundle).getChildFile (item.fileName)))
        {
            std::cerr << "cannot write " << item.fileName << "\n";
            return 1;
        }
        if (sheets.find (item.bundle) == sheets.end())
            bundleOrder.push_back (item.bundle);
        sheets[item.bundle].push_back ({ &item, picture.image });
    }

    if (sheetsArg.isNotEmpty())
        for (const auto& bundle : bundleOrder)
            if (! writeFile (PngEncoder::encode (ContactSheet::make (bundle, sheets[bundle])),
                             juce::File (sheetsArg).getChildFile (bundle + ".png")))
            {
                std::cerr << "cannot write the contact sheet of " << bundle << "\n";
                return 1;
            }

    std::cout << "drew " << pictures.size() << " pictures for " << items.size() << " files in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 2) << " s\n";
    return 0;
}
