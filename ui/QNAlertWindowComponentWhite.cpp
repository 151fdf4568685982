/*
 * Ties the component to the shared white look and feel from construction until destruction.
 */
#include "QNAlertWindowComponentWhite.h"

#include "QNLookAndFeelWhite.h"
#include "QNSharedInstance.h"

QNAlertWindowComponentWhite::QNAlertWindowComponentWhite()
{
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
}

QNAlertWindowComponentWhite::~QNAlertWindowComponentWhite()
{
    // JUCE asserts when a look and feel is deleted while a component still refers to it.
    setLookAndFeel (nullptr);
}

QNAlertWindowComponentWhite& QNAlertWindowComponentWhite::getDefault()
{
    return QNSharedInstance<QNAlertWindowComponentWhite>::get();
}
