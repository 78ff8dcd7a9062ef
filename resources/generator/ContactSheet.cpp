/*
 * Arranges the rendered images of one bundle into a single picture. `make` groups neighbouring
 * entries by strip name, runs layOut without a graphics context to learn the height, creates the
 * sheet and runs layOut again to paint. Both passes must move through the same positions, so
 * anything that affects placement belongs outside the drawing conditions. Titles are measured with
 * CaptionFont, so its typeface must be loaded before the first pass.
 */
#include "ContactSheet.h"

#include "CaptionFont.h"
#include "Palette.h"

#include <cmath>

namespace
{
constexpr int kSheetWidth = 1440;
constexpr int kMargin = 16;
constexpr int kGap = 6;
constexpr int kTitleHeight = 26;
constexpr int kNumberHeight = 12;
constexpr float kMaxThumbWidth = 100.0f;
constexpr float kMaxThumbHeight = 140.0f;

struct Group
{
    juce::String base;
    // Borrowed from the vector given to `make`, which must stay alive and unchanged while the
    // groups are in use.
    std::vector<const ContactSheet::Entry*> entries;
};

std::vector<Group> groupByStrip (const std::vector<ContactSheet::Entry>& entries)
{
    std::vector<Group> groups;
    for (const auto& entry : entries)
    {
        // Compares with the last group alone, so the frames of a strip have to be adjacent: a name
        // that comes back later starts a second group.
        if (groups.empty () || groups.back ().base != entry.item->base)
            groups.push_back ({entry.item->base, {}});
        groups.back ().entries.push_back (&entry);
    }
    return groups;
}

/** Where each cell goes; returns the height used. Drawing is optional so one routine both
    measures and paints. */
int layOut (const std::vector<Group>& groups, juce::Graphics* g)
{
    // `y` is the top of the current row and `singleX` the next free place in it. A
    // `singleRowHeight` of 0 means that no row of single images is open.
    int y = kMargin;
    int singleX = kMargin;
    int singleRowHeight = 0;
    const auto titleFont = CaptionFont::at (14.0f, 0.05f);
    const auto numberFont = CaptionFont::at (9.0f);

    // Ends the open row by moving below its tallest cell. Without an open row it leaves `y` alone,
    // so it can be called at any point.
    auto closeSingles = [&]
    {
        if (singleRowHeight > 0)
            y += singleRowHeight + kGap * 2;
        singleX = kMargin;
        singleRowHeight = 0;
    };

    for (const auto& group : groups)
    {
        const auto& first = *group.entries.front ()->item;
        if (group.entries.size () == 1)
        {
            // A fixed image or background: its own size, flowing along a row, each cell as
            // wide as its title so narrow images' titles do not run into each other.
            const auto imageTitleFont = CaptionFont::at (11.0f);
            const auto title =
                first.fileName + "  " + juce::String (first.width) + "x" + juce::String (first.height);
            const int w =
                juce::jmax (first.width, (int) std::ceil (CaptionFont::widthOf (imageTitleFont, title)));
            const int h = first.height + kTitleHeight;
            // The right limit is 1440 - 16 = 1424: a cell 130 wide at x 1300 would end at 1430, so
            // it starts a new row.
            if (singleX + w > kSheetWidth - kMargin)
                closeSingles ();
            if (g != nullptr)
            {
                CaptionFont::drawIn (*g, title,
                                     juce::Rectangle<float> ((float) singleX, (float) y, (float) w + 4.0f,
                                                             (float) kTitleHeight),
                                     juce::Justification::centredLeft, imageTitleFont,
                                     artwork::palette::textDim);
                g->setColour (artwork::palette::panel);
                g->fillRect (singleX, y + kTitleHeight, first.width, first.height);
                g->drawImageAt (group.entries.front ()->image, singleX, y + kTitleHeight);
            }
            singleX += w + kGap * 3;
            singleRowHeight = juce::jmax (singleRowHeight, h);
            continue;
        }

        // A grid takes the full width, so an open row of single images has to end first.
        closeSingles ();
        // The limit of 1 keeps small frames from being enlarged. A 200 by 200 frame gets the
        // smallest of 1, 0.5 and 0.7, which makes a cell of 100 by 100.
        const float scale = juce::jmin (1.0f, kMaxThumbWidth / first.width, kMaxThumbHeight / first.height);
        const int cellW = juce::roundToInt (first.width * scale);
        const int cellH = juce::roundToInt (first.height * scale);
        // One gap is added to the usable width because the last cell needs none after it: cells
        // 100 wide give 1414 / 106, so 13 per row. The minimum of 1 also keeps the divisions below
        // valid.
        const int perRow = juce::jmax (1, (kSheetWidth - 2 * kMargin + kGap) / (cellW + kGap));

        if (g != nullptr)
            CaptionFont::drawIn (
                *g,
                first.base + "  frames " + juce::String (first.frame) + "-" + juce::String (first.lastFrame) +
                    "  " + juce::String (first.width) + "x" + juce::String (first.height),
                juce::Rectangle<float> ((float) kMargin, (float) y, 800.0f, (float) kTitleHeight),
                juce::Justification::centredLeft, titleFont, artwork::palette::text);
        y += kTitleHeight;

        for (std::size_t i = 0; i < group.entries.size (); ++i)
        {
            // With 13 per row, index 14 lands in column 1 of row 1.
            const int x = kMargin + (int) (i % (std::size_t) perRow) * (cellW + kGap);
            const int cellY = y + (int) (i / (std::size_t) perRow) * (cellH + kNumberHeight + kGap);
            if (g != nullptr)
            {
                g->setColour (artwork::palette::panel);
                g->fillRect (x, cellY, cellW, cellH);
                // The source rectangle has the size of the first frame, so the frames of a strip
                // are expected to share one size.
                g->drawImage (group.entries[i]->image, x, cellY, cellW, cellH, 0, 0, first.width,
                              first.height);
                CaptionFont::drawIn (*g, juce::String (group.entries[i]->item->frame),
                                     juce::Rectangle<float> ((float) x, (float) (cellY + cellH),
                                                             (float) cellW, (float) kNumberHeight),
                                     juce::Justification::centred, numberFont, artwork::palette::textFaint);
            }
        }
        // Rounds up so a partly filled row counts: 30 frames at 13 per row give 42 / 13 = 3 rows.
        const int rows = ((int) group.entries.size () + perRow - 1) / perRow;
        y += rows * (cellH + kNumberHeight + kGap) + kGap * 2;
    }
    // Adds the height of a last row that is still open; without it the sheet would end too early.
    closeSingles ();
    return y + kMargin;
}
} // namespace

juce::Image ContactSheet::make (const juce::String& bundle, const std::vector<Entry>& entries)
{
    const auto groups = groupByStrip (entries);
    // The extra 40 pixels hold the bundle name and must match the origin shift below. With no
    // entries the sheet is 72 high.
    const int height = layOut (groups, nullptr) + 40;

    juce::Image sheet (juce::Image::RGB, kSheetWidth, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff111111));
    CaptionFont::drawIn (g, bundle, {(float) kMargin, 6.0f, 600.0f, 30.0f}, juce::Justification::centredLeft,
                         CaptionFont::at (20.0f, 0.1f), artwork::palette::accent);
    // Moved after the bundle name is drawn, so that layOut can count from 0 in both passes.
    g.setOrigin (0, 40);
    layOut (groups, &g);
    return sheet;
}
