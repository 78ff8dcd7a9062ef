#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label that runs onClick when a press on it is released, wherever the pointer ends;
    it never opens the label's text editor. [message thread] only. */
class ClickableLabel : public juce::Label
{
public:
    ~ClickableLabel () override;

    void mouseUp (const juce::MouseEvent&) override;

    std::function<void ()> onClick;
};
