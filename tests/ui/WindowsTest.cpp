/*
 * Checks the white card's painting and dragging, and the alert window's layout and answers.
 * Painting is judged from pixels of a snapshot, dragging from mouse events sent through a real
 * window peer. The alert cases build a window through the look and feel, run it modally and pump
 * the message loop until its callback has stored a result. The last test goes through the prompt
 * instead, so there the box belongs to JUCE and may be watched only through a pointer that notices
 * its deletion.
 */
#include "UiTestSupport.h"

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "QNAlertWindow.h"
#include "QNLookAndFeelWhite.h"
#include "WhiteComponent.h"

#include <gtest/gtest.h>

TEST (WhiteCard, CardShadowAndBands)
{
    for (bool bottom : { false, true })
    {
        WhiteComponent card (nullptr, bottom);
        card.setSize (400, 300);
        const auto image = uitest::snapshot (card);
        EXPECT_EQ (image.getPixelAt (200, 150).getARGB(), 0xffffffffU);
        // Row 30 is still on the gradient, so its red lies strictly between the 0xd0 reached by
        // row 55 and 0xe8. By row 62 the card is white again.
        const auto band = image.getPixelAt (200, 30);
        EXPECT_LT (band.getRed(), 0xe8);
        EXPECT_GT (band.getRed(), 0xd0);
        EXPECT_EQ (image.getPixelAt (200, 55).getARGB(), 0xffd0d0d0U) << "flat below the gradient's end";
        EXPECT_EQ (image.getPixelAt (200, 62).getARGB(), 0xffffffffU);
        EXPECT_GT (image.getPixelAt (200, 8).getAlpha(), image.getPixelAt (200, 1).getAlpha()) << "the shadow fades outwards";
        EXPECT_LT (image.getPixelAt (200, 1).getAlpha(), 40);
        // Row 270 is 30 from the bottom edge, the counterpart of row 30 at the top; it is shaded
        // only when the card was made with a bottom band.
        const auto low = image.getPixelAt (200, 270);
        if (bottom)
            EXPECT_LT (low.getRed(), 0xe8);
        else
            EXPECT_EQ (low.getARGB(), 0xffffffffU);
    }
    // smaller than 20 x 20: no card, the band still drawn from its fixed coordinates
    WhiteComponent tiny;
    tiny.setSize (15, 15);
    EXPECT_NO_THROW (uitest::snapshot (tiny));
}

TEST (WhiteCard, DraggingMovesTheTargetAndAPressOnAChildDoesNot)
{
    juce::Component target;
    target.setSize (300, 200);
    WhiteComponent card (&target);
    card.setSize (300, 200);
    juce::TextButton child ("child");
    child.setBounds (100, 100, 60, 20);
    card.addAndMakeVisible (child);
    target.addAndMakeVisible (card);
    uitest::MouseDriver mouse (target);
    // Read after the driver is made, because its constructor moves the target to (20, 20) in the
    // window.
    const auto start = target.getPosition();

    mouse.press ({ 40, 40 });
    mouse.drag ({ 70, 55 });
    mouse.drag ({ 90, 65 });
    mouse.release ({ 90, 65 });
    // Mouse positions are in window coordinates, which stay put while the target moves: (90, 65)
    // less the press at (40, 40) gives (50, 25).
    EXPECT_EQ (target.getPosition(), start + juce::Point<int> (50, 25));

    const auto moved = target.getPosition();
    // Worked out afresh since the child travelled with the target: its centre is now at (200, 155)
    // in the window.
    const auto onChild = mouse.centreOf (child);
    mouse.press (onChild);
    mouse.drag (onChild + juce::Point<int> (30, 30));
    mouse.release (onChild + juce::Point<int> (30, 30));
    EXPECT_EQ (target.getPosition(), moved);

    // A release away from the last drag (the pointer's last move came with
    // the release): the target lands where the button was let go.
    const auto onCard = mouse.window.getLocalPoint (&card, juce::Point<int> (20, 20));
    mouse.press (onCard);
    mouse.drag (onCard + juce::Point<int> (10, 5));
    mouse.release (onCard + juce::Point<int> (30, 20));
    // The last drag alone would give (10, 5), so this offset can only come from the release.
    EXPECT_EQ (target.getPosition(), moved + juce::Point<int> (30, 20));
}

namespace
{
// The caller owns the window. The result is null if the look and feel made some other type.
std::unique_ptr<QNAlertWindow> makeAlert (int buttons)
{
    auto* w = QNLookAndFeelWhite::getDefault().createAlertWindow ("Title", "Message", "Yes", "No", {},
                                                                    juce::MessageBoxIconType::QuestionIcon, buttons, nullptr);
    return std::unique_ptr<QNAlertWindow> (dynamic_cast<QNAlertWindow*> (w));
}

/** Runs the window modally, applies the action and returns the result. */
int runAndAnswer (QNAlertWindow& window, const std::function<void()>& action)
{
    // Answers are 0 or more, so -1 means none yet; after a timeout it is returned and matches no
    // expected result.
    int result = -1;
    // The last false keeps JUCE from deleting the window on dismissal, as the caller's unique_ptr
    // does that.
    window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    action();
    // triggerClick and the modal callback both work through posted messages, so nothing arrives
    // until the loop runs.
    uitest::pumpUntil ([&] { return result >= 0; }, 2000);
    return result;
}
} // namespace

TEST (AlertWindow, LayoutTextsAndResults)
{
    for (int buttons : { 1, 2 })
    {
        auto alert = makeAlert (buttons);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getWidth(), 460);
        EXPECT_EQ (alert->getHeight(), 180);
        EXPECT_FALSE (alert->isOpaque());
        EXPECT_EQ (alert->getOkButton()->getButtonText(), juce::String ("Yes"));
        EXPECT_EQ (alert->getCloseButton()->getBounds(), juce::Rectangle<int> (419, 23, 26, 26));
        if (buttons == 1)
        {
            EXPECT_EQ (alert->getCancelButton(), nullptr);
            EXPECT_EQ (alert->getOkButton()->getBounds(), juce::Rectangle<int> (350, 138, 90, 20));
        }
        else
        {
            EXPECT_EQ (alert->getCancelButton()->getButtonText(), juce::String ("No"));
            // With two buttons, OK moves 100 to the left and Cancel takes the place a lone OK has.
            EXPECT_EQ (alert->getOkButton()->getBounds(), juce::Rectangle<int> (250, 138, 90, 20));
            EXPECT_EQ (alert->getCancelButton()->getBounds(), juce::Rectangle<int> (350, 138, 90, 20));
        }
    }

    struct Case
    {
        int buttons;
        const char* action;
        int result;
    };
    // The close button answers 1 when OK is the only choice but 0 when there is a Cancel; Escape
    // gives 0 either way.
    const Case cases[] = {
        { 1, "return", 1 }, { 1, "escape", 0 }, { 1, "close", 1 }, { 1, "ok", 1 },
        { 2, "return", 1 }, { 2, "escape", 0 }, { 2, "close", 0 }, { 2, "ok", 1 }, { 2, "cancel", 0 },
    };
    for (const auto& c : cases)
    {
        auto alert = makeAlert (c.buttons);
        auto* w = alert.get();
        const juce::String action (c.action);
        const int result = runAndAnswer (*w, [w, action] {
            if (action == "return")
            {
                EXPECT_TRUE (w->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            }
            if (action == "escape")
            {
                EXPECT_TRUE (w->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            }
            if (action == "close") w->getCloseButton()->triggerClick();
            if (action == "ok") w->getOkButton()->triggerClick();
            if (action == "cancel") w->getCancelButton()->triggerClick();
        });
        EXPECT_EQ (result, c.result) << c.buttons << " " << c.action;
    }
    auto alert = makeAlert (1);
    EXPECT_FALSE (alert->keyPressed (juce::KeyPress ('a')));
}

TEST (AlertWindow, ARealQuestionDismissedByAPostedKey)
{
    // Drops any scripted prompt, so that the question opens a real window.
    QNPrompt::setCurrent (nullptr);
    int answer = -1;
    QNPrompt::getCurrent().askOkCancel ("Delete", "Delete the pattern?", [&answer] (int r) { answer = r; });
    QNAlertWindow* shown = nullptr;
    ASSERT_TRUE (uitest::pumpUntil ([&] {
        shown = dynamic_cast<QNAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return shown != nullptr;
    }));
    EXPECT_EQ (shown->getMessageText(), juce::String ("Delete the pattern?"));
    EXPECT_NE (shown->getCancelButton(), nullptr);
    // The box is deleted once answered, so from here on the raw pointer must not be used.
    juce::Component::SafePointer<QNAlertWindow> safe (shown);
    juce::MessageManager::callAsync ([safe] {
        if (safe != nullptr)
            safe->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });
    ASSERT_TRUE (uitest::pumpUntil ([&] { return answer >= 0; }));
    EXPECT_EQ (answer, 0);
    EXPECT_TRUE (uitest::pumpUntil ([&] { return safe == nullptr; })) << "JUCE deletes the box when it ends";
}
