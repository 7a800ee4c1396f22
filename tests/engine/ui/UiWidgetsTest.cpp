// Pointer events, hit testing, buttons with their bindings from scene data, sliders.

#include <filesystem>

#include "UiFixture.h"
#include "platform/log.h"

namespace {

using engine::Vec2;
using uitest::UiFixture;

/// Records the operations that interface bindings call on it.
class BindingProbe : public engine::Component {
public:
    // Kept in the order of arrival, so comparing the whole list checks the order and number of
    // calls as well as their arguments.
    std::vector<std::string> calls;
    // These names are what a binding in scene data can refer to. One that is not listed, such as
    // 'Jump' in the bad_binding scene, makes the load fail.
    static void messages(engine::MessageTable<BindingProbe>& t) {
        t.on<&BindingProbe::Ping>("Ping");
        t.onWithArg<&BindingProbe::Pick>("Pick");
    }
    void Ping() { calls.push_back("Ping"); }
    void Pick(const engine::MessageArg& a) {
        // Text is recorded as it is, and other values go through std::to_string, which prints six
        // decimals: a bound 7 appears as "Pick 7.000000".
        if (auto* s = std::get_if<std::string>(&a.value)) calls.push_back("Pick " + *s);
        else calls.push_back("Pick " + std::to_string(a.number()));
    }
};

// Turns the fixture's location into a path relative to the engine's content directory, the form
// these tests pass to loadSceneFile.
std::string fixture(const engine::Engine& engine, const char* name) {
    return std::filesystem::relative(std::string(HIGHWAY_UI_FIXTURES) + "/" + name, engine.config().contentDir).string();
}

TEST_F(UiFixture, HitTestingFindsTheTopMostRaycastTarget) {
    engine::SceneObject& back = canvas("Back", 0);
    engine::SceneObject& front = canvas("Front", 5);
    // Under covers 440 to 840 across, Over 540 to 740 and Top 740 to 840, so the points tested
    // below fall where they overlap or where one is alone.
    engine::Image* under = image(back, "Under", {0, 0}, {400, 400});
    engine::Image* over = image(back, "Over", {0, 0}, {200, 200});  // later sibling: drawn over Under
    engine::Image* top = image(front, "Top", {150, 0}, {100, 100});   // higher sort order: over both
    engine::Image* glass = image(front, "Glass", {0, 0}, {50, 50});
    // Glass lies over the screen's centre on the front canvas and would win there; with this off
    // the hit passes through to Over.
    glass->raycastTarget = false;
    engine.runFrame();
    struct Case {
        Vec2 at;
        engine::Image* expected;
    } cases[] = {{{640, 360}, over}, {{790, 360}, top}, {{640 + 180, 360 + 180}, under}, {{20, 20}, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(engine::Ui::hitTest(c.at), c.expected) << c.at.x << ", " << c.at.y;

    // A group that blocks no raycasts takes its subtree out of hit testing.
    back.addComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    // No frame has run since the group was added, so the hit test must take account of it straight
    // away.
    EXPECT_EQ(engine::Ui::hitTest({640, 360}), nullptr);
    EXPECT_EQ(engine::Ui::hitTest({790, 360}), top);
    // An inactive element is not hit.
    front.setActive(false);
    // Under also covers this point, but its canvas is still blocked by the group, so nothing is
    // left to hit.
    EXPECT_EQ(engine::Ui::hitTest({790, 360}), nullptr);
}

TEST_F(UiFixture, PointerEventsGoToTheTriggerThatWasPressed) {
    engine::SceneObject& root = canvas("Canvas");
    engine::Image* wheel = image(root, "Wheel", {0, 0}, {200, 200});
    auto* trigger = wheel->object().addComponent<engine::EventTrigger>();
    std::vector<std::string> seen;
    for (auto type : {engine::PointerEventType::PointerDown, engine::PointerEventType::Drag,
                      engine::PointerEventType::EndDrag, engine::PointerEventType::PointerUp})
        trigger->add(type, [&seen, type](const engine::PointerEventData& e) {
            // The listener outlives the loop variable, so the type is captured by value; the list
            // is captured by reference to gather all four listeners' events in one order.
            seen.push_back(std::string(engine::EnumNames<engine::PointerEventType>::names[size_t(type)]) + " " +
                           std::to_string(static_cast<int>(e.position.x)));
        });
    engine.runFrame();
    engine::ScriptedInput::touchDown(3, {640, 360});
    engine.runFrame();
    // A drag far outside the element still goes to it.
    engine::ScriptedInput::touchMove(3, {660, 360});
    engine.runFrame();
    engine::ScriptedInput::touchMove(3, {1000, 360});
    engine.runFrame();
    engine::ScriptedInput::touchUp(3, {1000, 360});
    engine.runFrame();
    // The press alone gives no Drag, each move gives one, and on release PointerUp comes before
    // EndDrag.
    EXPECT_EQ(seen, (std::vector<std::string>{"PointerDown 640", "Drag 660", "Drag 1000", "PointerUp 1000", "EndDrag 1000"}));
    EXPECT_FALSE(engine::Ui::isPointerOverUi(3));
}

TEST_F(UiFixture, ButtonBindingsFromSceneDataReachTheirOperations) {
    // Registered before the load, because the scene refers to this component by name.
    engine::registerComponent<BindingProbe>("BindingProbe");
    ASSERT_TRUE(engine.loadSceneFile(fixture(engine, "buttons")));
    engine::SceneObject* probeObject = engine::find("Probe");
    ASSERT_NE(probeObject, nullptr);
    auto* probe = probeObject->getComponent<BindingProbe>();
    engine.runFrame();
    tap({640, 360});
    // One tap runs all three bindings in turn: one without an argument, one with a number and one
    // with text.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Ping", "Pick 7.000000", "Pick left lane"}));
    EXPECT_FALSE(engine::find("Hidden on click")) << "SceneObject.SetActive false reached its target";

    // A button that is not interactable, or sits under an uninteractable group, ignores taps.
    probe->calls.clear();
    auto* button = engine::find("Button")->getComponent<engine::Button>();
    button->interactable = false;
    tap({640, 360});
    // Made pressable again before the group is switched off, so the second tap tests the group
    // alone.
    button->interactable = true;
    engine::find("Canvas")->addComponent<engine::CanvasGroup>()->interactable = false;
    tap({640, 360});
    EXPECT_TRUE(probe->calls.empty());
    // A press that slides off the button before coming up is no click.
    engine::find("Canvas")->getComponent<engine::CanvasGroup>()->interactable = true;
    // Button and group are both interactable again, so only the slide to (100, 100) can account
    // for the missing click.
    engine::ScriptedInput::touchDown(0, {640, 360});
    engine.runFrame();
    engine::ScriptedInput::touchMove(0, {100, 100});
    engine.runFrame();
    engine::ScriptedInput::touchUp(0, {100, 100});
    engine.runFrame();
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(UiFixture, ABindingToAnUnknownOperationFailsTheLoad) {
    engine::registerComponent<BindingProbe>("BindingProbe");
    engine::LogCapture log;
    EXPECT_FALSE(engine.loadSceneFile(fixture(engine, "bad_binding")));
    EXPECT_TRUE(log.contains("BindingProbe has no operation 'Jump'")) << (log.lines().empty() ? "" : log.lines().back());
    // The message must also name the event that holds the faulty binding, so that it can be found
    // in the scene.
    EXPECT_TRUE(log.contains("onClick"));
}

TEST_F(UiFixture, SlidersClampRoundAndReportChanges) {
    engine::SceneObject& root = canvas("Canvas");
    engine::SceneObject& o = engine::createObject("Slider", &root);
    rect(o, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {400, 40});
    o.addComponent<engine::Image>();
    auto* slider = o.addComponent<engine::Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<double> reported;
    slider->onValueChanged.addListener([&](const engine::MessageArg& a) { reported.push_back(a.number()); });
    struct Case {
        // Five values are set but only four changes are reported: -1 is clamped to 0, and 0.2 then
        // rounds to the 0 already there.
        double set, value;
    } cases[] = {{3.4, 3}, {3.6, 4}, {12, 10}, {-1, 0}, {0.2, 0}};
    for (const Case& c : cases) {
        slider->setValue(c.set);
        EXPECT_EQ(slider->value(), c.value) << "set " << c.set;
    }
    EXPECT_EQ(reported, (std::vector<double>{3, 4, 10, 0})) << "no report when the value stays";
    slider->wholeNumbers = false;
    slider->setValue(3.4);
    EXPECT_DOUBLE_EQ(slider->value(), 3.4);

    // Dragging sets the value from where the pointer is along the slider.
    slider->wholeNumbers = true;
    // Lays the slider out before the first touch, which is placed by its position on the screen.
    engine.runFrame();
    // The slider runs from 440 to 840, so this press at 26 per cent of its width means 2.6,
    // rounded to 3. The press alone sets the value, with no move needed.
    engine::ScriptedInput::touchDown(1, {640 - 200 + 0.26 * 400, 360});
    engine.runFrame();
    EXPECT_EQ(slider->value(), 3);
    // At 830 the pointer is 97.5 per cent along, which is 9.75 and rounds to 10.
    engine::ScriptedInput::touchMove(1, {640 + 190, 360});
    engine.runFrame();
    EXPECT_EQ(slider->value(), 10);
    // Switched off while the finger is still down: the move to 450 would otherwise give 0.25,
    // rounded to 0, so the unchanged 10 shows that a drag in progress stops counting too.
    slider->interactable = false;
    engine::ScriptedInput::touchMove(1, {640 - 190, 360});
    engine.runFrame();
    EXPECT_EQ(slider->value(), 10);
}

TEST_F(UiFixture, TwoFingersPressTwoButtonsAtOnce) {
    engine::SceneObject& root = canvas("Canvas");
    auto* gas = image(root, "Gas", {300, 0}, {100, 100})->object().addComponent<engine::Button>();
    auto* brake = image(root, "Brake", {-300, 0}, {100, 100})->object().addComponent<engine::Button>();
    int gasClicks = 0, brakeClicks = 0;
    gas->onClick.addListener([&](const engine::MessageArg&) { ++gasClicks; });
    brake->onClick.addListener([&](const engine::MessageArg&) { ++brakeClicks; });
    engine.runFrame();
    // Both touches start in the same frame with ids of their own, and each button must follow its
    // own finger.
    engine::ScriptedInput::touchDown(10, {940, 360});
    engine::ScriptedInput::touchDown(11, {340, 360});
    engine.runFrame();
    EXPECT_TRUE(gas->isPressed());
    EXPECT_TRUE(brake->isPressed());
    engine::ScriptedInput::touchUp(11, {340, 360});
    engine.runFrame();
    // Lifting one finger must neither release nor click the button that the other still holds.
    EXPECT_TRUE(gas->isPressed());
    EXPECT_FALSE(brake->isPressed());
    EXPECT_EQ(brakeClicks, 1);
    EXPECT_EQ(gasClicks, 0);
    // The mouse acts as a touch too.
    engine::ScriptedInput::touchUp(10, {940, 360});
    // The mouse goes down on the brake in the same frame as the finger leaves the gas, so the gas
    // gets its first click while the brake is pressed again.
    engine::ScriptedInput::mouseButton(0, true, {340, 360});
    engine.runFrame();
    engine::ScriptedInput::mouseButton(0, false, {340, 360});
    engine.runFrame();
    EXPECT_EQ(gasClicks, 1);
    EXPECT_EQ(brakeClicks, 2);
}

TEST_F(UiFixture, TheButtonUnderTheMouseAndAFocusedOneShowTheirHighlight) {
    engine::SceneObject& root = canvas("Canvas");
    // Returns the button with its image, since hover and focus are read from the one and the
    // resulting tint from the other.
    auto button = [&](const char* name, engine::Vec2 pos) {
        engine::Image* face = image(root, name, pos, {100, 100});
        auto* b = face->object().addComponent<engine::Button>();
        // The two colours differ in red, so comparing that one channel is enough to tell them
        // apart.
        b->colors.normalColor = {0.8f, 0.8f, 0.8f, 1};
        b->colors.highlightedColor = {1, 1, 1, 1};
        return std::make_pair(b, face);
    };
    const auto rightPair = button("Right", {300, 0});
    const auto leftPair = button("Left", {-300, 0});
    engine::Button* right = rightPair.first;
    engine::Button* left = leftPair.first;
    engine::Image* rightFace = rightPair.second;
    engine::Image* leftFace = leftPair.second;
    // Gives the right button's tint first, then the left's. The point asked about lies on neither
    // button; the hit test is made only for its effect on the tints.
    auto tints = [&] {
        engine::Ui::hitTest({0, 0});  // the tints are worked out as the interface is gathered
        return std::make_pair(rightFace->tint().r, leftFace->tint().r);
    };
    engine.runFrame();
    EXPECT_EQ(tints(), std::make_pair(0.8f, 0.8f));
    engine::ScriptedInput::mouseMove({940, 360});
    engine.runFrame();
    EXPECT_TRUE(right->isHovered());
    EXPECT_EQ(tints(), std::make_pair(1.0f, 0.8f));
    engine::ScriptedInput::mouseMove({340, 360});
    engine.runFrame();
    EXPECT_FALSE(right->isHovered());
    EXPECT_EQ(tints(), std::make_pair(0.8f, 1.0f));
    // Between the buttons and below them, so this checks that the highlight goes away when the
    // pointer leaves, not only when it reaches another button.
    engine::ScriptedInput::mouseMove({640, 100});
    engine.runFrame();
    EXPECT_EQ(tints(), std::make_pair(0.8f, 0.8f)) << "over nothing, nothing is highlighted";

    // The mouse is over neither button here, so the highlight comes from the focus alone. It shows
    // without a new frame because tints() gathers the interface again.
    right->focused = true;
    EXPECT_EQ(tints(), std::make_pair(1.0f, 0.8f)) << "a focused button looks like one under the mouse";
    right->focused = false;
    left->interactable = false;
    engine::ScriptedInput::mouseMove({340, 360});
    engine.runFrame();
    EXPECT_FALSE(left->isHovered()) << "a button that cannot be pressed is not hovered";
    left->interactable = true;
    // Hidden for a whole frame while the mouse stays where it is, so any hover has to be found
    // afresh when the button returns.
    left->object().setActive(false);
    engine.runFrame();
    left->object().setActive(true);
    // No mouse event is sent during these frames. The test asks only that the hover is back by the
    // fifteenth, not in the first frame after the button returns.
    engine.runFrames(15);
    EXPECT_TRUE(left->isHovered()) << "found again under a resting mouse once it is back (a panel shown under it)";
}

}  // namespace
