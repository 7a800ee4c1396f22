#pragma once
// The interface: canvases of rectangles laid out in screen space, images, texts,
// buttons, sliders, scrollbars, canvas groups and pointer events.
//
// Every element is a scene object with a RectTransform below an object with a
// Canvas. Rectangles are laid out in canvas units; the CanvasScaler turns them into
// pixels. A UI object's transform position is the screen position of its pivot in
// pixels (origin bottom-left, y up); setting it moves the element. Its local z
// rotation turns the element about its pivot, its local scale sizes it.
//
// Drawing and hit testing follow the same order: canvases by sort order, then each
// canvas depth first, later siblings over earlier ones. Pointer events (touches and
// the mouse) go to the top-most element under the pointer that takes raycasts, and
// from there up its parents to the first widget or event trigger that handles them.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/rendering.h"

namespace engine {

template <>
struct FieldCodec<MessageArg> {
    static void read(const nlohmann::json& v, MessageArg& m, FieldReader& r);
    static void write(nlohmann::json& v, const MessageArg& m, FieldWriter& w);
};

/// One operation bound in scene data: a target object, the type name of one of its
/// components, an operation that type declares in its messages table, and an optional
/// argument. {"target": {"ref": "menu"}, "component": "SoundButton", "operation": "OnClick"}.
/// The component "SceneObject" names the object itself; it answers "SetActive" (argument
/// true/false or 1/0). Loading fails when the type or the operation is unknown.
struct UiBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string operation;
    MessageArg argument;
    void describe(Fields& f);
};

/// A list of bindings from scene data plus listeners added by code, run in that order.
/// A binding without an argument of its own receives the event's value (a slider's new
/// value); with one, it receives its own.
class UiEvent {
public:
    std::vector<UiBinding> bindings;
    using Listener = std::function<void(const MessageArg&)>;
    /// Adds a listener; keep the id to remove it.
    int addListener(Listener fn);
    void removeListener(int id);
    void removeAllListeners();
    /// Runs every binding, then every listener. A binding whose target or component is
    /// gone does nothing (and logs a line).
    void invoke(const MessageArg& value = {});
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

template <>
struct FieldCodec<UiEvent> {
    static void read(const nlohmann::json& v, UiEvent& m, FieldReader& r);
    static void write(nlohmann::json& v, const UiEvent& m, FieldWriter& w);
};

// ---- Layout -------------------------------------------------------------------

/// A rectangle in its parent's rectangle. The anchors (fractions of the parent's size)
/// mark a point or an area of the parent; the pivot (fractions of this rectangle) sits
/// at anchoredPosition from the anchor point, and the size is the anchors' area plus
/// sizeDelta. All in canvas units.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5, 0.5};
    Vec2 anchorMax{0.5, 0.5};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5, 0.5};

    void describe(Fields& f) override;

    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
        Vec2 center() const { return {x + width * 0.5, y + height * 0.5}; }
        bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    };
    /// This rectangle in its own frame (origin at the pivot), canvas units.
    Rect rect() const;
    /// Where the four corners lie on the screen, pixels: lower-left, upper-left,
    /// upper-right, lower-right.
    std::array<Vec2, 4> screenCorners() const;
    /// The screen box around the corners, pixels.
    Rect screenRect() const;
    /// The screen position of the pivot, pixels.
    Vec2 screenPosition() const;
    /// True when a screen point lies inside the (possibly turned) rectangle.
    bool containsScreenPoint(Vec2 screen) const;

private:
    friend struct UiLayout;
    Vec3 written_{};  // the transform position the layout last wrote
    bool hasWritten_ = false;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr std::array names{"ConstantPixelSize", "ScaleWithScreenSize"};
};

/// The root of a screen-space interface. Higher sort orders draw later (on top).
class Canvas final : public Component {
public:
    int sortingOrder = 0;
    void describe(Fields& f) override { f("sortingOrder", sortingOrder); }
    void onEnable() override;
    void onDisable() override;
    /// Pixels per canvas unit (from the CanvasScaler on the object, else 1).
    double scaleFactor() const;
    /// The canvas size in canvas units.
    Vec2 size() const;
};

/// Scales a canvas with the screen. With ScaleWithScreenSize the factor blends, on a
/// logarithmic scale, between screen width / reference width (match 0) and screen
/// height / reference height (match 1). A 1 × 1 reference makes one canvas unit as
/// large as the screen, so every element placed away from the canvas centre ends up
/// far off screen.
class CanvasScaler final : public Component {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    /// Pixels per canvas unit in ConstantPixelSize mode.
    double scaleFactor = 1.0;
    Vec2 referenceResolution{800, 600};
    double matchWidthOrHeight = 0.0;

    void describe(Fields& f) override;
    /// The factor for a screen of the given size, pixels per canvas unit.
    double factorFor(double screenWidth, double screenHeight) const;
};

/// Fades and locks a subtree: alpha multiplies the colours below it; an uninteractable
/// group makes every widget below it uninteractable; without blocksRaycasts nothing
/// below it takes pointer events.
class CanvasGroup final : public Component {
public:
    double alpha = 1.0;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// Stop here: groups above this one have no effect below it.
    bool ignoreParentGroups = false;
    void describe(Fields& f) override;
};

// ---- Graphics -----------------------------------------------------------------

/// Something drawn in a rectangle: a colour and whether it takes pointer events.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    /// The colour multiplied by a widget's tint (buttons, sliders) when drawn.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    RectTransform* rectTransform() const;

private:
    Color tint_ = Color::white();
};

enum class ImageType { Simple, Filled };
template <>
struct EnumNames<ImageType> {
    static constexpr std::array names{"Simple", "Filled"};
};
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array names{"Horizontal", "Vertical", "Radial360"};
};

/// A sprite (or plain colour without one). Filled images draw only the part
/// fillAmount says: from the left (or right, fillOrigin 1), from the bottom (or top),
/// or a clockwise sweep from the top.
class Image final : public Graphic {
public:
    std::shared_ptr<Texture> sprite;
    /// "imageType" in data files ("type" names the component there).
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;

    void describe(Fields& f) override;
    /// 0..1; 32-bit like the step code adds to it, so 100 steps of 0.01 give 0.9999993.
    float fillAmount() const { return fillAmount_ < 0.0f ? 0.0f : (fillAmount_ > 1.0f ? 1.0f : fillAmount_); }
    /// Stores the amount clamped to 0..1 (a value above 1 is stored as 1).
    void setFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

enum class TextOverflow { Wrap, Overflow };
template <>
struct EnumNames<TextOverflow> {
    static constexpr std::array names{"Wrap", "Overflow"};
};

/// A text label in its rectangle, laid out with FreeType glyph metrics (so wrapping
/// works headless too). Lines break at spaces when wrapping and at "\n" always.
class Text final : public Graphic {
public:
    std::string text;
    /// "DejaVuSans", "DejaVuSans-Bold" (the DejaVu fonts) or a content path to a .ttf.
    std::string font = "DejaVuSans";
    /// Pixel size at a canvas scale of 1.
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    TextOverflow horizontalOverflow = TextOverflow::Wrap;
    double lineSpacing = 1.0;

    void describe(Fields& f) override;
    /// The lines the text breaks into in its rectangle (with wrapping as set).
    std::vector<std::string> layoutLines() const;
    /// Width of the text on one line, canvas units.
    double preferredWidth() const;
};

// ---- Widgets ------------------------------------------------------------------

/// The tint a widget gives its target graphic in each state.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    double colorMultiplier = 1.0;
    void describe(Fields& f);
};

/// What widgets share: the interactable switch and the tint of their graphic.
class Selectable : public Component {
public:
    bool interactable = true;
    /// Tinted by state; the Image on the same object when not set.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    /// Interactable, and no canvas group above it says otherwise.
    bool isInteractable() const;
    /// A pointer is held down on it.
    bool isPressed() const { return pressedPointers_ > 0; }
    /// Chosen by the keyboard or a pad (set by the game's menu navigation); it shows the
    /// highlighted colour like a widget under the mouse.
    bool focused = false;
    /// Under the mouse pointer (the top-most widget there), as of this frame.
    bool isHovered() const { return hovered_; }

private:
    friend class UiEvents;
    friend class UiSystem;
    int pressedPointers_ = 0;
    bool hovered_ = false;
};

class Button final : public Selectable {
public:
    UiEvent onClick;
    void describe(Fields& f) override;
    /// Clicks the button as a pointer would (nothing while it is not interactable).
    void press();
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
    static constexpr std::array names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

/// A value between minValue and maxValue, set by dragging along the slider's rectangle.
/// The fill rectangle's anchors follow the value; so does the handle's.
class Slider final : public Selectable {
public:
    double minValue = 0;
    double maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UiEvent onValueChanged;

    void describe(Fields& f) override;
    void onCreate() override;
    double value() const { return value_; }
    /// Clamps to the range (rounds with wholeNumbers) and raises onValueChanged when it changed.
    void setValue(double v);
    void setValueWithoutNotify(double v);
    /// Where the value lies in the range, 0..1.
    double normalizedValue() const;
    void setNormalizedValue(double t);

private:
    friend class UiEvents;
    double clampValue(double v) const;
    void updateVisuals();
    double value_ = 0;
};

/// A handle that slides along a track: value 0..1, size the handle's share of the track,
/// numberOfSteps > 1 snaps to that many positions.
class Scrollbar final : public Selectable {
public:
    double size = 0.2;
    int numberOfSteps = 0;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> handleRect;
    UiEvent onValueChanged;

    void describe(Fields& f) override;
    void onCreate() override;
    double value() const { return value_; }
    void setValue(double v);

private:
    friend class UiEvents;
    double snap(double v) const;
    void updateVisuals();
    double value_ = 0;
};

// ---- Pointer events -----------------------------------------------------------

enum class PointerEventType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag, PointerEnter, PointerExit };
template <>
struct EnumNames<PointerEventType> {
    static constexpr std::array names{"PointerDown", "PointerUp", "PointerClick", "BeginDrag",
                                      "Drag", "EndDrag", "PointerEnter", "PointerExit"};
};

struct PointerEventData {
    /// The finger id of a touch; the mouse is finger 0 too (as a touch).
    int pointerId = 0;
    /// Pixels, origin bottom-left.
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    PointerEventType type = PointerEventType::PointerDown;
};

/// Pointer events of its object and its children, to bindings from scene data and to
/// callbacks added by code. Drag and end-of-drag go to the trigger that got the down.
class EventTrigger final : public Component {
public:
    struct Entry {
        PointerEventType eventId = PointerEventType::PointerDown;
        UiEvent callback;
        void describe(Fields& f);
    };
    std::vector<Entry> triggers;

    void describe(Fields& f) override { f("triggers", triggers); }
    using Callback = std::function<void(const PointerEventData&)>;
    /// Adds a code callback for one kind of event.
    void add(PointerEventType type, Callback fn);
    /// Runs the entries and callbacks of this event's type.
    void dispatch(const PointerEventData& e);

private:
    std::vector<std::pair<PointerEventType, Callback>> callbacks_;
};

struct Ui {
    /// True when the pointer (finger id) is over an element that takes raycasts.
    static bool isPointerOverUi(int pointerId = 0);
    /// The top-most raycast target under a screen point, or nullptr.
    static Graphic* hitTest(Vec2 screen);
    /// Lays every canvas out now (layout also runs at the start of each frame and before drawing).
    static void layout();
};

}  // namespace engine
