/*
 * Forwards a mouse release to onClick, or ignores it when unset.
 */
#include "ClickableLabel.h"

ClickableLabel::~ClickableLabel () = default;

void ClickableLabel::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick ();
}
