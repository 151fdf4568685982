/*
 * Maps the roles of the amplifier page's artwork to embedded picture data, through one macro that
 * builds a Picture from a resource number. Fixed roles return their picture directly, while those
 * chosen by an index go through a switch or a table that answers an unknown index with an empty
 * Picture. load() turns such an empty Picture into a null image, so the result of an index lookup
 * can be handed straight to it. A Picture is only a pointer and a size, so nothing is decoded
 * before load().
 */
#include "QNAmpPictures.h"

#include "QNImageControl.h"

#include <BinaryDataAMP.h>
#include <BinaryDataCommon.h>

// The number is pasted into the symbol names, so it must be a literal: 5 becomes
// temp_binary_data_5 and temp_binary_data_5Size. A variable would be pasted as its own name, which
// is why the functions below spell out a case or a table entry for each index.
#define QN_AMP_PICTURE(n) Picture { BinaryDataAMP::temp_binary_data_##n, BinaryDataAMP::temp_binary_data_##n##Size }

QNAmpPictures::Picture QNAmpPictures::page() { return QN_AMP_PICTURE (1); }
QNAmpPictures::Picture QNAmpPictures::headViewButton() { return QN_AMP_PICTURE (2); }
QNAmpPictures::Picture QNAmpPictures::cabinetViewButton() { return QN_AMP_PICTURE (3); }
QNAmpPictures::Picture QNAmpPictures::controlBar() { return QN_AMP_PICTURE (4); }
QNAmpPictures::Picture QNAmpPictures::meterStrip() { return QN_AMP_PICTURE (5); }
QNAmpPictures::Picture QNAmpPictures::meterBar() { return QN_AMP_PICTURE (6); }
QNAmpPictures::Picture QNAmpPictures::valuePlate() { return QN_AMP_PICTURE (7); }

QNAmpPictures::Picture QNAmpPictures::stageSwitch()
{
    // Written out by hand, because the macro reaches only BinaryDataAMP and this picture lives in
    // the common set.
    return { BinaryDataCommon::temp_binary_data_419, BinaryDataCommon::temp_binary_data_419Size };
}

// Model m uses picture 10 + m. A new model needs a case both here and in knobStrip(), or it gets
// the empty Picture.
QNAmpPictures::Picture QNAmpPictures::face (int model)
{
    switch (model)
    {
        case 0: return QN_AMP_PICTURE (10);
        case 1: return QN_AMP_PICTURE (11);
        case 2: return QN_AMP_PICTURE (12);
        case 3: return QN_AMP_PICTURE (13);
        case 4: return QN_AMP_PICTURE (14);
        case 5: return QN_AMP_PICTURE (15);
        default: return {};
    }
}

QNAmpPictures::Picture QNAmpPictures::knobStrip (int model)
{
    switch (model)
    {
        case 0: return QN_AMP_PICTURE (20);
        case 1: return QN_AMP_PICTURE (21);
        case 2: return QN_AMP_PICTURE (22);
        case 3: return QN_AMP_PICTURE (23);
        // Models 4 and 5 share one strip, so replacing picture 24 changes the knobs of both.
        case 4:
        case 5: return QN_AMP_PICTURE (24);
        default: return {};
    }
}

QNAmpPictures::Picture QNAmpPictures::part (Part p)
{
    switch (p)
    {
        case Part::switch57: return QN_AMP_PICTURE (30);
        case Part::lamp57: return QN_AMP_PICTURE (31);
        case Part::switchTwin: return QN_AMP_PICTURE (32);
        case Part::lampTwin: return QN_AMP_PICTURE (33);
        case Part::brightJC120: return QN_AMP_PICTURE (34);
        case Part::powerJC120: return QN_AMP_PICTURE (35);
        case Part::lampJC120: return QN_AMP_PICTURE (36);
        case Part::rocker800: return QN_AMP_PICTURE (37);
        case Part::powerMetal: return QN_AMP_PICTURE (38);
        case Part::channelButton: return QN_AMP_PICTURE (39);
        case Part::modeButton3: return QN_AMP_PICTURE (40);
        case Part::lampMetal: return QN_AMP_PICTURE (41);
    }
    // The switch has no default, so a compiler that checks enum switches can report a new Part
    // without a picture. This return covers a value cast from outside the enum.
    return {};
}

QNAmpPictures::Picture QNAmpPictures::channelLamp (int c)
{
    switch (c)
    {
        case 0: return QN_AMP_PICTURE (42);
        case 1: return QN_AMP_PICTURE (43);
        case 2: return QN_AMP_PICTURE (44);
        default: return {};
    }
}

QNAmpPictures::Picture QNAmpPictures::modelButton() { return QN_AMP_PICTURE (45); }
QNAmpPictures::Picture QNAmpPictures::previousArrow() { return QN_AMP_PICTURE (46); }
QNAmpPictures::Picture QNAmpPictures::nextArrow() { return QN_AMP_PICTURE (47); }

QNAmpPictures::Picture QNAmpPictures::cabinet (int type)
{
    // Filled on the first call and kept from then on. The position in the table is the cabinet
    // type, so type 6 is the last entry, picture 56. cabinetItem() is indexed by the same type, so
    // both tables must keep the same order and length.
    static const Picture pictures[] = { QN_AMP_PICTURE (50), QN_AMP_PICTURE (51), QN_AMP_PICTURE (52), QN_AMP_PICTURE (53),
                                        QN_AMP_PICTURE (54), QN_AMP_PICTURE (55), QN_AMP_PICTURE (56) };
    return type >= 0 && type < (int) std::size (pictures) ? pictures[type] : Picture {};
}

QNAmpPictures::Picture QNAmpPictures::microphone (int k)
{
    // The pictures lie in left and right pairs: position 3 on the right is k = 2 * 3 + 1 = 7,
    // picture 67. A further box position needs two entries here and one in microphoneItem(), which
    // is indexed by the position alone.
    static const Picture pictures[] = { QN_AMP_PICTURE (60), QN_AMP_PICTURE (61), QN_AMP_PICTURE (62), QN_AMP_PICTURE (63),
                                        QN_AMP_PICTURE (64), QN_AMP_PICTURE (65), QN_AMP_PICTURE (66), QN_AMP_PICTURE (67),
                                        QN_AMP_PICTURE (68), QN_AMP_PICTURE (69), QN_AMP_PICTURE (70), QN_AMP_PICTURE (71),
                                        QN_AMP_PICTURE (72), QN_AMP_PICTURE (73), QN_AMP_PICTURE (74), QN_AMP_PICTURE (75) };
    // The sign is tested before the table is read, and the size is cast to int so that the
    // comparison stays signed.
    return k >= 0 && k < (int) std::size (pictures) ? pictures[k] : Picture {};
}

QNAmpPictures::Picture QNAmpPictures::mixer() { return QN_AMP_PICTURE (76); }
QNAmpPictures::Picture QNAmpPictures::roomIcon() { return QN_AMP_PICTURE (77); }
QNAmpPictures::Picture QNAmpPictures::directIcon() { return QN_AMP_PICTURE (78); }

QNAmpPictures::Picture QNAmpPictures::microphoneItem (int position)
{
    static const Picture pictures[] = { QN_AMP_PICTURE (80), QN_AMP_PICTURE (81), QN_AMP_PICTURE (82), QN_AMP_PICTURE (83),
                                        QN_AMP_PICTURE (84), QN_AMP_PICTURE (85), QN_AMP_PICTURE (86), QN_AMP_PICTURE (87) };
    return position >= 0 && position < (int) std::size (pictures) ? pictures[position] : Picture {};
}

QNAmpPictures::Picture QNAmpPictures::cabinetItem (int type)
{
    static const Picture pictures[] = { QN_AMP_PICTURE (88), QN_AMP_PICTURE (89), QN_AMP_PICTURE (90), QN_AMP_PICTURE (91),
                                        QN_AMP_PICTURE (92), QN_AMP_PICTURE (93), QN_AMP_PICTURE (94) };
    return type >= 0 && type < (int) std::size (pictures) ? pictures[type] : Picture {};
}

QNAmpPictures::Picture QNAmpPictures::mixerKnob() { return QN_AMP_PICTURE (95); }
QNAmpPictures::Picture QNAmpPictures::fader() { return QN_AMP_PICTURE (96); }
QNAmpPictures::Picture QNAmpPictures::mixerMeterBar() { return QN_AMP_PICTURE (97); }
QNAmpPictures::Picture QNAmpPictures::muteButton() { return QN_AMP_PICTURE (98); }
QNAmpPictures::Picture QNAmpPictures::soloButton() { return QN_AMP_PICTURE (99); }
QNAmpPictures::Picture QNAmpPictures::invertButton() { return QN_AMP_PICTURE (100); }
QNAmpPictures::Picture QNAmpPictures::linkButton() { return QN_AMP_PICTURE (101); }

juce::Image QNAmpPictures::load (Picture p)
{
    // Stops an empty Picture before the loader is given a null pointer; the caller can tell the
    // null image by isValid().
    if (p.data == nullptr || p.size <= 0)
        return {};
    return QNImageControl::loadImage (p.data, p.size);
}
