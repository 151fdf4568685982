#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded pictures of the riff page, its dice panel, bend editor and
    riff windows, by their ids in resources/images/manifest.txt (namespace
    Common), with the loaders the page's parts use.

    Threading: any thread (the data is constant); images are decoded on each
    call of image(). */
namespace QNRiffPageArt
{
/** Raw PNG data of an id; data is null when the id is not embedded. */
struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

Resource resource (int id);
juce::Image image (int id);

enum Id
{
    pageBackground = 1750,
    separator = 1751,
    rulerDot = 1752,

    // Icons, 26 x 26.
    pitchIcon = 1753,
    velocityIcon,
    offVelocityIcon,
    strumTimeIcon,
    expressionIcon,
    vibratoIcon,
    bendIcon,
    durationIcon,
    insertVelocityIcon,
    tempoIcon,

    // Widget faces.
    combo60 = 1763,
    combo120,
    combo150,
    textSlider60,
    measuresField,
    measureButton,

    // Buttons, 26 x 52 (normal or off above, pressed or on below).
    fileButton = 1770,
    editButton,
    auditionButton,
    metronomeButton,
    fixVelocityButton,
    diceButton,
    legatoButton,
    restrictButton,
    playButton,
    syncButton,
    bendEditorButton,
    exportButton,
    exportDragImage,
    closeButton,

    // The File menu's icons, items 1 to 6.
    fileMenuIcon1 = 1790,

    // The dice panel.
    dicePanel = 1800,
    diceCircle,
    diceSegments,
    diceRollButton,

    // The bend editor.
    bendEditorBackground = 1810,

    // The riff windows.
    riffKindIcon = 1820,
    riffSaveCombo,
    riffSaveTempoField
};

/** The grid's tool icons (menu icons of the select, move, draw, erase, split
    and glue tools), which the page's tool buttons show. */
constexpr int toolButtonIcons[6] = { 1710, 1711, 1712, 1713, 1714, 1715 };
} // namespace QNRiffPageArt
