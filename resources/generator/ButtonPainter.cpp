/*
 * Paints toggle keys, slide switches and selector pads as vector shapes, and returns them as new
 * transparent images of the requested size. Each painter insets a body by fractions of the width
 * and height, which leaves room for a shadow or glow, then works from back to front: shadow or
 * glow, body, rim, details. The painters keep no state between calls. The word on a key is
 * measured and outlined by CaptionFont, so CaptionFont::load has to have run before a key is
 * drawn.
 */
#include "ButtonPainter.h"

#include "CaptionFont.h"
#include "Palette.h"

namespace
{
/** A lamp shaped as a short bar, glowing when lit. */
void drawLampBar (juce::Graphics& g, juce::Rectangle<float> bar, juce::Colour colour, bool lit)
{
    // Half the height as corner radius makes the ends full half circles. The halos keep that shape
    // because their corners grow with them: a bar 8 high has radius 4, and its outer halo is
    // expanded by 6.4 on each side to 20.8 high with corner 10.4.
    const float radius = bar.getHeight () * 0.5f;
    if (lit)
    {
        g.setColour (colour.withAlpha (0.18f));
        g.fillRoundedRectangle (bar.expanded (radius * 1.6f), radius * 2.6f);
        // The inner halo overlaps the outer one, so the glow gets denser towards the bar. The bar
        // has to come after both, or they would tint it.
        g.setColour (colour.withAlpha (0.3f));
        g.fillRoundedRectangle (bar.expanded (radius * 0.7f), radius * 1.7f);
    }
    g.setColour (lit ? colour : juce::Colour (0xff111012));
    g.fillRoundedRectangle (bar, radius);
    g.setColour (lit ? colour.brighter (0.9f).withAlpha (0.8f) : juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (bar.reduced (0.5f), radius, 1.0f);
}

// The insets come off both sides: a 100 by 50 key gets a body of 90 by 42 starting at (5, 4).
juce::Rectangle<float> keyBody (int width, int height)
{
    return juce::Rectangle<float> ((float) width, (float) height).reduced (width * 0.05f, height * 0.08f);
}
} // namespace

juce::Image ButtonPainter::key (int width, int height, Key state)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto body = keyBody (width, height);
    const float corner = body.getHeight () * 0.2f;
    const bool lit = state != Key::off;

    juce::Path bodyPath;
    bodyPath.addRoundedRectangle (body, corner);
    // The shadow goes down before the body, which then covers the part beneath the key. At 100
    // pixels high it has a blur radius of 8 and drops by 3.
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), juce::roundToInt (height * 0.08f),
                      {0, juce::roundToInt (height * 0.03f)})
        .drawForPath (g, bodyPath);

    g.setGradientFill (juce::ColourGradient (
        lit ? juce::Colour (0xff39373b) : juce::Colour (0xff2b2a2d), 0, body.getY (),
        lit ? juce::Colour (0xff29282b) : juce::Colour (0xff1c1b1d), 0, body.getBottom (), false));
    g.fillPath (bodyPath);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.14f : 0.07f));
    g.drawRoundedRectangle (body.reduced (1.0f), corner, 1.0f);

    // These initial values also serve the off state, where the colour has no effect: drawLampBar
    // paints an unlit bar in fixed colours and the word gets its own grey.
    juce::Colour lampColour = artwork::palette::accent;
    juce::String word = "OFF";
    if (state == Key::on)
        word = "ON";
    else if (state == Key::syncActive)
    {
        lampColour = artwork::palette::amber;
        word = "SYNC";
    }
    else if (state == Key::syncJoined)
    {
        lampColour = artwork::palette::green;
        word = "LINKED";
    }

    // The lamp is a bar across the top, so the word below can use the key's whole width:
    // the editors show these keys at about half their size.
    const auto lamp = juce::Rectangle<float> (body.getWidth () * 0.44f, body.getHeight () * 0.12f)
                          .withCentre ({body.getCentreX (), body.getY () + body.getHeight () * 0.2f});
    drawLampBar (g, lamp, lampColour, lit);

    // The area starts at 36% of the body height to stay clear of the lamp. The lamp is centred at
    // 20% and is 12% high, so it ends at 26%, and its outer halo reaches 9.6% further, to 35.6%.
    const auto textArea = juce::Rectangle<float>::leftTopRightBottom (
        body.getX () + body.getWidth () * 0.05f, body.getY () + body.getHeight () * 0.36f,
        body.getRight () - body.getWidth () * 0.05f, body.getBottom () - body.getHeight () * 0.06f);
    // The word shrinks to fit the key rather than being cut or squeezed.
    auto font = CaptionFont::at (textArea.getHeight () * 0.82f, 0.04f);
    // Letter spacing is a fraction of the height, so the width scales with the height and one
    // correction is enough: a word 100 wide in a space of 80 goes from height 20 to 16. The
    // division runs just when the word is wider than the area, so it cannot divide by zero.
    const float natural = CaptionFont::widthOf (font, word);
    if (natural > textArea.getWidth ())
        font = CaptionFont::at (font.getHeight () * textArea.getWidth () / natural, 0.04f);
    const auto text = CaptionFont::textPath (word, textArea, juce::Justification::centred, font);
    // Unlit words stay light enough to read at half size; the lamp tells the states apart.
    const auto wordColour = lit ? (state == Key::on ? artwork::palette::text : lampColour.brighter (0.3f))
                                : juce::Colour (0xffc4c0c6);
    g.setColour (wordColour);
    g.fillPath (text);
    // The stroke is centred on the outline, so half its width falls outside the letters: on a key
    // 100 high, strokes gain 1 pixel on each side.
    g.strokePath (text, juce::PathStrokeType (height * 0.02f, juce::PathStrokeType::curved));
    return image;
}

juce::Image ButtonPainter::slideSwitch (int width, int height, bool on, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto track =
        juce::Rectangle<float> ((float) width, (float) height).reduced (width * 0.04f, height * 0.12f);
    const float radius = track.getHeight () * 0.5f;

    // `colour` matters in the on state alone; the off state takes its track and rim from the
    // palette.
    g.setColour (on ? colour.withAlpha (0.9f) : artwork::palette::well);
    g.fillRoundedRectangle (track, radius);
    g.setColour (on ? colour.brighter (0.5f) : artwork::palette::panelEdge.brighter (0.2f));
    // The floor of 1 pixel takes effect below a height of 25, where 4% would give a thinner line.
    g.drawRoundedRectangle (track.reduced (0.5f), radius, juce::jmax (1.0f, height * 0.04f));

    // The thumb is centred on the round end of the track, so the gap around that end is even. A
    // 100 by 50 switch has a track from x 4 to 96 with radius 19, which puts the thumb at x 23
    // when off and 77 when on.
    const float thumbRadius = radius * 0.78f;
    const float thumbX = on ? track.getRight () - radius : track.getX () + radius;
    const auto thumb =
        juce::Rectangle<float> (thumbRadius * 2, thumbRadius * 2).withCentre ({thumbX, track.getCentreY ()});
    juce::Path thumbPath;
    thumbPath.addEllipse (thumb);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), juce::roundToInt (height * 0.1f), {0, 1})
        .drawForPath (g, thumbPath);
    g.setGradientFill (juce::ColourGradient (
        on ? juce::Colours::white : juce::Colour (0xffa19ea3), 0, thumb.getY (),
        on ? juce::Colour (0xffd9d6d2) : juce::Colour (0xff6c696e), 0, thumb.getBottom (), false));
    g.fillPath (thumbPath);
    return image;
}

juce::Image ButtonPainter::pad (int width, int height, bool on)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto body =
        juce::Rectangle<float> ((float) width, (float) height).reduced (width * 0.1f, height * 0.1f);
    const float corner = body.getHeight () * 0.18f;

    if (on)
    {
        // Runs from the widest, faintest halo to the narrowest, strongest one, so the glow builds
        // up towards the pad: 7.5% of the width at alpha 0.09, 5% at 0.18, then 2.5% at 0.27. On a
        // square pad the widest still fits inside the 10% inset.
        for (int i = 3; i >= 1; --i)
        {
            g.setColour (artwork::palette::accent.withAlpha (0.09f * (4 - i)));
            g.fillRoundedRectangle (body.expanded (i * width * 0.025f), corner + i * 2.0f);
        }
        g.setGradientFill (juce::ColourGradient (artwork::palette::accent.brighter (0.35f), 0, body.getY (),
                                                 artwork::palette::accent.darker (0.35f), 0,
                                                 body.getBottom (), false));
    }
    else
    {
        juce::Path bodyPath;
        bodyPath.addRoundedRectangle (body, corner);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), juce::roundToInt (height * 0.08f),
                          {0, juce::roundToInt (height * 0.03f)})
            .drawForPath (g, bodyPath);
        // Set after the shadow, because the shared fill below uses whichever fill was set last.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2d30), 0, body.getY (),
                                                 juce::Colour (0xff1d1c1e), 0, body.getBottom (), false));
    }
    g.fillRoundedRectangle (body, corner);
    g.setColour (on ? juce::Colours::white.withAlpha (0.45f) : juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (body.reduced (1.0f), corner, juce::jmax (1.0f, height * 0.025f));
    return image;
}
