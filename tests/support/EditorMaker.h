#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"

/** Hands the plug-in window's maker to the processor, as the plug-in's entry
    point does: test programs that build processors in their own process call
    this before any of them is asked for a window. */
inline void installEditorMaker() noexcept
{
    OrvoAudioProcessor::setEditorMaker (&OrvoAudioProcessorEditor::make);
}
